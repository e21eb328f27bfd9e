/*
 * Asks one question in the quiz's own code on an in-memory display and turns the screens it draws
 * into plain text. previewQuestion runs askOnce once for each outcome, every time with a new
 * clock, display and run, so that no answer leaves a trace in the next. askOnce types from the
 * display's callback and keeps the screens before and after Enter. previewText then compares those
 * screens cell by cell and prints the rows that differ.
 */
#include "check/QuestionPreview.hpp"

#include <memory>
#include <string_view>
#include <vector>

#include "console/Console.hpp"
#include "console/Cp437.hpp"
#include "console/MemoryDisplay.hpp"
#include "console/Utf8.hpp"
#include "quiz/Asking.hpp"
#include "quiz/RoundOrder.hpp"
#include "quiz/RunContext.hpp"
#include "quiz/TestFlow.hpp"
#include "quiz/TestRun.hpp"
#include "sound/SilentOutput.hpp"
#include "sound/TunePlayer.hpp"
#include "system/ManualClock.hpp"
#include "system/ProgramEnd.hpp"
#include "system/Random.hpp"

namespace quorvane {

namespace {

// The screens that the display's pauses let time pass on, each kept once:
// the verdict's (with its tune), then the reveal's.
std::vector<Screen> pauseScreens(const MemoryDisplay& display) {
    // Only neighbours are compared: pauses on V, V, R give V, R, while V, R, V would stay three.
    // Without a pause the list is empty.
    std::vector<Screen> screens;
    for (const MemoryDisplay::Pause& pause : display.pauses()) {
        if (screens.empty() || !(screens.back() == pause.screen)) screens.push_back(pause.screen);
    }
    return screens;
}

// The answer line waits a second time after Enter: the typed line was empty or
// refused, so it is never judged.
struct AnswerNotTaken {};

// Typed between double quotes, a line keeps its blanks and commas as they are.
std::string typedAnswer(const std::string& answer) {
    return '"' + answer + '"';
}

// The right answer is normalized in a copy, as normalizeAnswer changes its argument. The result is
// "?" unless that is the right answer itself; then it is "!".
std::string wrongAnswer(const std::string& answer) {
    std::string right = answer;
    normalizeAnswer(right);
    return right == "?" ? "!" : "?";
}

enum class Typed { right, wrong };

// The asking order that puts question `number` first and the rest after it.
std::vector<int> questionFirst(int number, int questionCount) {
    // The braces make a list holding `number`, not a list of that length. Question 3 of 5 gives 3,
    // 1, 2, 4, 5.
    std::vector<int> order{number};
    for (int k = 1; k <= questionCount; ++k) {
        if (k != number) order.push_back(k);
    }
    return order;
}

// One asking of the question, after `misses` wrong answers.
struct Asking {
    int aMarkerLine = 0;
    Screen asked;
    std::string failure;
    // Empty when the quiz never waited for an answer or did not take the typed one.
    std::optional<AnswerOutcome> outcome;
    bool judgedRight = false;
};

// `number` must be a question of `lines`. The callback captures `typed` by reference, so it can be
// set up before the answer is known; the text is filled in before askQuestion first waits.
Asking askOnce(const std::vector<std::string>& lines, int number, int misses, Typed answer) {
    ManualClock clock;
    MemoryDisplay display(clock);
    Console console(display, clock);
    // The quiz's own player, silent, as the quiz plays without a sound device.
    TunePlayer music(clock, makeSilentOutput);
    Random random;
    RunContext context{console, music, clock, random};

    auto run = std::make_unique<TestRun>();
    // The count is raised before it serves as the index, so each line lands at the new count.
    for (const std::string& line : lines) run->line(++run->lineCount) = line;

    Asking result;
    // Kept apart from `result` until the end, so that an early return leaves result.outcome empty.
    AnswerOutcome outcome;
    std::string typed;
    int waits = 0;
    display.onStarved([&](MemoryDisplay& shown) {
        switch (waits++) {
            case 0:
                // Caught before anything is typed, so its cursor stands where the answer begins.
                result.asked = console.screen();
                shown.type(typed);
                break;
            case 1:
                // Caught with the answer already on the screen, so that the typed characters do
                // not count as changes made by the verdict.
                outcome.before = console.screen();
                shown.type("\r");
                break;
            default:
                throw AnswerNotTaken{};
        }
    });
    try {
        openTestOfLines(console, *run);
        QuestionRecord& record = run->question(number);
        result.aMarkerLine = record.aMarkerLine;
        const std::string& answerLine = run->line(record.cMarkerLine + 1);
        typed = answer == Typed::right ? typedAnswer(answerLine) : wrongAnswer(answerLine);
        // With one miss already on record, a single wrong answer brings the outcome of a second
        // one.
        record.misses = misses;
        startRoundInOrder(*run, questionFirst(number, run->questionCount));
        // The 1 is a place in the round's order, where questionFirst has put `number`.
        askQuestion(context, *run, 1);
    } catch (const Failure& failure) {
        result.failure = failure.what();
    } catch (const NormalEnd&) {
        result.failure = std::string(kAlteredFileText);
    } catch (const AnswerNotTaken&) {
        return result;
    }
    // The quiz stopped or finished before waiting for a key: what it had drawn by then is the
    // screen to show.
    if (waits == 0) {
        result.asked = console.screen();
        return result;
    }
    outcome.after = pauseScreens(display);
    result.judgedRight = !run->question(number).pending;
    result.outcome = std::move(outcome);
    return result;
}

// --- the text ----------------------------------------------------------------

std::string cellText(const Cell& cell) {
    // Codes 32 to 126 are the same in ASCII; the others may take several bytes of UTF-8 for one
    // column.
    if (cell.ch >= 32 && cell.ch <= 126) return std::string(1, static_cast<char>(cell.ch));
    std::string glyph;
    appendUtf8(glyph, cp437Glyph(cell.ch));
    return glyph;
}

std::string gridRow(const std::string& label, const Screen& screen, int row) {
    // The label is set right in three columns: "7" gets two blanks, "25" one. The min keeps the
    // unsigned subtraction from wrapping round for a longer label.
    std::string text = std::string(3 - std::min<std::size_t>(3, label.size()), ' ') + label + "|";
    for (int column = 1; column <= Screen::kColumns; ++column) {
        text += cellText(screen.at(row, column));
    }
    return text + "|\n";
}

std::string ruler() {
    std::string tens = "   |";
    std::string units = "   |";
    for (int column = 1; column <= Screen::kColumns; ++column) {
        // Column 37 shows a blank over 7, column 40 a 4 over 0. One digit for the tens is enough
        // below 100 columns.
        tens += column % 10 == 0 ? static_cast<char>('0' + column / 10) : ' ';
        units += static_cast<char>('0' + column % 10);
    }
    return tens + "|\n" + units + "|\n";
}

bool rowChanged(const Screen& a, const Screen& b, int row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
        // Only the characters are compared: a cell that differs in anything else counts as
        // unchanged.
        if (a.at(row, column).ch != b.at(row, column).ch) return true;
    }
    return false;
}

// Marks with "^" the cells of `row` that held text in `from` and lie within
// what was written before `to`: from the row's first changed character to its
// last (a character written over its own likeness shows no change).
void markWrittenOver(const Screen& from, const Screen& to, int row, std::string& marks) {
    // Columns count from 1, so 0 means that no change was found and the marking loop is skipped.
    int first = 0;
    int last = 0;
    for (int column = 1; column <= Screen::kColumns; ++column) {
        if (from.at(row, column).ch == to.at(row, column).ch) continue;
        if (first == 0) first = column;
        last = column;
    }
    for (int column = first; first > 0 && column <= last; ++column) {
        // Marks are added and never cleared, so they gather over several screens. Going from
        // "ABCD" to "XBYD" marks columns 1 to 3, the unchanged B included.
        if (from.at(row, column).ch != ' ') marks[static_cast<std::size_t>(column - 1)] = '^';
    }
}

// The rows an outcome changes, each followed by its marks where text already
// there was written over; sets `marked` when there are any.
std::string outcomeRows(const AnswerOutcome& outcome, bool& marked) {
    // Also guards the back() below, which needs at least one screen.
    if (outcome.after.empty()) return "";
    std::string text;
    const Screen& last = outcome.after.back();
    for (int row = 1; row <= Screen::kRows; ++row) {
        // Measured against the last screen: a row that changed and was restored by then is left
        // out.
        if (!rowChanged(outcome.before, last, row)) continue;
        text += gridRow(std::to_string(row), last, row);
        std::string marks(Screen::kColumns, ' ');
        // Each screen is compared with the one before it, so a reveal written over the verdict is
        // marked as well.
        const Screen* previous = &outcome.before;
        for (const Screen& screen : outcome.after) {
            markWrittenOver(*previous, screen, row, marks);
            previous = &screen;
        }
        if (marks.find('^') == std::string::npos) continue;
        text += "   |" + marks + "|\n";
        marked = true;
    }
    return text;
}

}  // namespace

