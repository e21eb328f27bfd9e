// Hostile question files taken through a whole test on the in-memory console:
// each ends with the rejection of an altered file, the failure stop with its
// message, or a normal test, never with a crash, a hang or a write beyond a
// table.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "quiz/QuestionFile.hpp"
#include "quiz/TestFlow.hpp"
#include "support/QuizSupport.hpp"
#include "system/ProgramEnd.hpp"

namespace quorvane {
namespace {

using testing::InMemoryRun;
using testing::ScratchDirectory;
using testing::screenShows;
using testing::trimmedRow;

// ---------------------------------------------------------------- building files

// `bytes` behind one line of dots that brings the total to the first accepted
// one: the file passes the total check and meets the format checks.
std::string atAcceptedTotal(std::string_view bytes) {
    return testing::paddedTo(acceptedTotals[0], bytes, testing::kOnePadLine);
}

struct Shape {
    int texts = 1;
    int choices = 0;
    std::string text = "Which is it?";
};

// Questions of these shapes, each answered "B", and the closing AA.
std::vector<std::string> questionLines(const std::vector<Shape>& shapes) {
    std::vector<std::string> lines;
    for (const Shape& shape : shapes) {
        lines.push_back("AA");
        for (int j = 0; j < shape.texts; ++j) lines.push_back(shape.text);
        lines.push_back("QQ");
        for (int j = 0; j < shape.choices; ++j) lines.push_back("A) a choice");
        lines.push_back("CC");
        lines.push_back("B");
    }
    lines.push_back("AA");
    return lines;
}

std::string questions(const std::vector<Shape>& shapes) {
    return atAcceptedTotal(testing::crlfLines(questionLines(shapes)));
}

std::string questions(int count, const Shape& shape = {}) {
    return questions(std::vector<Shape>(static_cast<std::size_t>(count), shape));
}

// One question after empty lines and the padding line: `count` lines in all.
std::string linesInAll(int count) {
    std::vector<std::string> lines(static_cast<std::size_t>(count - 7), "");
    for (const std::string& line : questionLines({Shape{}})) lines.push_back(line);
    return atAcceptedTotal(testing::crlfLines(lines));
}

std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// ---------------------------------------------------------------- running a test

enum class Ending { rejected, failureStop, completed };

const char* nameOf(Ending ending) {
    switch (ending) {
        case Ending::rejected:
            return "rejected";
        case Ending::failureStop:
            return "failure stop";
        case Ending::completed:
            return "completed";
    }
    return "?";
}

struct Outcome {
    Ending ending = Ending::completed;
    std::string message;        // of the failure stop
    std::vector<Screen> asked;  // the screen at every answer prompt
};

// Runs the first test on `quest1` in the current directory, answering "B"
// to every question and a key to the score.
Outcome runWholeTest(InMemoryRun& io) {
    Outcome outcome;
    io.display.onStarved([&](MemoryDisplay& display) {
        if (screenShows(display.screen(), "Press Any Key To Continue")) {
            display.type("k");
            return;
        }
        outcome.asked.push_back(display.screen());
        display.type("B\r");
    });
    try {
        runTest(io.context, "quest1");
    } catch (const NormalEnd& end) {
        EXPECT_EQ(end.status(), 1);
        outcome.ending = Ending::rejected;
    } catch (const Failure& failure) {
        outcome.ending = Ending::failureStop;
        outcome.message = failure.what();
    }
    return outcome;
}

::testing::AssertionResult showsOnlyTheRejection(const Screen& screen) {
    if (trimmedRow(screen, 1) != kAlteredFileText) {
        return ::testing::AssertionFailure() << "row 1 is \"" << trimmedRow(screen, 1) << "\"";
    }
    for (int row = 2; row <= Screen::kRows; ++row) {
        if (!trimmedRow(screen, row).empty()) {
            return ::testing::AssertionFailure()
                   << "row " << row << " is \"" << trimmedRow(screen, row) << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------- hostile contents

struct ContentCase {
    const char* name;
    std::string bytes;
    Ending ending;
};
void PrintTo(const ContentCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ContentCase> contentCases() {
    const std::vector<std::string> outOfOrder = {"QQ", "AA", "Why?", "CC", "B",
                                                 "AA", "QQ", "CC",   "AA"};
    std::vector<Shape> tenChoicesEach(30, Shape{1, 10});
    tenChoicesEach.push_back(Shape{1, 1});
    return {
        {"BinaryNoise", noise(64 * 1024, 1), Ending::rejected},
        {"BinaryNoiseAtAnAcceptedTotal", atAcceptedTotal(noise(3000, 2)), Ending::rejected},
        {"MarkersOutOfOrder", atAcceptedTotal(testing::crlfLines(outOfOrder)), Ending::rejected},
        {"NinetyOneQuestions", questions(91), Ending::rejected},
        {"NinetyQuestions", questions(90), Ending::completed},
        {"SevenHundredAndOneLines", linesInAll(701), Ending::rejected},
        {"SevenHundredLines", linesInAll(700), Ending::completed},
        // Ten choices a question keeps every row on the screen.
        {"ThreeHundredAndOneChoiceLines", questions(tenChoicesEach), Ending::rejected},
        {"ThreeHundredChoiceLines", questions(30, {1, 10}), Ending::completed},
        // Centred at floor((80 - 79) / 2) = column 0.
        {"TextLineOf79Characters", questions(1, {1, 0, std::string(79, 'x')}), Ending::failureStop},
        {"TextLineOf78Characters", questions(1, {1, 0, std::string(78, 'x')}), Ending::completed},
        // Text rows 11 to 26.
        {"SixteenTextLines", questions(1, {16, 0}), Ending::failureStop},
        {"FifteenTextLines", questions(1, {15, 0}), Ending::completed},
        // The last choice row is T + 11 + H.
        {"LastChoiceOnRow26", questions(1, {5, 10}), Ending::failureStop},
        {"LastChoiceOnRow25", questions(1, {5, 9}), Ending::completed},
    };
}

class HostileContent : public ::testing::TestWithParam<ContentCase> {
  protected:
    ScratchDirectory scratch;
    InMemoryRun io;
};

TEST_P(HostileContent, EndsAsAnAlteredFileAFailureStopOrANormalTest) {
    const ContentCase& c = GetParam();
    scratch.write("quest1", c.bytes);
    const Outcome outcome = runWholeTest(io);
    ASSERT_EQ(nameOf(outcome.ending), std::string(nameOf(c.ending)));
    switch (c.ending) {
        case Ending::rejected:
            EXPECT_TRUE(showsOnlyTheRejection(io.console.screen()));
            break;
        case Ending::failureStop:
            EXPECT_EQ(outcome.message, messages::kIllegalFunctionCall);
            EXPECT_TRUE(outcome.asked.empty()) << "the stop comes before the prompt";
            break;
        case Ending::completed:
            EXPECT_FALSE(outcome.asked.empty());
            EXPECT_TRUE(screenShows(io.console.screen(), "Press Any Key To Continue"));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileContent, ::testing::ValuesIn(contentCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape sequences and other control bytes are text: the screen holds them as
// the bytes they are, one cell each, for the terminal to show as glyphs.
TEST(HostileContentShown, EscapeSequencesAreCellsOfTextNotCommands) {
    const std::vector<std::string> texts = {
        "\x1b[2J\x1b[H\x1b[31mred?",  // clear the screen, home, red
        "\x1b]0;title\x07 bell",      // window title, bell
        "\x9b"
        "5n\x1b"
        "c\x08\x0e|",  // 8-bit CSI, reset, backspace, shift out
    };
    std::vector<std::string> lines = {"AA"};
    lines.insert(lines.end(), texts.begin(), texts.end());
    for (const char* line : {"QQ", "\x1b[6n choice", "CC", "B", "AA"}) lines.emplace_back(line);
    ScratchDirectory scratch;
    scratch.write("quest1", atAcceptedTotal(testing::crlfLines(lines)));
    InMemoryRun io;

    const Outcome outcome = runWholeTest(io);
    ASSERT_EQ(nameOf(outcome.ending), std::string(nameOf(Ending::completed)));
    ASSERT_FALSE(outcome.asked.empty());
    const Screen& shown = outcome.asked.front();
    EXPECT_EQ(trimmedRow(shown, 1), "There are 1 questions in this test");
    for (std::size_t j = 0; j < texts.size(); ++j) {
        const int row = 11 + static_cast<int>(j);
        const int column = (80 - static_cast<int>(texts[j].size())) / 2;
        SCOPED_TRACE("text line " + std::to_string(j + 1));
        EXPECT_EQ(shown.rowText(row).substr(static_cast<std::size_t>(column - 1), texts[j].size()),
                  texts[j]);
    }
    const std::string choice = "\x1b[6n choice";
    EXPECT_EQ(shown.rowText(15).substr(19, choice.size()), choice);
}

// ---------------------------------------------------------------- the file system

struct PlaceCase {
    const char* name;
    void (*make)(const std::filesystem::path& directory);
    const char* message;
};
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

const PlaceCase kPlaces[] = {
    {"Directory", [](const auto& d) { std::filesystem::create_directory(d / "quest1"); },
     messages::kAccessError},
    // Opened without waiting for a writer, and refused: it is no file.
    {"Fifo", [](const auto& d) { ASSERT_EQ(mkfifo((d / "quest1").c_str(), 0644), 0); },
     messages::kAccessError},
    {"EndlessDevice",
     [](const auto& d) { std::filesystem::create_symlink("/dev/zero", d / "quest1"); },
     messages::kAccessError},
    {"SymlinkLoop",
     [](const auto& d) {
         std::filesystem::create_symlink("loop", d / "quest1");
         std::filesystem::create_symlink("quest1", d / "loop");
     },
     messages::kPathNotFound},
    {"DanglingSymlink",
     [](const auto& d) { std::filesystem::create_symlink("gone", d / "quest1"); },
     messages::kFileNotFound},
};

class HostilePlace : public ::testing::TestWithParam<PlaceCase> {
  protected:
    ScratchDirectory scratch;
    InMemoryRun io;
};

TEST_P(HostilePlace, EndsThroughTheFailureStopWithItsMessage) {
    ASSERT_NO_FATAL_FAILURE(GetParam().make(scratch.path()));
    // A file that blocks the program would otherwise hang the test run.
    alarm(20);
    const Outcome outcome = runWholeTest(io);
    alarm(0);
    ASSERT_EQ(nameOf(outcome.ending), std::string(nameOf(Ending::failureStop)));
    EXPECT_EQ(outcome.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(QuestOne, HostilePlace, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// A file the user may not read. Root reads any file, so as root the test runs
// in a child that has given up its privileges for those of "nobody".
TEST(HostilePermissions, AFileWithoutReadPermissionIsAnAccessError) {
    ScratchDirectory scratch;
    scratch.write("quest1", questions(1));
    ASSERT_EQ(chmod((scratch.path() / "quest1").c_str(), 0), 0);
    if (geteuid() != 0) {
        InMemoryRun io;
        const Outcome outcome = runWholeTest(io);
        ASSERT_EQ(nameOf(outcome.ending), std::string(nameOf(Ending::failureStop)));
        EXPECT_EQ(outcome.message, messages::kAccessError);
        return;
    }
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    constexpr uid_t kNobody = 65534;
    constexpr int kCannotDrop = 77;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            _exit(kCannotDrop);
        }
        InMemoryRun io;
        const Outcome outcome = runWholeTest(io);
        const std::string said = std::string(nameOf(outcome.ending)) + ": " + outcome.message;
        [[maybe_unused]] const auto written = write(report[1], said.data(), said.size());
        _exit(0);
    }
    close(report[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kCannotDrop) {
        GTEST_SKIP() << "running as root without the right to become nobody (setuid " << kNobody
                     << "): the permission check cannot be shown here";
    }
    EXPECT_EQ(said, std::string("failure stop: ") + messages::kAccessError);
}

}  // namespace
}  // namespace quorvane
