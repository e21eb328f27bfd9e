#include "check/QuestionHints.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <map>
#include <optional>
#include <set>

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

std::string upperCased(std::string_view text) {
    std::string upper(text);
    normalizeAnswer(upper);
    return upper;
}

std::string questionName(int number) {
    return "question " + std::to_string(number);
}

std::string fileLine(const std::string& name, int line) {
    return name + ":" + std::to_string(line);
}

// "1", "1 and 2", "1, 2 and 3".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// A choice question, as the hints about its choices see it.
struct ChoiceQuestion {
    const WholeQuestion* question = nullptr;
    char letter = 0;
    int rightLine = 0;
    std::vector<std::string_view> choices;  // each labelled choice's text, after its label
    std::size_t right = 0;                  // the right choice, in `choices`

    int number() const { return question->number; }
    bool hasOthers() const { return choices.size() > 1; }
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

    ChoiceQuestion result{&question, letter, 0, {}, 0};
    for (int i = question.qMarkerLine + 1; i < question.cMarkerLine; ++i) {
        const char label = choiceLabel(line(i));
        if (label == 0) continue;
        if (label == letter && result.rightLine == 0) {
            result.rightLine = i;
            result.right = result.choices.size();
        }
        result.choices.push_back(choiceText(line(i)));
    }
    if (result.rightLine == 0) return std::nullopt;
    return result;
}

std::vector<ChoiceQuestion> choiceQuestions(const CheckedFile& file) {
    std::vector<ChoiceQuestion> found;
    for (const WholeQuestion& question : file.check.wholeQuestions) {
        if (auto choice = choiceQuestion(file.lines, question)) found.push_back(*choice);
    }
    return found;
}

std::string rightLabel(const ChoiceQuestion& q) {
    return questionName(q.number()) + ": the right choice " + std::string(1, q.letter) + ")";
}

std::string characters(std::size_t count) {
    return counted(static_cast<int>(count), "character", "characters");
}

// The right choice's length and that of the longest other choice.
struct Lengths {
    std::size_t right = 0;
    std::size_t other = 0;

    bool uniquelyLongest() const { return right > other; }
    // A quarter longer than every other choice, or more: right >= 1.25 other.
    bool longerByAQuarter() const { return uniquelyLongest() && 4 * right >= 5 * other; }
};

std::optional<Lengths> lengths(const ChoiceQuestion& q) {
    if (!q.hasOthers()) return std::nullopt;
    Lengths result{q.choices[q.right].size(), 0};
    for (std::size_t i = 0; i < q.choices.size(); ++i) {
        if (i != q.right) result.other = std::max(result.other, q.choices[i].size());
    }
    return result;
}

// A right choice a quarter longer than the rest stands out alone; one merely
// the longest does when it is so in many questions of the file.
void addLengthHints(const std::vector<ChoiceQuestion>& questions,
                    std::vector<QuestionHint>& hints) {
    const int total = static_cast<int>(questions.size());
    int longest = 0;
    for (const ChoiceQuestion& q : questions) {
        const auto l = lengths(q);
        longest += l && l->uniquelyLongest();
    }
    const bool inManyQuestions = total >= kFewestChoiceQuestionsForPatterns && 4 * longest > total;
    if (inManyQuestions) {
        hints.push_back({0, "the right choice is the uniquely longest in " +
                                std::to_string(longest) + " of " + std::to_string(total) +
                                " choice questions, more than a quarter: a learner can pick it "
                                "by its length alone"});
    }
    for (const ChoiceQuestion& q : questions) {
        const auto l = lengths(q);
        if (!l || !l->uniquelyLongest()) continue;
        if (l->longerByAQuarter()) {
            hints.push_back({q.rightLine, rightLabel(q) +
                                              " is a quarter longer than every other "
                                              "choice, or more: " +
                                              characters(l->right) + ", the next " +
                                              std::to_string(l->other)});
        } else if (inManyQuestions) {
            const std::size_t by = l->right - l->other;
            hints.push_back({q.rightLine, rightLabel(q) + " is the longest, by " + characters(by)});
        }
    }
}

