/*
 * Turns a question file's lines into a list of problems and a list of the questions that keep the
 * format, for someone writing such a file. Checker makes one pass over the lines: each marker line
 * moves it from one place to the next, and the marker handlers check the lines that the new marker
 * closes off. A question is checked as a whole only when the next AA line arrives, because only
 * then is its number of answer lines known. Problems are collected rather than thrown, so one bad
 * question does not hide the next, and they are sorted by line at the end.
 */
#include "quiz/QuestionCheck.hpp"

#include <algorithm>
#include <utility>

#include "quiz/Asking.hpp"
#include "quiz/QuestionFile.hpp"
#include "quiz/TestRun.hpp"

namespace quorvane {

namespace {

std::string quoted(std::string_view text) {
    std::string result(1, '"');
    result.append(text);
    result.push_back('"');
    return result;
}

// Compares ranges instead of using the locale's letter test, so only the 52 ASCII letters pass and
// a negative char is simply not a letter.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Takes its argument by value because normalizeAnswer works in place; the caller's text stays as
// it was.
std::string normalized(std::string text) {
    normalizeAnswer(text);
    return text;
}

// Walks the marker lines in file order, as a question is written: AA, its text,
// QQ, its choices, CC, one answer line, and the next AA. The quiz accepts a file
// exactly when its markers run AA QQ CC ... AA QQ CC AA with one line between
// each CC and the next AA, within its tables; any other order is reported
// where it is first seen, and the walk goes on from there.
class Checker {
  public:
    // Keeps references to both arguments, so the lines and the result must outlive the checker.
    Checker(const std::vector<std::string>& lines, QuestionCheck& result)
        : lines_(lines), result_(result) {}

    void run();

  private:
    // What the lines now being read belong to; it names the part that the last marker opened.
    enum class Place { beforeFirstQuestion, text, choices, answer };

    // Line numbers count from 1 as in the messages, so `number` must lie between 1 and
    // lineCount().
    const std::string& line(int number) const {
        return lines_[static_cast<std::size_t>(number - 1)];
    }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    std::string question() const { return "question " + std::to_string(question_); }
    // Names the question by its AA line as well, since after a misplaced marker the number alone
    // can be hard to match to the file.
    std::string questionFromLine() const {
        return question() + " (from line " + std::to_string(aLine_) + ")";
    }

    void add(int line, ProblemKind kind, std::string message) {
        result_.problems.push_back({line, kind, std::move(message)});
    }
    // For a break inside the question being read. It also sets broken_, which keeps checkQuestion
    // from working with marker positions that do not belong together; the next AA line clears it.
    void breakFormat(int line, std::string message) {
        add(line, ProblemKind::format, std::move(message));
        broken_ = true;
    }

    void onQuestionMarker(int i);
    void onChoicesMarker(int i);
    void onAnswerMarker(int i);
    void atEnd();
    // The limits and wording for one kind of line, so that checkLines can serve both text lines
    // and choices.
    struct LineRule {
        const char* name;       // of one line, in a problem's message
        std::size_t longest;    // characters that fit the screen
        const char* where;      // where they fit
        const char* tableName;  // the file's table of such lines
        int capacity;
    };
    static constexpr LineRule kTextRule{"text line", kLongestTextLine, "the screen",
                                        "question-text line", kMaxTextLines};
    static constexpr LineRule kChoiceRule{"choice", kLongestChoice, "from column 20", "choice line",
                                          kMaxChoiceLines};
    // `tableTotal` counts such lines over the whole file, not per question, because the table is
    // shared by all questions.
    void checkLines(int from, int to, const LineRule& rule, int& tableTotal);
    void checkQuestion();
    void checkAnswer(const std::string& answer, int at);

