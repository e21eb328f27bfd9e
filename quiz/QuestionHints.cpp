#include "quiz/QuestionHints.hpp"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>

#include "quiz/Asking.hpp"

namespace quorvane {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Takes a line that choiceLabel has already accepted: the first two characters are cut off unread,
// and substr throws on a line shorter than that. "B)  Rome " leaves "Rome", so 4. The count is in
// bytes.
std::size_t choiceLength(std::string_view choice) {
    std::string_view text = choice.substr(2);
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text.size();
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
    // Line numbers count from 1, the vector from 0.
    const auto line = [&](int number) -> const std::string& {
        return lines[static_cast<std::size_t>(number - 1)];
    };
    // The answer line exists: a question is only reported whole once the AA line after its answer
    // has come.
    const std::string& answer = line(question.answerLine());
    if (answer.size() != 1) return std::nullopt;
    // The letter the answer names, as a choice's label spells it.
    const char letter = choiceLabel(answer + ")");
    if (letter == 0) return std::nullopt;

    // rightLine stays 0 until the right choice is found; no choice line has that number.
    ChoiceQuestion result{question.number, letter, 0, std::nullopt};
    std::size_t rightLength = 0;
    std::optional<std::size_t> longestOther;
    for (int i = question.qMarkerLine + 1; i < question.cMarkerLine; ++i) {
        const char label = choiceLabel(line(i));
        if (label == 0) continue;
        const std::size_t length = choiceLength(line(i));
        // Only the first choice with the answer's letter is the right one. A second one with the
        // same label goes to the branch below and counts as another choice, so it can keep the
        // right one from being the longest.
        if (label == letter && result.rightLine == 0) {
            result.rightLine = i;
            rightLength = length;
        } else if (!longestOther || length > *longestOther) {
            longestOther = length;
        }
    }
    // The answer is a letter, but no choice carries it: not a choice question, so it is left out
    // of the totals too.
    if (result.rightLine == 0) return std::nullopt;
    // With a right choice of 9 and others of 4 and 7 this gives 2. The strict comparison leaves a
    // tie at none and keeps the unsigned subtraction from wrapping.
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
    // Whole numbers keep the quarter exact: 2 of 8 gives 8 <= 8 and no hint, 3 of 8 gives 12 > 8
    // and one.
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
    // A map keeps the letters sorted, so the spread below reads in letter order.
    std::map<char, int> counts;
    for (const ChoiceQuestion& q : questions) ++counts[q.letter];
    // Two letters can both pass: with 3 A, 3 B and 1 C among 7 questions, 15 > 14 holds for A and
    // for B, and each gets its own hint with 42 %, rounded down.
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
    // Points into the caller's files, which stay unchanged while the hints are made.
    const WholeQuestion* question = nullptr;
    std::string text;  // with a blank at either end, so that a find is at blanks
};

// Compares each text with those of the other files. The blanks around both make a find match whole
// words only: " WHAT YEAR " is not found in " WHAT YEARS AGO ".
void addRepeatHints(const std::vector<CheckedFile>& files,
                    std::vector<std::vector<QuestionHint>>& hints) {
    std::vector<Located> all;
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (const WholeQuestion& question : files[f].check.wholeQuestions) {
            std::string text = comparedText(files[f].lines, question);
            // Two questions without text would otherwise count as equal.
            if (!text.empty()) all.push_back({f, &question, " " + text + " "});
        }
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Located& here = all[i];
        for (std::size_t j = 0; j < all.size(); ++j) {
            const Located& there = all[j];
            // Repeats inside one file get no hint.
            if (there.file == here.file) continue;
            // Equal texts also hold each other, so they are told apart first; otherwise both
            // questions would get a hint. `all` is in file order, so j > i means that the other
            // one comes later and will report the pair itself.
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
            // One hint for each question at most, naming the first match in file order.
            break;
        }
    }
}

}  // namespace

std::string comparedText(const std::vector<std::string>& lines, const WholeQuestion& question) {
    std::string text;
    bool blank = true;  // so that leading blanks are dropped
    for (int i = question.aMarkerLine + 1; i < question.qMarkerLine; ++i) {
        // The added blank parts the last word of a line from the first of the next: "What" and
        // "year" become "What year", not "Whatyear".
        for (const char c : lines[static_cast<std::size_t>(i - 1)] + " ") {
            if (isBlank(c)) {
                if (!blank) text.push_back(' ');
                blank = true;
            } else {
                text.push_back(c);
                blank = false;
            }
        }
    }
    // Runs are already down to one blank, so at most one is left at the end.
    if (!text.empty() && text.back() == ' ') text.pop_back();
    // Nothing above changes the case, so taking a to z as A to Z rests on this call.
    normalizeAnswer(text);
    return text;
}

std::vector<std::vector<QuestionHint>> questionHints(const std::vector<CheckedFile>& files) {
    std::vector<std::vector<QuestionHint>> hints(files.size());
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::vector<ChoiceQuestion> questions = choiceQuestions(files[f]);
        // Skips the pattern hints only; the file still takes part in the comparison of texts
        // below.
        if (static_cast<int>(questions.size()) < kFewestChoiceQuestionsForPatterns) continue;
        addLetterHint(questions, hints[f]);
        addLengthHints(questions, hints[f]);
    }
    addRepeatHints(files, hints);
    // The hints about the whole file first, then the others in line order.
    for (std::vector<QuestionHint>& file : hints) {
        std::stable_sort(
            file.begin(), file.end(),
            [](const QuestionHint& a, const QuestionHint& b) { return a.line < b.line; });
    }
    return hints;
}

}  // namespace quorvane