QuestionPreview previewQuestion(const std::vector<std::string>& lines, int number) {
    QuestionPreview preview;
    preview.number = number;
    Asking right = askOnce(lines, number, 0, Typed::right);
    preview.aMarkerLine = right.aMarkerLine;
    preview.asked = right.asked;
    preview.failure = right.failure;
    // A failure would meet the other askings too, so their outcomes stay empty.
    if (!preview.failure.empty()) return preview;
    // The file's own answer may be taken and still judged wrong; its screens are then not passed
    // off as a right answer's.
    if (right.judgedRight) preview.right = right.outcome;
    preview.wrong = askOnce(lines, number, 0, Typed::wrong).outcome;
    preview.secondWrong = askOnce(lines, number, 1, Typed::wrong).outcome;
    return preview;
}

std::string previewText(const QuestionPreview& preview, const std::string& fileName) {
    const std::string number = std::to_string(preview.number);
    std::string text = fileName + ": question " + number + ", from line " +
                       std::to_string(preview.aMarkerLine) +
                       ", as the learner sees it when it is asked first\n" + ruler();
    for (int row = 1; row <= Screen::kRows; ++row) {
        text += gridRow(std::to_string(row), preview.asked, row);
    }
    if (!preview.failure.empty()) {
        return text + "The quiz stops here with \"" + preview.failure +
               "\": the question does not fit the screen.\n";
    }
    text += "The answer is typed at row " + std::to_string(preview.asked.cursorRow()) +
            ", column " + std::to_string(preview.asked.cursorColumn()) + ".\n";
    text += "The rows each answer changes (they depend on the question's number in the file, " +
            number + "):\n";
    bool marked = false;
    // `marked` is shared by the three calls and only ever set, so the legend must be decided after
    // the last of them.
    const auto outcome = [&](const char* name, const std::optional<AnswerOutcome>& answer,
                             const char* none) {
        text += name;
        text += answer ? ":\n" + outcomeRows(*answer, marked) : std::string(": ") + none + "\n";
    };
    outcome("a right answer", preview.right,
            "none, since no typed answer is judged right (quorvane-check names the problem)");
    outcome("a wrong answer", preview.wrong, "none, since no typed answer is taken");
    outcome("a second wrong answer, and each later one", preview.secondWrong,
            "none, since no typed answer is taken");
    if (marked)
        text +=
            "\"^\" marks text already on the screen that the verdict or the reveal writes over.\n";
    return text;
}

}  // namespace quorvane
