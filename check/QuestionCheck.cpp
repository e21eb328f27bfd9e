/*
 * Turns the lines of a question file into a list of problems in words, along with its totals and
 * its whole questions. Bytes are first split into lines; then the totals are filled in and a
 * Checker is run over the same lines. walkQuestionFormat calls the Checker back for text lines,
 * choices, whole questions and format breaks, and the callbacks append to the one result it refers
 * to. The problems are put in line order only after the walk.
 */
#include "check/QuestionCheck.hpp"

#include <algorithm>
#include <utility>

#include "quiz/Asking.hpp"
#include "quiz/QuestionFile.hpp"
#include "quiz/QuestionLayout.hpp"
#include "quiz/TestRun.hpp"

namespace quorvane {

namespace {

std::string quoted(std::string_view text) {
    std::string result(1, '"');
    result.append(text);
    result.push_back('"');
    return result;
}

// ASCII letters only, whatever the locale; a byte of an accented letter is not one.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Takes its argument by value because normalizeAnswer changes the string in place, and the
// caller's line must stay as the file spells it.
std::string normalized(std::string text) {
    normalizeAnswer(text);
    return text;
}

std::string question(int number) {
    return "question " + std::to_string(number);
}

// Puts a break into words. The line of the break itself is not in most messages, since it travels
// in the problem's own `line`; "from line" points back to where the question began.
std::string breakMessage(const FormatBreakAt& at) {
    // Built for every kind of break, including those before the first question, whose messages do
    // not use it.
    const std::string fromLine =
        question(at.question) + " (from line " + std::to_string(at.questionLine) + ")";
    // Ending shared by the three breaks where the file stops before its closing AA line.
    const std::string closing = ": the last question needs an AA line after its answer";
    switch (at.kind) {
        case FormatBreak::choicesBeforeFirstQuestion:
            return "QQ line before the first AA line";
        case FormatBreak::answerBeforeFirstQuestion:
            return "CC line before the first AA line";
        case FormatBreak::questionBeforeChoices:
            return "AA line, but " + fromLine + " has no QQ line";
        case FormatBreak::answerBeforeChoices:
            return "CC line, but " + fromLine + " has no QQ line";
        case FormatBreak::questionBeforeAnswer:
            return "AA line, but " + fromLine + " has no CC line";
        case FormatBreak::secondChoicesMarker:
            return "a second QQ line in " + fromLine;
        case FormatBreak::choicesAfterAnswer:
            return "QQ line after the CC line of " + fromLine +
                   ": the next question needs its AA line first";
        case FormatBreak::secondAnswerMarker:
            return "a second CC line in " + fromLine;
        case FormatBreak::noAnswerLine:
            return "AA line right after the CC line of " + question(at.question) +
                   ": a question has one answer line after its CC line";
        case FormatBreak::secondAnswerLine:
            return "a second answer line in " + question(at.question) +
                   ": a question has one answer line, then the next AA line";
        case FormatBreak::emptyFile:
            return "the file is empty";
        case FormatBreak::noQuestionMarker:
            return "no AA line in the file";
        case FormatBreak::onlyQuestionMarker:
            return "the only AA line: a file needs a question (AA, text, QQ, choices, CC, "
                   "answer) and an AA line after the last answer";
        case FormatBreak::endsInChoices:
            return "the file ends in the choices of " + fromLine + closing;
        case FormatBreak::endsAtAnswerMarker:
            return "the file ends at the CC line of " + question(at.question) + closing;
        case FormatBreak::noClosingMarker:
            return "no AA line after this answer" + closing;
        case FormatBreak::tooManyQuestions:
            // The limit plus one names the first question that no longer fits: with a limit of 90
            // this reads "question 91". The three limits below are worded the same way.
            return question(kMaxQuestions + 1) + ": the quiz holds at most " +
                   std::to_string(kMaxQuestions) + " questions";
        case FormatBreak::tooManyLines:
            return "line " + std::to_string(kMaxLines + 1) + ": the quiz reads at most " +
                   std::to_string(kMaxLines) + " lines";
        case FormatBreak::tooManyTextLines:
            return "question-text line " + std::to_string(kMaxTextLines + 1) +
                   " of the file: the quiz holds at most " + std::to_string(kMaxTextLines);
        case FormatBreak::tooManyChoiceLines:
            return "choice line " + std::to_string(kMaxChoiceLines + 1) +
                   " of the file: the quiz holds at most " + std::to_string(kMaxChoiceLines);
    }
    // Every case above returns, so this is reached only by a value that none of them names.
    return "a break of the question file format";
}

// The problems of one file, from the format's walk: its breaks in words, and
// what of each question does not fit the screen or cannot be answered.
class Checker : public FormatReader {
  public:
    // Keeps references only, so both the lines and the result must outlive the Checker.
    Checker(const std::vector<std::string>& lines, QuestionCheck& result)
        : lines_(lines), result_(result) {}

