// Hostile question files where the terminal matters: the real program in a
// pseudo-terminal, read back through libvterm.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "ProgramFixture.hpp"
#include "quiz/TestFlow.hpp"

namespace quorvane::e2e {
namespace {

// Whether `glyphs` (UTF-8, one character a cell) are shown from (row, col) in
// PC colour `pc`.
::testing::AssertionResult glyphsIn(const VtScreen& s, int row, int col, std::string_view glyphs,
                                    int pc) {
    if (!s.hasText(row, col, glyphs)) {
        return ::testing::AssertionFailure()
               << "\"" << glyphs << "\" is not at row " << row << " col " << col << ":\n"
               << s.dump();
    }
    const auto cells =
        std::count_if(glyphs.begin(), glyphs.end(), [](char c) { return (c & 0xC0) != 0x80; });
    for (int c = col; c < col + cells; ++c) {
        if (s.at(row, c).fg != terminalColour(pc)) {
            return ::testing::AssertionFailure()
                   << "row " << row << " col " << c << " is not in PC colour " << pc << ":\n"
                   << s.dump();
        }
    }
    return ::testing::AssertionSuccess();
}

class HostileFile : public ProgramTest {
  protected:
    // Starts the program and chooses the first test, which reads quest1.
    void chooseFirstTest() {
        start();
        ASSERT_TRUE(waitForMainMenu());
        term().type("a");
    }

    // The failure report with `message`, the key wait, status 1 and the
    // terminal as it was.
    void expectFailureStop(std::string_view message) {
        ASSERT_TRUE(
            term().waitForContains(std::string(message) + " in module QUORVANE at address "));
        ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
        ASSERT_TRUE(pressKeyUntilExit("x", ExitStatus::withCode(1)));
        EXPECT_TRUE(terminalGivenBack());
    }
};

TEST_F(HostileFile, AFifoNamedQuest1IsRefusedWithoutWaitingForAWriter) {
    ASSERT_EQ(mkfifo((dir_.path() / "quest1").c_str(), 0644), 0);
    chooseFirstTest();
    expectFailureStop("Path/File access error");
}

// Holes read as NUL bytes, which are dropped and not counted: the file holds
// nothing and must be turned away without reading 2 GiB of nothing.
TEST_F(HostileFile, ASparseFileOf2GiBIsRejectedQuickly) {
    const auto path = dir_.path() / "quest1";
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 2LL << 30), 0);
    close(fd);
    chooseFirstTest();
    ASSERT_TRUE(term().waitForText(1, 1, std::string(kAlteredFileText), 5s));
    ASSERT_TRUE(term().expectExit(ExitStatus::withCode(1), 5s));
    EXPECT_TRUE(terminalGivenBack());
}

TEST_F(HostileFile, EscapeSequencesInTheLinesAreShownAsGlyphsNeverObeyed) {
    // Clear the screen, go home, red; a window title ended by a bell; an
    // 8-bit CSI, a full reset, backspace. The choice asks for the cursor position.
    writeQuestionFile("quest1", {{{"\x1b[2J\x1b[H\x1b[31mred?", "\x1b]0;owned\x07 bell",
                                   "\x9b"
                                   "5n\x1b"
                                   "c\x08|"},
                                  {"\x1b[6n choice"},
                                  "B"}});
    chooseFirstTest();
    // Three text lines and one choice: the prompt on row 17.
    ASSERT_TRUE(term().waitUntil("the question at its prompt", [](const VtScreen& s) {
        return s.hasText(17, 25, "Type your answer ? ") && s.cursorVisible &&
               s.cursor == Position{17, 44};
    }));
    const VtScreen s = term().screen();
    EXPECT_TRUE(shownIn(s, 1, 1, "There are", 14)) << "nothing cleared the screen";
    // Each line centred by its length in bytes, one cell a byte.
    EXPECT_TRUE(glyphsIn(s, 11, 32, "←[2J←[H←[31mred?", 14)) << "nor turned the text red";
    EXPECT_TRUE(glyphsIn(s, 12, 32, "←]0;owned• bell", 14));
    EXPECT_TRUE(glyphsIn(s, 13, 36, "¢5n←c◘|", 14));
    EXPECT_TRUE(glyphsIn(s, 15, 20, "←[6n choice", 4));

    term().type("b");
    term().press(VtKey::Enter);
    ASSERT_TRUE(term().waitForText(19, 25, "Very good."));
}

// A question that does not fit the screen stops the program with the failure
// report; the terminal is given back as it was found.
struct UnfitCase {
    const char* name;
    Question question;
};
void PrintTo(const UnfitCase& c, std::ostream* os) {
    *os << c.name;
}

class UnfitQuestion : public HostileFile, public ::testing::WithParamInterface<UnfitCase> {};

TEST_P(UnfitQuestion, StopsWithIllegalFunctionCallAndGivesTheTerminalBack) {
    writeQuestionFile("quest1", {GetParam().question});
    chooseFirstTest();
    expectFailureStop("Illegal function call");
}

INSTANTIATE_TEST_SUITE_P(
    Questions, UnfitQuestion,
    ::testing::Values(
        UnfitCase{"TextLineOf79Characters", {{std::string(79, 'x')}, {"A) one"}, "A"}},
        UnfitCase{"SixteenTextLines", {std::vector<std::string>(16, "line"), {}, "A"}},
        UnfitCase{"ChoicesPastRow25", {{"Which?"}, std::vector<std::string>(14, "A) one"), "A"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane::e2e
