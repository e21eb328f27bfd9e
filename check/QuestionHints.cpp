#include "check/QuestionHints.hpp"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>

#include "quiz/Asking.hpp"
#include "quiz/QuestionFile.hpp"

namespace quorvane {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A labelled choice's text, after its label.
std::string_view choiceText(std::string_view choice) {
    return trimmed(choice.substr(2));
}

std::size_t choiceLength(std::string_view choice) {
    return choiceText(choice).size();
}

std::string questionName(int number) {
    return "question " + std::to_string(number);
}

std::string fileLine(const std::string& name, int line) {
    return name + ":" + std::to_string(line);
}

// A choice question, as the length and letter hints see it.
struct ChoiceQuestion {
    int number = 0;
    char letter = 0;
    int rightLine = 0;
    // How much longer the right choice is than every other labelled choice;
    // none when another is as long or there is no other.
    std::optional<std::size_t> longestBy;
};

std::optional<ChoiceQuestion> choiceQuestion(const std::vector<std::string>& lines,
                                             const WholeQuestion& question) {
    const auto line = [&](int number) -> const std::string& {
        return lines[static_cast<std::size_t>(number - 1)];
    };
    const std::string& answer = line(question.answerLine());
    if (answer.size() != 1) return std::nullopt;
    // The letter the answer names, as a choice's label spells it.
    const char letter = choiceLabel(answer + ")");
    if (letter == 0) return std::nullopt;

    ChoiceQuestion result{question.number, letter, 0, std::nullopt};
    std::size_t rightLength = 0;
    std::optional<std::size_t> longestOther;
    for (int i = question.qMarkerLine + 1; i < question.cMarkerLine; ++i) {
        const char label = choiceLabel(line(i));
        if (label == 0) continue;
        const std::size_t length = choiceLength(line(i));
        if (label == letter && result.rightLine == 0) {
            result.rightLine = i;
            rightLength = length;
        } else if (!longestOther || length > *longestOther) {
            longestOther = length;
        }
    }
    if (result.rightLine == 0) return std::nullopt;
    if (longestOther && rightLength > *longestOther) result.longestBy = rightLength - *longestOther;
    return result;
}

std::vector<ChoiceQuestion> choiceQuestions(const CheckedFile& file) {
    std::vector<ChoiceQuestion> found;
    for (const WholeQuestion& question : file.check.wholeQuestions) {
        if (auto choice = choiceQuestion(file.lines, question)) found.push_back(*choice);
    }
    return found;
}

void addLengthHints(const std::vector<ChoiceQuestion>& questions,
                    std::vector<QuestionHint>& hints) {
    const int total = static_cast<int>(questions.size());
    int longest = 0;
    for (const ChoiceQuestion& q : questions) longest += q.longestBy.has_value();
    if (4 * longest <= total) return;
    hints.push_back({0, "the right choice is the uniquely longest in " + std::to_string(longest) +
                            " of " + std::to_string(total) +
                            " choice questions, more than a quarter: a learner can pick it by its "
                            "length alone"});
    for (const ChoiceQuestion& q : questions) {
        if (!q.longestBy) continue;
        const std::size_t by = *q.longestBy;
        hints.push_back({q.rightLine, questionName(q.number) + ": the right choice " +
                                          std::string(1, q.letter) + ") is the longest, by " +
                                          std::to_string(by) +
                                          (by == 1 ? " character" : " characters")});
    }
}

void addLetterHint(const std::vector<ChoiceQuestion>& questions, std::vector<QuestionHint>& hints) {
    const int total = static_cast<int>(questions.size());
    std::map<char, int> counts;
    for (const ChoiceQuestion& q : questions) ++counts[q.letter];
    for (const auto& [letter, count] : counts) {
        // More than 40 %: count / total > 2 / 5.
        if (5 * count <= 2 * total) continue;
        std::string spread;
        for (const auto& [other, otherCount] : counts) {
            spread += (spread.empty() ? "" : ", ") + std::string(1, other) + " " +
                      std::to_string(otherCount);
        }
        hints.push_back({0, std::string(1, letter) + " is the answer in " + std::to_string(count) +
                                " of " + std::to_string(total) + " choice questions (" +
                                std::to_string(100 * count / total) +
                                " %), more than 40 %: the answers are " + spread});
    }
}

struct Located {
    std::size_t file = 0;
    const WholeQuestion* question = nullptr;
    std::string text;  // with a blank at either end, so that a find is at blanks
};

void addRepeatHints(const std::vector<CheckedFile>& files,
                    std::vector<std::vector<QuestionHint>>& hints) {
    std::vector<Located> all;
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (const WholeQuestion& question : files[f].check.wholeQuestions) {
            std::string text = comparedText(files[f].lines, question);
            if (!text.empty()) all.push_back({f, &question, " " + text + " "});
        }
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Located& here = all[i];
        for (std::size_t j = 0; j < all.size(); ++j) {
            const Located& there = all[j];
            if (there.file == here.file) continue;
            const bool same = here.text == there.text;
            // Equal texts are reported once, at the later of the two.
            if (same ? j > i : here.text.find(there.text) == std::string::npos) continue;
            const CheckedFile& other = files[there.file];
            const std::string named = questionName(there.question->number) + " of " + other.name +
                                      " (" + fileLine(other.name, there.question->aMarkerLine + 1) +
                                      ")";
            hints[here.file].push_back(
                {here.question->aMarkerLine + 1,
                 same ? questionName(here.question->number) + " has the same text as " + named
                      : "the text of " + questionName(here.question->number) + " holds that of " +
                            named + " whole"});
            break;
        }
    }
}

