// The program on the terminal types learners have, each by its own terminfo
// description: with and without colours, the alternate screen, background
// colour erase and padding in its strings. And the types it cannot use.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ProgramFixture.hpp"

namespace quorvane::e2e {
namespace {

struct TermCase {
    const char* term;
    MenuLooks looks;
};
void PrintTo(const TermCase& c, std::ostream* os) {
    *os << c.term;
}

constexpr bool kCivis = true;
constexpr bool kNoCivis = false;

const TermCase kTerms[] = {
    {"xterm-256color", {Palette::Sixteen, kCivis}},
    {"xterm", {Palette::Eight, kCivis}},
    {"xterm-16color", {Palette::Sixteen, kCivis}},
    {"screen", {Palette::Eight, kCivis}},  // no bce
    {"screen-256color", {Palette::Sixteen, kCivis}},
    {"tmux-256color", {Palette::Sixteen, kCivis}},
    {"linux", {Palette::Eight, kCivis}},   // no alternate screen
    {"vt100", {Palette::None, kNoCivis}},  // padding, no colours, no bce, no alternate screen
    {"vt220", {Palette::None, kCivis}},
    {"ansi", {Palette::Eight, kNoCivis}},
    {"rxvt-unicode-256color", {Palette::Sixteen, kCivis}},
    {"st-256color", {Palette::Sixteen, kCivis}},
};

class TerminalType : public ProgramTest, public ::testing::WithParamInterface<TermCase> {
  protected:
    void SetUp() override { useTerm(GetParam().term); }

