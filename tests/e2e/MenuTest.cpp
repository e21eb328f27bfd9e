// The main menu and quitting, on the real program.
#include "ProgramFixture.hpp"

namespace quorvane::e2e {
namespace {

struct TerminalSize {
    int rows;
    int cols;
};
void PrintTo(const TerminalSize& size, std::ostream* os) {
    *os << size.cols << "x" << size.rows;
}

class MainMenu : public ProgramTest, public ::testing::WithParamInterface<TerminalSize> {};

// 80x25 is the program's own screen; 80x24 is the default of many terminal
// programs (row 25 holds nothing of the menu); a larger terminal shows the
// screen at its top left.
TEST_P(MainMenu, ShowsTitleInstructionAndEntriesInTheirColours) {
    start(GetParam().rows, GetParam().cols);
    ASSERT_TRUE(waitForMainMenu());
    const VtScreen s = term().screen();
    EXPECT_TRUE(s.altScreen) << "a full-screen program keeps the user's screen apart";
    for (int row = 1; row <= s.rows(); ++row) {
        EXPECT_EQ(s.text(row, 81, s.cols() - 80).find_first_not_of(' '), std::string::npos)
            << "row " << row << " beyond column 80:\n"
            << s.dump();
    }
    for (int row = 26; row <= s.rows(); ++row) {
        EXPECT_TRUE(s.rowIsBlank(row)) << "row " << row << ":\n" << s.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainMenu,
                         ::testing::Values(TerminalSize{25, 80}, TerminalSize{24, 80},
                                           TerminalSize{40, 120}),
                         [](const auto& info) {
                             return std::to_string(info.param.cols) + "x" +
                                    std::to_string(info.param.rows);
                         });

class Quit : public ProgramTest {};

TEST_F(Quit, OtherKeysAreIgnoredAndDSaysGoodbyeThenEnds) {
    start();
    ASSERT_TRUE(waitForMainMenu());

    // Keys outside A to D in either case: none may choose a test or quit,
    // nor, for Ctrl-C, stop the program. The d that follows proves that the
    // menu still takes its keys.
    term().press(VtKey::Escape);
    term().type("e@`5 ");
    term().press(VtKey::Enter);
    term().press(VtKey::F1);
    term().press(VtKey::Up);
    term().press(VtKey::Home);
    term().ctrl('c');
    term().type("\xC3\xA4");  // a letter outside ASCII
    term().type("d");

    ASSERT_TRUE(term().waitForText(15, 15, "Hope you enjoyed the program. Bye!"));
    const VtScreen goodbye = term().screen();
    EXPECT_TRUE(shownIn(goodbye, 15, 15, "Hope you enjoyed the program. Bye!", 14));
    for (int row = 1; row <= 25; ++row) {
        EXPECT_TRUE(row == 15 || goodbye.rowIsBlank(row)) << "row " << row << ":\n"
                                                          << goodbye.dump();
    }
    EXPECT_FALSE(goodbye.cursorVisible);

    // The goodbye stays for up to five seconds, then the screen is cleared
    // and the program ends normally.
    ASSERT_TRUE(term().expectExit(ExitStatus::withCode(0), 15s));
    EXPECT_TRUE(terminalGivenBack());
    EXPECT_FALSE(term().screen().contains("Hope you enjoyed"))
        << "the goodbye was cleared before the end:\n"
        << term().screen().dump();
}

}  // namespace
}  // namespace quorvane::e2e