// Appends `line` to a compared text: every run of blanks and tabs as one blank,
// none at the start. A blank at the end stays, so that a next line is joined
// with one; finishFolded drops it.
void appendFolded(std::string& text, std::string_view line) {
    for (const char c : line) {
        if (isBlank(c)) {
            if (!text.empty() && text.back() != ' ') text.push_back(' ');
        } else {
            text.push_back(c);
        }
    }
    if (!text.empty() && text.back() != ' ') text.push_back(' ');
}

// Drops the blank appendFolded left at the end and upper-cases the letters.
void finishFolded(std::string& text) {
    if (!text.empty() && text.back() == ' ') text.pop_back();
    normalizeAnswer(text);
}

std::string folded(std::string_view line) {
    std::string text;
    appendFolded(text, line);
    finishFolded(text);
    return text;
}

// The right answer of a question as a learner meets it: the text of its right
// choice, or the answer typed.
struct RightAnswer {
    std::size_t file = 0;
    const WholeQuestion* question = nullptr;
    int line = 0;       // of the right choice, or of the answer
    std::string shown;  // as the file spells it, blanks at either end dropped
    std::string text;   // compared
};

RightAnswer rightAnswer(std::size_t f, const CheckedFile& file, const WholeQuestion& question) {
    const auto choice = choiceQuestion(file.lines, question);
    const int line = choice ? choice->rightLine : question.answerLine();
    const std::string& text = file.lines[static_cast<std::size_t>(line - 1)];
    const std::string_view shown = choice ? choiceText(text) : trimmed(text);
    return {f, &question, line, std::string(shown), folded(shown)};
}

// A stretch of a question that a learner reads: its text lines joined, or one
// shown choice, compared as a question's text is.
struct Passage {
    std::string text;
    std::vector<std::size_t> starts;  // where each line begins in `text`
    int firstLine = 0;

    int lineAt(std::size_t at) const {
        const auto after = std::upper_bound(starts.begin(), starts.end(), at);
        return firstLine + static_cast<int>(after - starts.begin()) - 1;
    }
};

std::vector<Passage> passages(const CheckedFile& file, const WholeQuestion& question) {
    const auto line = [&](int number) -> const std::string& {
        return file.lines[static_cast<std::size_t>(number - 1)];
    };
    std::vector<Passage> found;
    Passage text{{}, {}, question.aMarkerLine + 1};
    for (int i = question.aMarkerLine + 1; i < question.qMarkerLine; ++i) {
        text.starts.push_back(text.text.size());
        appendFolded(text.text, line(i));
    }
    finishFolded(text.text);
    found.push_back(std::move(text));
    for (int i = question.qMarkerLine + 1; i < question.cMarkerLine; ++i) {
        if (!isPlaceholder(line(i))) found.push_back({folded(line(i)), {0}, i});
    }
    return found;
}

bool isLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Where `answer` stands in `text` as a whole: not run on into a letter or digit
// at either end, so that "ORLO" is not found in "ORLOV".
std::optional<std::size_t> findWhole(const std::string& text, const std::string& answer) {
    for (std::size_t at = text.find(answer); at != std::string::npos;
         at = text.find(answer, at + 1)) {
        const std::size_t end = at + answer.size();
        const bool runsOnBefore =
            at > 0 && isLetterOrDigit(text[at - 1]) && isLetterOrDigit(answer.front());
        const bool runsOnAfter =
            end < text.size() && isLetterOrDigit(text[end]) && isLetterOrDigit(answer.back());
        if (!runsOnBefore && !runsOnAfter) return at;
    }
    return std::nullopt;
}