    ::testing::AssertionResult nothingPadded() {
        const std::string bytes = term().output();
        if (const auto at = bytes.find("$<"); at != std::string::npos) {
            return ::testing::AssertionFailure() << "padding reached the terminal: ..."
                                                 << bytes.substr(at > 20 ? at - 20 : 0, 40);
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_P(TerminalType, ShowsTheMenuAndReportsAtTheCursor) {
    // A missing question file: the report at the cursor, on row 2.
    start();
    ASSERT_TRUE(waitForMainMenu(GetParam().looks));
    term().type("a");
    ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
    VtScreen s = term().screen();
    EXPECT_TRUE(s.hasText(2, 1, missingFileReportLine() + "  ")) << s.dump();
    EXPECT_TRUE(s.hasText(4, 1, "Hit any key to return to system")) << s.dump();
    ASSERT_TRUE(pressKeyUntilExit("x", ExitStatus::withCode(1)));
    EXPECT_TRUE(terminalGivenBack());
    EXPECT_TRUE(nothingPadded());
    s = term().screen();
    EXPECT_TRUE(s.hasText(2, 1, missingFileReportLine() + "  ")) << s.dump();
    EXPECT_TRUE(inTheTerminalsOwnColours(s));

    // Ctrl-C in an answer: *Break* right after the typed text.
    writeQuestionFile("quest1", {{{"Which of these is a colour?"}, {"A) Seven", "B) Green"}, "B"}});
    start();
    ASSERT_TRUE(waitForMainMenu(GetParam().looks));
    term().type("a");
    ASSERT_TRUE(term().waitUntil("the answer prompt", [](const VtScreen& screen) {
        return screen.hasText(16, 25, "Type your answer ? ") && screen.cursor == Position{16, 44};
    }));
    term().type("ab");
    ASSERT_TRUE(term().waitForText(16, 44, "ab"));
    term().ctrl('c');
    ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
    s = term().screen();
    EXPECT_TRUE(s.hasText(16, 25, "Type your answer ? ab*Break*")) << s.dump();
    EXPECT_TRUE(s.hasText(11, 26, "Which of these is a colour?")) << s.dump();
    EXPECT_TRUE(s.hasText(17, 1, "Hit any key to return to system")) << s.dump();
    ASSERT_TRUE(pressKeyUntilExit("x", ExitStatus::withCode(130)));
    EXPECT_TRUE(terminalGivenBack());
    EXPECT_TRUE(nothingPadded());
    // The last screen stays where it was read, in the terminal's own colours,
    // with or without an alternate screen.
    s = term().screen();
    EXPECT_TRUE(s.hasText(16, 25, "Type your answer ? ab*Break*")) << s.dump();
    EXPECT_TRUE(s.hasText(11, 26, "Which of these is a colour?")) << s.dump();
    EXPECT_TRUE(inTheTerminalsOwnColours(s));
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalType, ::testing::ValuesIn(kTerms), [](const auto& info) {
    std::string name = info.param.term;
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
});

// Outside a UTF-8 locale, code page 437 shows as the locale's own characters;
// the C locale has only ASCII, so look-alikes stand in, never a '?'.
class PlainLocale : public ProgramTest {};

TEST_F(PlainLocale, CodePage437ShowsAsAsciiLookAlikes) {
    writeQuestionFile("quest1", {{{"Caf\x82 M\x81ller \xC4\xC4 \xB3 \xDB"}, {}, "A"}});
    useTerm("xterm");
    // For the program only: the driver's own terminal stays UTF-8.
    setEnvironment("LC_ALL", "C");
    start();
    ASSERT_TRUE(waitForMainMenu({Palette::Eight, kCivis}));
    term().type("a");
    ASSERT_TRUE(term().waitForContains("Cafe Muller -- | #"));
}

// In a KOI8-R locale, whose character set has box lines and signs at
// 0x80-0x9F, the bytes of a question file that would show as them (⌡ 2J, the
// 8-bit CSI that clears the screen; ² 52;c;... °, an OSC that writes the
// clipboard) reach the terminal as look-alikes, on the screen and in the
// last screen's text at the end: never a byte that a terminal in an 8-bit
// mode obeys.
TEST_F(PlainLocale, NoEightBitControlReachesTheTerminalInKoi8r) {
    const std::filesystem::path locales = dir_.path() / "locales";
    std::filesystem::create_directories(locales);
    const std::string make =
        "localedef -i ru_RU -f KOI8-R '" + (locales / "ru_RU.KOI8-R").string() + "' 2>/dev/null";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "no KOI8-R locale could be made (localedef, package locales)";
    writeQuestionFile("quest1", {{{"\xF5"
                                   "2J \xFD"
                                   "52;c;cXVpdA== \xF8 \xC4\xC4 \xFF"},
                                  {"A) one", "B) two"},
                                  "A"}});
    useTerm("xterm");
    setEnvironment("LOCPATH", locales.string());
    setEnvironment("LC_ALL", "ru_RU.KOI8-R");
    start();
    ASSERT_TRUE(waitForMainMenu({Palette::Eight, kCivis}));
    term().type("a");
    ASSERT_TRUE(term().waitForContains("2J 252;c;cXVpdA== o --"));
    term().ctrl('c');
    ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
    ASSERT_TRUE(pressKeyUntilExit("x", ExitStatus::withCode(130)));
    const std::string bytes = term().output();
    const auto control = std::ranges::find_if(bytes, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 && byte < 0xA0;
    });
    EXPECT_EQ(control, bytes.end())
        << "byte " << std::hex << static_cast<int>(static_cast<unsigned char>(*control)) << " at "
        << std::dec << (control - bytes.begin());
}

// A terminal type the program cannot draw on: one line on standard error that
// names the problem and what to set, status 1, and not a byte on the terminal.
struct UnusableCase {
    const char* name;
    std::optional<std::string> term;
    const char* problem;
};
void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableTerminalType : public ProgramTest,
                             public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableTerminalType, IsNamedOnStandardErrorAndTheTerminalIsUntouched) {
    useTerm(GetParam().term);
    start(25, 80, "2> err.txt");
    ASSERT_TRUE(term().expectExit(ExitStatus::withCode(1), 10s));
    std::ifstream in(dir_.path() / "err.txt");
    const std::string message{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(message.starts_with("quorvane: ") &&
                message.find("set TERM") != std::string::npos &&
                message.find('\n') == message.size() - 1)
        << "one line that names TERM: " << message;
    EXPECT_NE(message.find(GetParam().problem), std::string::npos) << message;
    EXPECT_EQ(term().output(), "");
    EXPECT_TRUE(term().modesNow() == term().modesBeforeStart());
}

INSTANTIATE_TEST_SUITE_P(Terms, UnusableTerminalType,
                         ::testing::Values(UnusableCase{"Unset", std::nullopt, "not set"},
                                           UnusableCase{"Dumb", "dumb", "cannot move the cursor"},
                                           UnusableCase{"Unknown", "no-such-terminal",
                                                        "not known"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane::e2e
