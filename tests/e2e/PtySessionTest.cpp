// The pseudo-terminal driver and the question file fixtures themselves, against
// the shell: quick, and a failure here points at them rather than at the program.
#include <signal.h>

#include "ProgramFixture.hpp"
#include "quiz/LineReader.hpp"
#include "support/QuestionFiles.hpp"

namespace quorvane::e2e {
namespace {

// Runs short shell scripts in a pseudo-terminal and compares what the driver reports with what
// each script is known to print, set or return. A script and its test take turns: the script draws
// something, the test waits for that text, and only then sends a key, a signal or a new size. That
// order matters, because a wait that succeeds also shows that the script has got past its earlier
// steps. The last test starts no process: it builds a question file in memory, pads it and reads
// it back line by line.
PtySession shell(const std::string& script) {
    LaunchOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", script};
    return PtySession(options);
}

TEST(PtyDriver, ReadsTextColoursCursorAndSendsKeysInTheTerminalsMode) {
    // In raw mode: draws on the alternate screen and hides the cursor, then,
    // waiting for keys so that the screen holds still, echoes in hex the bytes
    // of two keys: one in normal cursor-key mode, one in application mode.
    PtySession term = shell(R"(
    stty raw -echo
    printf '\033[?1049h\033[2J\033[5;22H\033[31mred\033[1;5;93mBY\342\224\200\033[0m\033[?25l'
    k=$(dd bs=1 count=3 2>/dev/null | od -An -tx1)
    printf '\033[?1h\033[7;1H[%s]' "$k"
    k=$(dd bs=1 count=3 2>/dev/null | od -An -tx1)
    printf '\033[8;1H[%s]' "$k"
    k=$(dd bs=1 count=1 2>/dev/null | od -An -tx1)
    printf '\033[9;1H[%s]\033[?1l\033[?25h\033[?1049l' "$k"
    stty sane
    printf 'after\r\n'
    exit 3
  )");

    // "red" fills columns 22-24, "BY" 25-26 and the line glyph, sent as three octal UTF-8 bytes,
    // column 27, which leaves the cursor at 28.
    ASSERT_TRUE(term.waitForText(5, 22, "redBY─"));
    VtScreen s = term.screen();
    EXPECT_TRUE(s.altScreen);
    EXPECT_EQ(s.at(5, 22).fg, 1);
    EXPECT_FALSE(s.at(5, 22).bold);
    // SGR 93 is bright yellow, palette index 8 + 3 = 11; the plain 31 above gives 1.
    EXPECT_EQ(s.at(5, 25).fg, 11);
    EXPECT_TRUE(s.at(5, 25).bold);
    EXPECT_TRUE(s.at(5, 25).blink);
    EXPECT_EQ(s.at(5, 27).text, "─");
    EXPECT_EQ(s.at(5, 28).fg, kDefaultColour);
    EXPECT_EQ(s.cursor, (Position{5, 28}));
    EXPECT_FALSE(s.cursorVisible);
    EXPECT_EQ(s.pen.fg, kDefaultColour) << "SGR 0 resets the pen";
    EXPECT_FALSE(s.pen.blink);
    EXPECT_EQ(s.row(5).size(), 80u + 2u) << "a row is 80 cells; the line glyph takes 3 bytes";

    // Without canonical mode each dd gets its bytes at once, with no Enter needed.
    EXPECT_EQ(term.modesNow().modes.c_lflag & ICANON, 0u);
    term.press(VtKey::Up);
    ASSERT_TRUE(term.waitForText(7, 1, "[ 1b 5b 41]")) << "normal mode sends CSI A";
    // The script switches to application mode before it draws row 7, so once that text is on the
    // screen the driver has seen the switch too.
    EXPECT_EQ(term.encodingOf(VtKey::Up), "\033OA");
    term.press(VtKey::Up);
    ASSERT_TRUE(term.waitForText(8, 1, "[ 1b 4f 41]")) << "application mode sends SS3 A";
    // Raw mode turns signal keys off, so this arrives as a plain byte for the third dd and the
    // script runs on to its exit 3.
    term.ctrl('c');

    ASSERT_TRUE(term.expectExit(ExitStatus::withCode(3), 10s));
    s = term.screen();
    // Leaving the alternate screen restores the cursor saved on entry, hence row 1, column 1.
    EXPECT_TRUE(s.hasText(1, 1, "after")) << s.dump();
    EXPECT_FALSE(s.altScreen);
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(term.encodingOf(VtKey::Up), "\033[A");
    EXPECT_GT(term.bytesRead(), 50u);
}

TEST(PtyDriver, TellsChangedModesAndDeathBySignal) {
    // "ready" is printed after stty, so waiting for it ensures the modes have changed. exec puts
    // sleep in the shell's place, leaving no script to restore them after the signal.
    PtySession term = shell("stty raw -echo; printf ready; exec sleep 60");
    ASSERT_TRUE(term.waitForContains("ready"));
    term.sendSignal(SIGTERM);
    ASSERT_TRUE(term.expectExit(ExitStatus::bySignal(SIGTERM), 10s));

    const PtyModes after = term.modesNow();
    EXPECT_FALSE(after == term.modesBeforeStart());
    const std::string difference = after.differenceFrom(term.modesBeforeStart());
    EXPECT_NE(difference.find("ICANON clear (was set)"), std::string::npos) << difference;
    EXPECT_NE(difference.find("ECHO clear (was set)"), std::string::npos) << difference;
    EXPECT_EQ(term.modesBeforeStart().differenceFrom(term.modesBeforeStart()), "");
}

TEST(PtyDriver, ResizesTheTerminalAndRunsInTheGivenDirectory) {
    TempDir dir;
    dir.write("marker", "here\n");
    LaunchOptions options;
    options.program = "/bin/sh";
    // The read holds the script between the two size reports, so the resize must come before
    // Enter. Enter's echo takes up row 2, which puts the second size on row 3.
    options.args = {"-c", "stty size; read x; stty size; cat marker; printf '%s' \"$TERM\""};
    options.workingDirectory = dir.path();
    options.rows = 24;
    PtySession term(options);
    ASSERT_TRUE(term.waitForText(1, 1, "24 80"));
    term.resize(30, 100);
    term.press(VtKey::Enter);
    ASSERT_TRUE(term.expectExit(ExitStatus::withCode(0), 10s));
    const VtScreen s = term.screen();
    EXPECT_EQ(s.rows(), 30);
    EXPECT_EQ(s.cols(), 100);
    EXPECT_TRUE(s.hasText(3, 1, "30 100")) << s.dump();
    EXPECT_TRUE(s.hasText(4, 1, "here")) << s.dump();
    EXPECT_TRUE(s.hasText(5, 1, "xterm-256color")) << s.dump();
}

TEST(PtyDriver, FailedWaitNamesTheConditionAndShowsTheScreen) {
    PtySession term = shell("printf 'something else'; exec sleep 60");
    ASSERT_TRUE(term.waitForContains("something"));
    // The text never comes and sleep keeps the process alive, so the short limit is what ends this
    // wait.
    const auto result = term.waitForText(2, 1, "never", 100ms);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("\"never\" at row 2 col 1"), std::string::npos);
    EXPECT_NE(std::string(result.message()).find(" 1 |something else "), std::string::npos)
        << result.message();
}

TEST(QuestionFileFixture, PadsBeforeTheFirstQuestionToTheTotal) {
    const std::vector<Question> questions = {
        {{"What is two and two?"}, {"A) three", "B) four"}, "B"},
        {{"Name the colour", ""}, {}, "red"},
    };
    const auto lines = linesOfQuestions(questions);
    ASSERT_EQ(lines, (std::vector<std::string>{"AA", "What is two and two?", "QQ", "A) three",
                                               "B) four", "CC", "B", "AA", "Name the colour", "",
                                               "QQ", "CC", "red", "AA"}));
    const std::string file = testing::crlfLines(lines);
    const long bare = testing::contentTotal(file);
    // Only characters within lines count, not line ends: 68 here, though the 14 CRLF pairs make
    // the file 96 bytes.
    EXPECT_EQ(bare, 2 + 20 + 2 + 8 + 7 + 2 + 1 + 2 + 15 + 0 + 2 + 2 + 3 + 2);

    constexpr auto kWidth = static_cast<long>(testing::kPadWidth);
    // Covers no padding, the smallest, exactly one full line, one character more, which needs a
    // second line, and many lines.
    for (const long extra : {0L, 1L, kWidth, kWidth + 1, 1000L}) {
        SCOPED_TRACE("padding of " + std::to_string(extra));
        const auto padded = readLines(testing::paddedTo(bare + extra, file));
        long total = 0;
        for (const auto& line : padded) total += static_cast<long>(line.size());
        EXPECT_EQ(total, bare + extra);
        const std::size_t added = padded.size() - lines.size();
        EXPECT_EQ(std::vector<std::string>(padded.begin() + static_cast<long>(added), padded.end()),
                  lines);
        for (std::size_t i = 0; i < added; ++i) {
            // An empty padding line would add nothing to the total, so the sum above could not
            // reveal it.
            EXPECT_FALSE(padded[i].empty());
            EXPECT_LE(padded[i].size(), testing::kPadWidth);
            EXPECT_EQ(padded[i].find_first_not_of('.'), std::string::npos) << padded[i];
        }
    }
    // Padding can only add, so a total below the file's own is refused.
    EXPECT_THROW(testing::paddedTo(bare - 1, file), std::invalid_argument);
    EXPECT_EQ(testing::crlfLines({"AA", "", "x"}), "AA\r\n\r\nx\r\n");
}

}  // namespace
}  // namespace quorvane::e2e