    void run();

    void textLines(int from, int to) override { checkLines(from, to, kTextRule); }
    void choiceLines(int from, int to) override { checkLines(from, to, kChoiceRule); }
    void wholeQuestion(const WholeQuestion& question) override;
    // Recorded as ProblemKind::format, the one kind that breaksFormat looks for.
    void formatBreak(const FormatBreakAt& at) override {
        add(at.line, ProblemKind::format, breakMessage(at));
    }

  private:
    // Line numbers count from 1 and are not range-checked here: `number` must lie between 1 and
    // the number of lines.
    const std::string& line(int number) const {
        return lines_[static_cast<std::size_t>(number - 1)];
    }
    void add(int line, ProblemKind kind, std::string message) {
        result_.problems.push_back({line, kind, std::move(message)});
    }

    // What differs between checking text lines and checking choices, so that checkLines can serve
    // both callbacks.
    struct LineRule {
        const char* name;     // of one line, in a problem's message
        std::size_t longest;  // characters that fit the screen
        const char* where;    // where they fit
    };
    static constexpr LineRule kTextRule{"text line", layout::kLongestTextLine, "the screen"};
    static constexpr LineRule kChoiceRule{"choice", layout::kLongestChoice, "from column 20"};
    void checkLines(int from, int to, const LineRule& rule);
    void checkAnswer(const WholeQuestion& question);