void addLetterHint(const std::vector<ChoiceQuestion>& questions, std::vector<QuestionHint>& hints) {
    const int total = static_cast<int>(questions.size());
    if (total < kFewestChoiceQuestionsForPatterns) return;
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

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Words that any text may hold, so that a choice repeating one of its
// question's text ties nothing to it.
constexpr std::array<std::string_view, 45> kCommonWords = {
    "ABOUT", "AFTER", "AGAINST", "ALSO",  "AMONG", "BEEN",  "BEFORE", "BEING",   "BETWEEN",
    "BOTH",  "DOES",  "DURING",  "EACH",  "FROM",  "HAVE",  "HERS",   "INTO",    "ONTO",
    "OVER",  "SOME",  "SUCH",    "THAN",  "THAT",  "THEIR", "THEM",   "THEN",    "THERE",
    "THESE", "THEY",  "THIS",    "THOSE", "UNDER", "UNTIL", "UPON",   "WERE",    "WHAT",
    "WHEN",  "WHERE", "WHICH",   "WHILE", "WHOM",  "WHOSE", "WITH",   "WITHOUT", "WOULD"};

// The words of a text that a choice can repeat, in order, as the text spells
// them: runs of letters a to z of kShortestRepeatedWord letters or more, not
// among kCommonWords.
std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at;
        while (end < text.size() && isAsciiLetter(text[end])) ++end;
        if (end == at) {
            ++at;
            continue;
        }
        const std::string_view word = text.substr(at, end - at);
        if (word.size() >= kShortestRepeatedWord &&
            std::find(kCommonWords.begin(), kCommonWords.end(), upperCased(word)) ==
                kCommonWords.end()) {
            words.push_back(word);
        }
        at = end;
    }
    return words;
}

std::set<std::string> comparedWords(std::string_view text) {
    std::set<std::string> words;
    for (const std::string_view word : wordsOf(text)) words.insert(upperCased(word));
    return words;
}

// A right choice that alone repeats a word of its question's text can be
// picked by the word alone.
void addRepeatedWordHint(const CheckedFile& file, const ChoiceQuestion& q,
                         std::vector<QuestionHint>& hints) {
    if (!q.hasOthers()) return;
    const std::set<std::string> asked = comparedWords(comparedText(file.lines, *q.question));
    std::set<std::string> repeatedByOthers;
    for (std::size_t i = 0; i < q.choices.size(); ++i) {
        if (i == q.right) continue;
        for (const std::string& word : comparedWords(q.choices[i])) {
            if (asked.count(word) > 0) repeatedByOthers.insert(word);
        }
    }
    std::set<std::string> seen;
    std::vector<std::string> alone;
    for (const std::string_view word : wordsOf(q.choices[q.right])) {
        const std::string compared = upperCased(word);
        if (asked.count(compared) > 0 && repeatedByOthers.count(compared) == 0 &&
            seen.insert(compared).second) {
            alone.push_back("\"" + std::string(word) + "\"");
        }
    }
    if (alone.empty()) return;
    hints.push_back({q.rightLine, rightLabel(q) + " alone repeats " + listed(alone) +
                                      " of the question's text"});
}

// The value of a choice's text that is a number: digits, which may be grouped
// in threes by commas ("1,800"), then perhaps a point and digits ("2.5").
std::optional<double> numberIn(std::string_view text) {
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && isDigit(text[at])) ++at;
        return at - start;
    };
    const std::size_t lead = digits();
    if (lead == 0) return std::nullopt;
    std::string plain(text.substr(0, at));
    bool grouped = false;
    while (at < text.size() && text[at] == ',') {
        ++at;
        const std::size_t start = at;
        if (digits() != 3) return std::nullopt;
        plain += text.substr(start, 3);
        grouped = true;
    }
    if (grouped && lead > 3) return std::nullopt;
    if (at < text.size() && text[at] == '.') {
        const std::size_t point = at++;
        if (digits() == 0) return std::nullopt;
        plain += text.substr(point, at - point);
    }
    if (at != text.size()) return std::nullopt;
    double value = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), value);
    return value;
}

// A choice question whose choices are all numbers: where its right choice
// stands among them.
struct NumberQuestion {
    std::size_t file = 0;
    int number = 0;
    char letter = 0;
    int smaller = 0;  // other choices smaller than the right one
    int larger = 0;

    bool atAnEnd() const { return smaller == 0 || larger == 0; }

    std::string rank() const {
        static constexpr std::array<std::string_view, 9> kOrdinals = {
            "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth", "tenth"};
        if (smaller == 0) return "smallest";
        if (larger == 0) return "largest";
        const auto index = static_cast<std::size_t>(smaller - 1);
        return (index < kOrdinals.size() ? std::string(kOrdinals[index])
                                         : std::to_string(smaller + 1) + "th") +
               " smallest";
    }
};