std::string named(const CheckedFile& file, const RightAnswer& answer) {
    return questionName(answer.question->number) + " of " + file.name + " (" +
           fileLine(file.name, answer.line) + ")";
}

std::vector<RightAnswer> rightAnswers(const std::vector<CheckedFile>& files) {
    std::vector<RightAnswer> all;
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (const WholeQuestion& question : files[f].check.wholeQuestions) {
            all.push_back(rightAnswer(f, files[f], question));
        }
    }
    return all;
}

// A right answer that another question names gives itself away to a learner
// who meets that question first, in the same test or another.
void addGivenAwayHints(const std::vector<CheckedFile>& files,
                       const std::vector<RightAnswer>& answers,
                       std::vector<std::vector<QuestionHint>>& hints) {
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (const WholeQuestion& question : files[f].check.wholeQuestions) {
            const std::vector<Passage> read = passages(files[f], question);
            for (const RightAnswer& answer : answers) {
                if (answer.question == &question || answer.text.size() < kShortestAnswerLookedFor) {
                    continue;
                }
                for (const Passage& passage : read) {
                    const std::optional<std::size_t> at = findWhole(passage.text, answer.text);
                    if (!at) continue;
                    hints[f].push_back(
                        {passage.lineAt(*at), questionName(question.number) + " names \"" +
                                                  answer.shown + "\", the right answer of " +
                                                  named(files[answer.file], answer)});
                    break;
                }
            }
        }
    }
}

// One answer right in many questions of a test: a learner who knows it for
// one question has it for the others, and one who does not can guess it.
void addRepeatedAnswerHints(const std::vector<CheckedFile>& files,
                            const std::vector<RightAnswer>& answers,
                            std::vector<std::vector<QuestionHint>>& hints) {
    for (std::size_t f = 0; f < files.size(); ++f) {
        std::map<std::string, std::vector<const RightAnswer*>> byAnswer;
        for (const RightAnswer& answer : answers) {
            if (answer.file == f) byAnswer[answer.text].push_back(&answer);
        }
        std::vector<const std::vector<const RightAnswer*>*> repeated;
        for (const auto& [text, same] : byAnswer) {
            if (static_cast<int>(same.size()) >= kFewestQuestionsForARepeatedAnswer) {
                repeated.push_back(&same);
            }
        }
        // In the order of their first question.
        std::sort(repeated.begin(), repeated.end(),
                  [](const auto* a, const auto* b) { return a->front()->line < b->front()->line; });
        for (const auto* same : repeated) {
            std::string numbers;
            for (std::size_t i = 0; i < same->size(); ++i) {
                if (i > 0) numbers += i + 1 == same->size() ? " and " : ", ";
                numbers += std::to_string((*same)[i]->question->number);
            }
            hints[f].push_back({0, "\"" + same->front()->shown + "\" is the right answer of " +
                                       std::to_string(same->size()) + " questions (" + numbers +
                                       "): a learner who meets it twice can guess it"});
        }
    }
}

}  // namespace

std::string comparedText(const std::vector<std::string>& lines, const WholeQuestion& question) {
    std::string text;
    for (int i = question.aMarkerLine + 1; i < question.qMarkerLine; ++i) {
        appendFolded(text, lines[static_cast<std::size_t>(i - 1)]);
    }
    finishFolded(text);
    return text;
}

std::vector<std::vector<QuestionHint>> questionHints(const std::vector<CheckedFile>& files) {
    std::vector<std::vector<QuestionHint>> hints(files.size());
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::vector<ChoiceQuestion> questions = choiceQuestions(files[f]);
        if (static_cast<int>(questions.size()) < kFewestChoiceQuestionsForPatterns) continue;
        addLetterHint(questions, hints[f]);
        addLengthHints(questions, hints[f]);
    }
    addRepeatHints(files, hints);
    const std::vector<RightAnswer> answers = rightAnswers(files);
    addGivenAwayHints(files, answers, hints);
    addRepeatedAnswerHints(files, answers, hints);
    // The hints about the whole file first, then the others in line order.
    for (std::vector<QuestionHint>& file : hints) {
        std::stable_sort(
            file.begin(), file.end(),
            [](const QuestionHint& a, const QuestionHint& b) { return a.line < b.line; });
    }
    return hints;
}

}  // namespace quorvane