    const std::vector<std::string>& lines_;
    QuestionCheck& result_;
    Place place_ = Place::beforeFirstQuestion;
    int question_ = 0;  // the number of the question being read, from its AA line
    // The marker lines of the question being read, 0 while not yet met. They are valid together
    // only when broken_ is false and the answer has been reached.
    int aLine_ = 0;
    int qLine_ = 0;
    int cLine_ = 0;
    bool broken_ = false;  // this question breaks the format: its whole is not checked
    // The line of every AA marker, the closing one included, so a file in order has one entry more
    // than it has questions.
    std::vector<int> aLines_;
    int textTotal_ = 0;
    int choiceTotal_ = 0;
};

void Checker::run() {
    for (int i = 1; i <= lineCount(); ++i) {
        // A line feed that did not end a line is still part of its text, so finding one here means
        // the file has bare LF line ends somewhere. Marker lines are tested too.
        if (line(i).find('\n') != std::string::npos) {
            add(i, ProblemKind::screen,
                "a line feed without a carriage return before it, which the quiz shows as a "
                "character: question files need CR LF line ends");
        }
        switch (markerOf(line(i))) {
            case Marker::question:
                onQuestionMarker(i);
                break;
            case Marker::choices:
                onChoicesMarker(i);
                break;
            case Marker::answer:
                onAnswerMarker(i);
                break;
            case Marker::none:
                break;
        }
    }
    atEnd();
    // Problems are not found in line order: a second answer line is noticed only at the AA line
    // after it, and a missing text line only once the question is complete. The stable sort keeps
    // problems of the same line in the order they were found.
    std::stable_sort(
        result_.problems.begin(), result_.problems.end(),
        [](const QuestionProblem& a, const QuestionProblem& b) { return a.line < b.line; });
}

void Checker::onQuestionMarker(int i) {
    aLines_.push_back(i);
    switch (place_) {
        case Place::beforeFirstQuestion:
            break;
        case Place::text:
            breakFormat(i, "AA line, but " + questionFromLine() + " has no QQ line");
            break;
        case Place::choices:
            breakFormat(i, "AA line, but " + questionFromLine() + " has no CC line");
            break;
        case Place::answer: {
            const int answerLines = i - cLine_ - 1;
            if (answerLines == 0) {
                breakFormat(i, "AA line right after the CC line of " + question() +
                                   ": a question has one answer line after its CC line");
            } else if (answerLines > 1) {
                breakFormat(cLine_ + 2,
                            "a second answer line in " + question() +
                                ": a question has one answer line, then the next AA line");
            } else if (!broken_) {
                checkQuestion();
            }
            break;
        }
    }
    // The closing AA line also counts as the start of a question, so after a file in order
    // question_ is one higher than the number of real questions. The reset must come after the
    // switch, which still needs the old question's positions.
    ++question_;
    aLine_ = i;
    qLine_ = 0;
    cLine_ = 0;
    broken_ = false;
    place_ = Place::text;
}

void Checker::onChoicesMarker(int i) {
    switch (place_) {
        case Place::beforeFirstQuestion:
            breakFormat(i, "QQ line before the first AA line");
            break;
        case Place::text:
            // The text ends here, so its lines can be checked now. If they overflow the table the
            // question is marked broken, but the walk still moves on to the choices.
            checkLines(aLine_ + 1, i - 1, kTextRule, textTotal_);
            qLine_ = i;
            place_ = Place::choices;
            break;
        case Place::choices:
            breakFormat(i, "a second QQ line in " + questionFromLine());
            break;
        case Place::answer:
            breakFormat(i, "QQ line after the CC line of " + questionFromLine() +
                               ": the next question needs its AA line first");
            // Read on as the choices of a question whose AA line is missing.
            qLine_ = i;
            place_ = Place::choices;
            break;
    }
}

void Checker::onAnswerMarker(int i) {
    switch (place_) {
        case Place::beforeFirstQuestion:
            breakFormat(i, "CC line before the first AA line");
            break;
        case Place::text:
            breakFormat(i, "CC line, but " + questionFromLine() + " has no QQ line");
            // Moves on to the answer although QQ is missing, so that the next AA line is taken as
            // a normal start and one slip gives one message.
            cLine_ = i;
            place_ = Place::answer;
            break;
        case Place::choices:
            checkLines(qLine_ + 1, i - 1, kChoiceRule, choiceTotal_);
            cLine_ = i;
            place_ = Place::answer;
            break;
        case Place::answer:
            breakFormat(i, "a second CC line in " + questionFromLine());
            // Counts the answer lines from the latest CC line; the lines between the two CC lines
            // are not reported separately.
            cLine_ = i;
            break;
    }
}

void Checker::atEnd() {
    const std::string closing = ": the last question needs an AA line after its answer";
    // A question already reported as broken is not reported again for how it ends.
    const Place place = broken_ ? Place::text : place_;
    switch (place) {
        case Place::beforeFirstQuestion:
            add(1, ProblemKind::format,
                lineCount() == 0 ? "the file is empty" : "no AA line in the file");
            break;
        case Place::text:
            // The AA line that closes the file; what follows it is never shown.
            if (question_ == 1) {
                add(aLine_, ProblemKind::format,
                    "the only AA line: a file needs a question (AA, text, QQ, choices, CC, "
                    "answer) and an AA line after the last answer");
            }
            break;
        case Place::choices:
            add(lineCount(), ProblemKind::format,
                "the file ends in the choices of " + questionFromLine() + closing);
            break;
        case Place::answer:
            // Nothing follows the CC line in this case, so line cLine_ + 1 would not exist and the
            // CC line itself is named.
            if (cLine_ == lineCount()) {
                add(cLine_, ProblemKind::format,
                    "the file ends at the CC line of " + question() + closing);
            } else {
                add(cLine_ + 1, ProblemKind::format, "no AA line after this answer" + closing);
            }
            break;
    }
    // The one extra entry allowed is the closing AA line. The list counts from 0, so index
    // kMaxQuestions holds the AA line of the first question too many.
    if (aLines_.size() > static_cast<std::size_t>(kMaxQuestions) + 1) {
        add(aLines_[kMaxQuestions], ProblemKind::format,
            "question " + std::to_string(kMaxQuestions + 1) + ": the quiz holds at most " +
                std::to_string(kMaxQuestions) + " questions");
    }
    if (lineCount() > kMaxLines) {
        add(kMaxLines + 1, ProblemKind::format,
            "line " + std::to_string(kMaxLines + 1) + ": the quiz reads at most " +
                std::to_string(kMaxLines) + " lines");
    }
}

// The text lines or the choices of a question, from line `from` to `to`: each
// must fit the screen, and all of them the file's table of their kind.
void Checker::checkLines(int from, int to, const LineRule& rule, int& tableTotal) {
    for (int i = from; i <= to; ++i) {
        if (line(i).size() > rule.longest) {
            add(i, ProblemKind::screen,
                std::string(rule.name) + " of " + std::to_string(line(i).size()) +
                    " characters: at most " + std::to_string(rule.longest) + " fit " + rule.where);
        }
    }
    const int count = std::max(0, to - from + 1);
    if (tableTotal <= rule.capacity && tableTotal + count > rule.capacity) {
        breakFormat(from + rule.capacity - tableTotal,
                    std::string(rule.tableName) + " " + std::to_string(rule.capacity + 1) +
                        " of the file: the quiz holds at most " + std::to_string(rule.capacity));
    }
    tableTotal += count;
}

// A whole question: its text, choices and single answer line are known.
void Checker::checkQuestion() {
    const int t = qLine_ - aLine_ - 1;
    const int h = cLine_ - qLine_ - 1;
    if (t == 0) add(aLine_, ProblemKind::screen, question() + " has no text line");
    // Four text lines and six choices still pass with a sum of 10; one line more is reported, at
    // the AA line because no single line is to blame.
    if (t + h > kMostTextAndChoiceLines) {
        add(aLine_, ProblemKind::screen,
            question() + " has " + counted(t, "text line", "text lines") + " and " +
                counted(h, "choice", "choices") + ": at most " +
                std::to_string(kMostTextAndChoiceLines) +
                " together leave the answer prompt below them");
    }
    checkAnswer(line(cLine_ + 1), cLine_ + 1);
    // Recorded even if screen or answer problems were added above: whole refers to the format
    // alone.
    result_.wholeQuestions.push_back({question_, aLine_, qLine_, cLine_});
}

void Checker::checkAnswer(const std::string& answer, int at) {
    // Must come first and return, because front() and back() below need at least one character.
    if (answer.empty()) {
        add(at, ProblemKind::answer,
            "empty answer line: the quiz never judges an empty answer, so the question "
            "can never be answered");
        return;
    }
    if (answer.size() > kLongestAnswer) {
        add(at, ProblemKind::screen,
            "answer of " + std::to_string(answer.size()) + " characters: at most " +
                std::to_string(kLongestAnswer) + " fit when the quiz shows the correct answer");
    }
    // The answer line drops the blanks around a typed answer, refuses a comma
    // and takes a double quote for quoting.
    if (answer.front() == ' ') {
        // Both ends are tested separately, so an answer that is a single blank gets both messages.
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
    // Only a one-letter answer is taken as naming a choice. Both sides are upper-cased, so the
    // answer "b" matches a choice "B) Rome" as well as "b) Rome". Unlabelled choices give 0, which
    // equals no letter, and a question without choices leaves the answer unnamed.
    if (answer.size() == 1 && isLetter(answer[0])) {
        const std::string letter = normalized(answer);
        bool named = false;
        for (int i = qLine_ + 1; i < cLine_ && !named; ++i) {
            named = choiceLabel(line(i)) == letter[0];
        }
        if (!named) {
            add(at, ProblemKind::answer,
                "answer " + quoted(answer) + " names no choice: no choice line of " + question() +
                    " begins with " + quoted(letter + ")"));
        }
    }
}

}  // namespace

std::string counted(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

char choiceLabel(std::string_view choice) {
    // The length is tested before the characters are read. "b) Rome" gives B, while "B. Rome", ")
    // Rome" and a lone "B" give 0.
    if (choice.size() < 2 || choice[1] != ')' || !isLetter(choice[0])) return 0;
    return normalized(std::string(1, choice[0]))[0];
}

// Screen and answer problems do not count here, so a file can have problems and still return
// false.
bool QuestionCheck::breaksFormat() const {
    return std::any_of(problems.begin(), problems.end(),
                       [](const QuestionProblem& p) { return p.kind == ProblemKind::format; });
}

QuestionCheck checkQuestionLines(const std::vector<std::string>& lines) {
    QuestionCheck result;
    result.lineCount = static_cast<int>(lines.size());
    for (const std::string& line : lines) result.contentTotal += static_cast<long>(line.size());
    // Judged apart from the problem list: an unaccepted total adds no problem, so callers have to
    // look at this field as well.
    result.totalAccepted = isAcceptedTotal(result.contentTotal);
    int aMarkers = 0;
    for (const std::string& line : lines) aMarkers += markerOf(line) == Marker::question;
    // Counts AA lines whether or not their questions are in order, so this can exceed the size of
    // wholeQuestions. The lower bound of 0 covers a file without any AA line.
    result.questionCount = std::max(0, aMarkers - 1);
    Checker(lines, result).run();
    return result;
}

QuestionCheck checkQuestionFile(std::string_view bytes) {
    return checkQuestionLines(readLines(bytes));
}

}  // namespace quorvane