std::optional<NumberQuestion> numberQuestion(std::size_t file, const ChoiceQuestion& q) {
    if (!q.hasOthers()) return std::nullopt;
    std::vector<double> values;
    for (const std::string_view choice : q.choices) {
        const std::optional<double> value = numberIn(choice);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    const double right = values[q.right];
    return NumberQuestion{file, q.number(), q.letter,
                          static_cast<int>(std::count_if(values.begin(), values.end(),
                                                         [&](double v) { return v < right; })),
                          static_cast<int>(std::count_if(values.begin(), values.end(),
                                                         [&](double v) { return v > right; }))};
}

// The number questions of all the files: a learner who takes every test meets
// them all, and a rank or a letter that keeps coming back picks the key.
void addNumberHints(const std::vector<std::vector<ChoiceQuestion>>& choices,
                    std::vector<std::vector<QuestionHint>>& hints) {
    std::vector<NumberQuestion> all;
    for (std::size_t f = 0; f < choices.size(); ++f) {
        for (const ChoiceQuestion& q : choices[f]) {
            if (auto number = numberQuestion(f, q)) all.push_back(*number);
        }
    }
    const int total = static_cast<int>(all.size());
    if (total < kFewestNumberQuestionsForPatterns) return;
    const std::string among = std::to_string(total) +
                              " choice questions whose choices are all numbers, in the files given";
    // One hint in each file that holds questions of the pattern, naming them
    // after `head`.
    const auto add = [&](const std::string& head, const std::string& tail, const auto& follows) {
        for (std::size_t f = 0; f < hints.size(); ++f) {
            std::vector<std::string> numbers;
            for (const NumberQuestion& q : all) {
                if (q.file == f && follows(q)) numbers.push_back(std::to_string(q.number));
            }
            if (numbers.empty()) continue;
            hints[f].push_back({0, head + " (" +
                                       (numbers.size() == 1 ? "question " : "questions ") +
                                       listed(numbers) + " of this file)" + tail});
        }
    };
    std::map<std::string, int> byRank;
    std::map<char, int> byLetter;
    for (const NumberQuestion& q : all) {
        ++byRank[q.rank()];
        ++byLetter[q.letter];
    }
    // Plain pairs, not bindings: clang 14 cannot capture a binding in a lambda.
    for (const auto& byThisRank : byRank) {
        const std::string& rank = byThisRank.first;
        const int count = byThisRank.second;
        if (2 * count <= total) continue;
        add("the right choice is the " + rank + " in " + std::to_string(count) + " of the " + among,
            ", more than half: a learner can pick it by its rank",
            [&](const NumberQuestion& q) { return q.rank() == rank; });
    }
    if (std::none_of(all.begin(), all.end(), [](const NumberQuestion& q) { return q.atAnEnd(); })) {
        add("the right choice is neither the smallest nor the largest in any of the " + among,
            ": a learner can rule out both ends", [](const NumberQuestion&) { return true; });
    }
    for (const auto& byThisLetter : byLetter) {
        const char letter = byThisLetter.first;
        const int count = byThisLetter.second;
        if (2 * count <= total) continue;
        add(std::string(1, letter) + " is the answer in " + std::to_string(count) + " of the " +
                among,
            ", more than half", [&](const NumberQuestion& q) { return q.letter == letter; });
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
    return isAsciiLetter(c) || isDigit(c);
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
            std::vector<std::string> numbers;
            for (const RightAnswer* answer : *same) {
                numbers.push_back(std::to_string(answer->question->number));
            }
            hints[f].push_back({0, "\"" + same->front()->shown + "\" is the right answer of " +
                                       std::to_string(same->size()) + " questions (" +
                                       listed(numbers) +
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
    std::vector<std::vector<ChoiceQuestion>> choices;
    for (std::size_t f = 0; f < files.size(); ++f) {
        choices.push_back(choiceQuestions(files[f]));
        addLetterHint(choices[f], hints[f]);
        addLengthHints(choices[f], hints[f]);
    }
    addNumberHints(choices, hints);
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (const ChoiceQuestion& q : choices[f]) addRepeatedWordHint(files[f], q, hints[f]);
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
