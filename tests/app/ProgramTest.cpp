// Every way out of the program, each caught once: quitting, a break, and every
// failure through the one failure stop, also those without a message of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "app/Program.hpp"
#include "quiz/Asking.hpp"
#include "quiz/QuestionFile.hpp"
#include "quiz/TestFlow.hpp"
#include "support/QuizSupport.hpp"
#include "system/ProgramEnd.hpp"

namespace quorvane {
namespace {

// Takes the place of the real ending and writes down each call. The tests compare the whole list
// of ways, so an ending run twice fails just as a wrong one does.
class RecordingEnding : public Ending {
  public:
    void normalEnd() override { ways.push_back("normal end"); }
    void failureStop(const std::string& report) override {
        ways.push_back("failure stop");
        reports.push_back(report);
    }
    void signalStop(int signal) override { ways.push_back("signal " + std::to_string(signal)); }
    std::vector<std::string> ways;
    std::vector<std::string> reports;
};

// One way to leave the program: what is thrown inside a test, and the status, ending call and
// report that must follow.
struct EndCase {
    const char* name;
    std::function<void()> thrower;  // run where a test would start
    int status;
    const char* way;
    const char* reportStart;  // "" when there is no report
};

// The fixed text between a failure's message and its address; its length also counts in the size
// check below.
const std::string kIn = " in module QUORVANE at address ";

// The last three throw something other than the program's own exceptions. The accessor case raises
// the std::out_of_range that a TestRun table gives for a position outside it, and the int can only
// be caught by a handler for everything.
const EndCase kEndCases[] = {
    {"quit", [] { throw NormalEnd(0); }, 0, "normal end", ""},
    {"rejected file", [] { throw NormalEnd(1); }, 1, "normal end", ""},
    {"break", [] { throw BreakStop(); }, 130, "failure stop", "*Break*"},
    {"failure", [] { throw Failure("File not found"); }, 1, "failure stop", "\r\nFile not found"},
    {"no memory", [] { throw std::bad_alloc(); }, 1, "failure stop", "\r\nOut of string space"},
    {"table accessor", [] { (void)std::vector<int>(3).at(3); }, 1, "failure stop",
     "\r\nUnprintable error"},
    {"not an exception class", [] { throw 42; }, 1, "failure stop", "\r\nUnprintable error"},
};

TEST(RunToExit, EveryWayOutEndsOnceWithItsStatusAndReport) {
    for (const EndCase& c : kEndCases) {
        SCOPED_TRACE(c.name);
        testing::InMemoryRun io;
        RecordingEnding ending;
        // Chooses the first test, so that the thrower runs below the menu and its exception has to
        // cross runProgram before runToExit sees it.
        io.display.type("a");
        const int status = runToExit(
            io.context,
            [&](RunContext& context) {
                runProgram(context, [&](RunContext&, std::string_view) { c.thrower(); });
            },
            ending);

        EXPECT_EQ(status, c.status);
        EXPECT_EQ(ending.ways, std::vector<std::string>{c.way});
        EXPECT_EQ(std::count(io.log.begin(), io.log.end(), "reset"), 2)
            << "the menu's reset, then the sound cut off on the way out";
        const std::string start = c.reportStart;
        if (start.empty()) {
            EXPECT_TRUE(ending.reports.empty());
        } else if (start == "*Break*") {
            // A break's report is this text alone, with no module, address or line ends.
            EXPECT_EQ(ending.reports, std::vector<std::string>{start});
        } else {
            ASSERT_EQ(ending.reports.size(), 1u);
            const std::string& report = ending.reports[0];
            // Only the text before the address is compared; the address is checked by its length
            // alone.
            EXPECT_EQ(report.substr(0, start.size() + kIn.size()), start + kIn) << report;
            // For "File not found" that is 16 characters with the leading CR LF, 31 of fixed text,
            // 9 of address and 2 of closing CR LF, 58 in all.
            EXPECT_EQ(report.size(), start.size() + kIn.size() + 9 + 2)
                << report;  // XXXX:XXXX CR LF
        }
    }
}

// A draft whose content total is no shipped file's, so the quiz rejects it.
const std::string kDraft = testing::crlfLines(
    {"AA", "Which of these is a colour?", "QQ", "A) Seven", "B) Green", "CC", "B", "AA"});

// Gives one draft to both entry points: the preview has to play it to the end, while the quiz has
// to turn it away.
TEST(PreviewDraft, PlaysTheDraftTheQuizRejectsAndEndsAfterTheScoresKey) {
    testing::ScratchDirectory scratch;
    // The name has to be the one that the menu opens for letter A, since the second half reaches
    // the draft through the menu.
    scratch.write("quest1", kDraft);
    // If the draft's total were an accepted one, the quiz would play it and the second half would
    // prove nothing.
    ASSERT_FALSE(isAcceptedTotal(testing::contentTotal(kDraft)));

    testing::InMemoryRun preview;
    std::vector<Screen> waits;
    preview.display.onStarved([&](MemoryDisplay& display) {
        // Keeps a copy of the screen at each wait, then answers it: "b" and Enter for the
        // question, a blank once the score asks for a key. Two entries therefore mean one question
        // and one score, with no further stop.
        waits.push_back(display.screen());
        display.type(testing::screenShows(display.screen(), "Press Any Key To Continue") ? " "
                                                                                         : "b\r");
    });
    RecordingEnding previewEnding;
    EXPECT_EQ(runToExit(
                  preview.context, [](RunContext& context) { previewDraft(context, "quest1"); },
                  previewEnding),
              0);
    EXPECT_EQ(previewEnding.ways, std::vector<std::string>{"normal end"});
    ASSERT_EQ(waits.size(), 2u) << "the question, then the key after the score; no menu";
    EXPECT_TRUE(testing::screenShows(waits[0], "There are 1 questions in this test"));
    EXPECT_TRUE(testing::screenShows(waits[0], "Which of these is a colour?"));
    // The lower-case "b" was taken as the draft's answer "B", on the only attempt.
    EXPECT_EQ(std::count(preview.log.begin(), preview.log.end(), "tune " + std::string(kRightTune)),
              1);
    // The blank was used up by the score's wait, so nothing typed is left over.
    EXPECT_FALSE(preview.display.hasKeys());

    testing::InMemoryRun quiz;
    quiz.display.type("a");
    RecordingEnding quizEnding;
    // A rejected file leaves through NormalEnd with status 1, so it counts as a normal end and
    // gives no failure report.
    EXPECT_EQ(
        runToExit(
            quiz.context, [](RunContext& context) { runProgram(context, runTest); }, quizEnding),
        1);
    EXPECT_EQ(quizEnding.ways, std::vector<std::string>{"normal end"});
    EXPECT_EQ(testing::trimmedRow(quiz.console.screen(), 1), kAlteredFileText);
}

TEST(PreviewNote, NamesTheFileAndFitsTheRow) {
    EXPECT_EQ(previewNote("quest4", DraftTotal::own),
              " Preview of quest4, not one of the shipped tests");
    EXPECT_EQ(previewNote("/usr/share/games/quorvane/quest1", DraftTotal::shipped),
              " Preview of /usr/share/games/quorvane/quest1, one of the shipped tests");
    // At 81 characters the name alone is wider than the row. The note keeps its end, where the
    // file's own name stands: 12 characters of " Preview of ", 3 dots, the last 35 of the name and
    // 30 of ", not one of the shipped tests" make 80.
    const std::string longName = "drafts/" + std::string(60, 'x') + "/chapter-three";
    const std::string note = previewNote(longName, DraftTotal::own);
    EXPECT_EQ(note.size(), 80u) << note;
    EXPECT_EQ(note.substr(0, 15), " Preview of ...") << note;
    EXPECT_NE(note.find("x/chapter-three, not one of the shipped tests"), std::string::npos)
        << note;
}

// A name's characters as the shell shows them, in the screen's code page 437;
// a control, a character the PC lacks and a byte that is no character in the
// locale are each one '?'.
TEST(PreviewNote, ShowsTheNamesCharactersInTheLocale) {
    struct Case {
        const char* locale;
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"C.UTF-8",
         "Pr\xC3\xBC"
         "fung \xC3\xA9t\xC3\xA9",
         "Pr\x81"
         "fung \x82t\x82"},
        {"C.UTF-8", "ctl\x1B[31m\x07\x7F", "ctl?[31m??"},
        {"C.UTF-8",
         "dash\xE2\x80\x94 \xC2\x9B"
         "1m",
         "dash? ?1m"},
        {"C.UTF-8", "cut\xC3", "cut?"},
        {"C",
         "Pr\xC3\xBC"
         "fung",
         "Pr??fung"},
    };
    // Copied into a string because later setlocale calls may overwrite the text that the returned
    // pointer refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.shown);
        // setlocale returns null for a locale the system lacks and leaves the old one in force, so
        // going on would check the name under the wrong locale.
        ASSERT_NE(std::setlocale(LC_ALL, c.locale), nullptr);
        EXPECT_EQ(previewNote(c.name, DraftTotal::own),
                  " Preview of " + c.shown + ", not one of the shipped tests");
    }
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace quorvane