    const std::vector<std::string>& lines_;
    QuestionCheck& result_;
};

// The scan for line feeds goes over every line on its own, so it also covers lines that the walk
// does not report as text or choices. The sort is stable: problems on the same line stay in the
// order they were found, the line feed first.
void Checker::run() {
    for (int i = 1; i <= static_cast<int>(lines_.size()); ++i) {
        if (line(i).find('\n') != std::string::npos) {
            add(i, ProblemKind::screen,
                "a line feed without a carriage return before it, which the quiz shows as a "
                "character: question files need CR LF line ends");
        }
    }
    walkQuestionFormat(lines_, *this);
    std::stable_sort(
        result_.problems.begin(), result_.problems.end(),
        [](const QuestionProblem& a, const QuestionProblem& b) { return a.line < b.line; });
}

// The text lines or the choices of a question, from line `from` to `to`: each
// must fit the screen.
void Checker::checkLines(int from, int to, const LineRule& rule) {
    // Both ends are included, and a range with `from` beyond `to` checks nothing. Lengths are in
    // bytes, and a line of exactly `longest` still fits.
    for (int i = from; i <= to; ++i) {
        if (line(i).size() > rule.longest) {
            add(i, ProblemKind::screen,
                std::string(rule.name) + " of " + std::to_string(line(i).size()) +
                    " characters: at most " + std::to_string(rule.longest) + " fit " + rule.where);
        }
    }
}

// Problems with the question as a whole are reported at its AA line, since no single line is to
// blame. The question is recorded even when it has problems, so wholeQuestions is not a list of
// faultless ones.
void Checker::wholeQuestion(const WholeQuestion& whole) {
    const int t = whole.textCount();
    const int h = whole.choiceCount();
    if (t == 0)
        add(whole.aMarkerLine, ProblemKind::screen, question(whole.number) + " has no text line");
    // Text lines and choices share the rows above the prompt, so it is their sum that counts: many
    // of one are fine with few of the other.
    if (t + h > layout::kMostTextAndChoiceLines) {
        add(whole.aMarkerLine, ProblemKind::screen,
            question(whole.number) + " has " + counted(t, "text line", "text lines") + " and " +
                counted(h, "choice", "choices") + ": at most " +
                std::to_string(layout::kMostTextAndChoiceLines) +
                " together leave the answer prompt below them");
    }
    checkAnswer(whole);
    result_.wholeQuestions.push_back(whole);
}

// Apart from the empty answer, the checks are independent and one answer can collect several
// problems: " a,b " is reported for the blank in front, the blank at the end and the comma.
void Checker::checkAnswer(const WholeQuestion& whole) {
    const int at = whole.answerLine();
    const std::string& answer = line(at);
    // Has to come first and return, because front() and back() below need at least one character.
    if (answer.empty()) {
        add(at, ProblemKind::answer,
            "empty answer line: the quiz never judges an empty answer, so the question "
            "can never be answered");
        return;
    }
    if (answer.size() > layout::kLongestAnswer) {
        add(at, ProblemKind::screen,
            "answer of " + std::to_string(answer.size()) + " characters: at most " +
                std::to_string(layout::kLongestAnswer) +
                " fit when the quiz shows the correct answer");
    }
    // The answer line drops the blanks around a typed answer, refuses a comma
    // and takes a double quote for quoting.
    if (answer.front() == ' ') {
        add(at, ProblemKind::answer,
            "answer begins with a blank, which is dropped from a typed answer");
    }
    if (answer.back() == ' ') {
        add(at, ProblemKind::answer,
            "answer ends with a blank, which is dropped from a typed answer");
    }
    if (answer.find(',') != std::string::npos) {
        add(at, ProblemKind::answer,
            "answer holds a comma, which the answer line refuses unless it is typed between "
            "double quotes");
    }
    if (answer.find('"') != std::string::npos) {
        add(at, ProblemKind::answer,
            "answer holds a double quote, which the answer line takes for quoting");
    }
    // Only a single letter is taken to name a choice; a longer answer is not compared with the
    // choices. Case does not matter: with choices "A) ..." and "B) ...", the answer "b" is found,
    // while "c" is reported as having no line that begins with "C)".
    if (answer.size() == 1 && isLetter(answer[0])) {
        const std::string letter = normalized(answer);
        bool named = false;
        // Looks strictly between the QQ and CC lines and stops at the first match. An unlabelled
        // choice gives 0, which equals no letter.
        for (int i = whole.qMarkerLine + 1; i < whole.cMarkerLine && !named; ++i) {
            named = choiceLabel(line(i)) == letter[0];
        }
        if (!named) {
            add(at, ProblemKind::answer,
                "answer " + quoted(answer) + " names no choice: no choice line of " +
                    question(whole.number) + " begins with " + quoted(letter + ")"));
        }
    }
}

}  // namespace

// Only 1 takes the singular, so zero reads as "0 choices".
std::string counted(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The length is tested before the second character is read, so empty and one-character lines give
// 0. The label must start the line: "b) x" gives 'B', but " b) x" and "b. x" give 0.
char choiceLabel(std::string_view choice) {
    if (choice.size() < 2 || choice[1] != ')' || !isLetter(choice[0])) return 0;
    return normalized(std::string(1, choice[0]))[0];
}

// Screen and answer problems do not count, so a file with only those, or with none, gives false.
bool QuestionCheck::breaksFormat() const {
    return std::any_of(problems.begin(), problems.end(),
                       [](const QuestionProblem& p) { return p.kind == ProblemKind::format; });
}

// The totals come straight from the lines and do not depend on the walk, so they are filled in
// even for a file that breaks the format.
QuestionCheck checkQuestionLines(const std::vector<std::string>& lines) {
    QuestionCheck result;
    result.lineCount = static_cast<int>(lines.size());
    for (const std::string& line : lines) result.contentTotal += static_cast<long>(line.size());
    result.totalAccepted = isAcceptedTotal(result.contentTotal);
    int aMarkers = 0;
    // The comparison adds 1 for each AA line, wherever in the file it stands.
    for (const std::string& line : lines) aMarkers += markerOf(line) == Marker::question;
    // The last AA line closes the file and starts no question: three AA lines make 2 questions.
    // Without the max, a file with no AA line would give -1.
    result.questionCount = std::max(0, aMarkers - 1);
    Checker(lines, result).run();
    return result;
}

QuestionCheck checkQuestionFile(std::string_view bytes) {
    return checkQuestionLines(readLines(bytes));
}

}  // namespace quorvane
