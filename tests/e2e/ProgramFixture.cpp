/*
 * Launches the real program on a pseudo-terminal for each test and judges the screen and terminal
 * state it leaves. The start methods build on launchOptions(), which points the program at the
 * fixture's temporary directory, and put the running session in session_; the checks that use
 * term() need one of them called first. The screen checks build on one another: waitForMainMenu
 * polls isMainMenu, which uses shownIn to compare text, colour and blinking cell by cell. The
 * helpers for question files and the failure report draw on the program's own headers for accepted
 * totals and report wording.
 */
#include "ProgramFixture.hpp"

#include <algorithm>
#include <array>
#include <sstream>

#include "app/FailureStop.hpp"
#include "quiz/QuestionFile.hpp"
#include "support/QuestionFiles.hpp"
#include "system/InputFile.hpp"

namespace quorvane::e2e {

namespace {

// The row of the main menu: letter, text.
struct MenuRow {
    const char* letter;
    const char* text;
};
// The order matters: isMainMenu expects entry i on row 13 + i, so A stands on row 13 and D on row
// 16.
constexpr std::array<MenuRow, 4> kMenuRows = {{
    {"A", "The Legacy of Quorvane Part I"},
    {"B", "The Legacy of Quorvane Part II"},
    {"C", "Advanced Level Quorvane Test"},
    {"D", "QUIT THE PROGRAM"},
}};

std::string describeCell(const VtCell& cell) {
    std::ostringstream out;
    out << "'" << cell.text << "' colour " << cell.fg << (cell.blink ? " blinking" : "")
        << (cell.bold ? " bold" : "");
    return out.str();
}

}  // namespace

// Bit 8 (bright) is carried over and only the low three bits are mapped: 12 is 8 + 4, so it gives
// kAnsi[4] + 8 = 9. A blinking colour of 16 or more loses its blink bit here, so 20 gives 1;
// shownIn checks blinking on its own.
int terminalColour(int pc) {
    // PC colours count blue as 1 and red as 4, ANSI colours the reverse.
    constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[static_cast<std::size_t>(pc & 7)] + (pc & 8);
}

// Each question becomes AA, its text, QQ, its choices, CC and the answer. The AA after the loop
// closes the last question, so an empty list still yields a single AA line.
std::vector<std::string> linesOfQuestions(const std::vector<Question>& questions) {
    std::vector<std::string> lines;
    for (const auto& q : questions) {
        lines.emplace_back("AA");
        lines.insert(lines.end(), q.text.begin(), q.text.end());
        lines.emplace_back("QQ");
        lines.insert(lines.end(), q.choices.begin(), q.choices.end());
        lines.emplace_back("CC");
        lines.push_back(q.answer);
    }
    lines.emplace_back("AA");
    return lines;
}

std::string acceptableQuestionFile(const std::vector<Question>& questions) {
    return testing::paddedTo(quorvane::acceptedTotals[0],
                             testing::crlfLines(linesOfQuestions(questions)));
}

// Opens the missing file through the program's own InputFile and formats the Failure it throws, so
// the expected text follows the program's wording. Call it only while quest1 is absent from the
// directory; otherwise the test is marked failed and the result is empty.
std::string ProgramTest::missingFileReport() const {
    try {
        InputFile file((dir_.path() / "quest1").string());
    } catch (const Failure& failure) {
        return failureReport(failure);
    }
    ADD_FAILURE() << "quest1 is in the fixture directory";
    return {};
}

std::string ProgramTest::missingFileReportLine() const {
    const std::string report = missingFileReport();
    // Drops two characters from each end: a report of 10 characters keeps those at index 2 to 7.
    // Under 4 characters the unsigned size() - 4 would wrap round, so such a report is returned
    // whole.
    return report.size() < 4 ? report : report.substr(2, report.size() - 4);
}

LaunchOptions ProgramTest::launchOptions() const {
    LaunchOptions options;
    options.program = QUORVANE_BINARY;
    options.workingDirectory = dir_.path();
    // A home whose sound goes to ALSA's null device: the tunes keep their
    // timing and a machine with a sound card stays quiet.
    dir_.write("home/.asoundrc", "pcm.!default { type null }\n");
    options.environment["HOME"] = (dir_.path() / "home").string();
    // The sound server's client library, which ALSA's configuration loads to
    // see whether a server runs, makes its runtime directory there rather
    // than one more /tmp/pulse-* for every test.
    const std::filesystem::path runtime = dir_.path() / "runtime";
    std::filesystem::create_directories(runtime);
    // The XDG rules want a runtime directory that its owner alone can enter. Setting the mode
    // explicitly makes it 0700 whatever the umask left.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    options.environment["XDG_RUNTIME_DIR"] = runtime.string();
    // Applied last, so a test's own settings win even over HOME and XDG_RUNTIME_DIR above. An
    // entry without a value removes the variable.
    for (const auto& [name, value] : environment_) {
        if (value) {
            options.environment[name] = *value;
        } else {
            options.environment.erase(name);
        }
    }
    return options;
}

PtySession& ProgramTest::start(int rows, int cols, const std::string& redirection) {
    LaunchOptions options = launchOptions();
    options.rows = rows;
    options.cols = cols;
    if (!redirection.empty()) {
        // The argument after the script becomes $0, so the program's path needs no quoting of its
        // own. With exec the program replaces the shell, and its exit status and signals reach the
        // session directly. The path must be copied into args before the next line overwrites it.
        options.args = {"-c", "exec \"$0\" " + redirection, options.program};
        options.program = "/bin/sh";
    }
    // The new session is built before the assignment destroys any earlier one. The returned
    // reference holds only until the next start.
    session_ = std::make_unique<PtySession>(options);
    return *session_;
}

// The script itself must run "$0". Without an exec in it the shell stays the parent, which job
// control needs, and the exit status seen is then the shell's.
PtySession& ProgramTest::startInShell(const std::string& script) {
    LaunchOptions options = launchOptions();
    options.args = {"-c", script, options.program};
    options.program = "/bin/sh";
    session_ = std::make_unique<PtySession>(options);
    return *session_;
}

// Takes the options as they are; a caller who wants the quiet sound setup and the fixture's
// directory starts from launchOptions().
PtySession& ProgramTest::startWith(const LaunchOptions& options) {
    session_ = std::make_unique<PtySession>(options);
    return *session_;
}

void ProgramTest::writeFile(std::string_view name, std::string_view bytes) const {
    dir_.write(std::string(name), bytes);
}

void ProgramTest::writeQuestionFile(std::string_view name,
                                    const std::vector<Question>& questions) const {
    writeFile(name, acceptableQuestionFile(questions));
}

::testing::AssertionResult ProgramTest::shownIn(const VtScreen& screen, int row, int col,
                                                std::string_view text, int pc, Palette palette) {
    if (!screen.hasText(row, col, text)) {
        return ::testing::AssertionFailure() << "\"" << text << "\" is not at row " << row
                                             << " col " << col << "; the screen is:\n"
                                             << screen.dump();
    }
    // Fewer colours than 16: bright ones in bold.
    const bool bold = palette != Palette::Sixteen && (pc & 8) != 0;
    // For colour 12 the expectation is 9 with sixteen colours, 1 in bold with eight, and the
    // default colour in bold with none.
    const int colour = palette == Palette::None    ? kDefaultColour
                       : palette == Palette::Eight ? terminalColour(pc & 7)
                                                   : terminalColour(pc);
    const bool blink = pc >= 16;
    // One byte counts as one column, so the text has to be plain ASCII.
    for (int c = col; c < col + static_cast<int>(text.size()); ++c) {
        const VtCell& cell = screen.at(row, c);
        if (cell.fg != colour || cell.blink != blink ||
            (palette != Palette::Sixteen && cell.bold != bold)) {
            return ::testing::AssertionFailure()
                   << "\"" << text << "\" at row " << row << " col " << col
                   << " should be in PC colour " << pc << " (terminal colour " << colour
                   << (blink ? ", blinking" : "") << (bold ? ", bold" : "") << ") but col " << c
                   << " is " << describeCell(cell) << "; the screen is:\n"
                   << screen.dump();
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramTest::inTheTerminalsOwnColours(const VtScreen& s, int first,
                                                                 int last) {
    // A last row of 0 or less means down to the bottom of the screen.
    for (int row = first; row <= (last > 0 ? last : s.rows()); ++row) {
        for (int col = 1; col <= s.cols(); ++col) {
            const VtCell& cell = s.at(row, col);
            if (cell.fg != kDefaultColour || cell.bg != kDefaultColour || cell.bold || cell.blink ||
                cell.reverse) {
                return ::testing::AssertionFailure()
                       << "row " << row << " col " << col << " is " << describeCell(cell) << " on "
                       << cell.bg << ", not in the terminal's own colours:\n"
                       << s.dump();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramTest::isMainMenu(const VtScreen& s, MenuLooks looks) {
    struct Piece {
        int row;
        int col;
        std::string text;
        int pc;
    };
    // The instruction is cut in three because LETTER has its own colour. The columns join up: 16 +
    // 9 characters is 25, and 25 + 7 is 32.
    std::vector<Piece> pieces = {
        {5, 22, "THE QUORVANE PROGRAM BY VELDRANE", 4},
        {10, 16, "TYPE THE ", 15},
        {10, 25, "LETTER ", 12},
        {10, 32, "OF THE TEST THAT YOU WANT", 15},
    };
    for (int i = 0; i < 4; ++i) {
        const MenuRow& entry = kMenuRows[static_cast<std::size_t>(i)];
        pieces.push_back({13 + i, 16, entry.letter, 12});
        pieces.push_back({13 + i, 17, std::string(") ") + entry.text, 14});
    }
    for (const auto& piece : pieces) {
        if (auto shown = shownIn(s, piece.row, piece.col, piece.text, piece.pc, looks.palette);
            !shown) {
            return shown;
        }
    }
    // Nothing else on the screen (a terminal of 24 rows has no row 25).
    for (int row = 1; row <= std::min(25, s.rows()); ++row) {
        const bool written = row == 5 || row == 10 || (row >= 13 && row <= 16);
        if (!written && !s.rowIsBlank(row)) {
            return ::testing::AssertionFailure()
                   << "row " << row << " of the menu should be blank:\n"
                   << s.dump();
        }
    }
    // The position is compared even when the cursor is hidden; visibility counts only where looks
    // says that the terminal can hide it.
    if (!(s.cursor == Position{1, 57}) || (looks.cursorHides && s.cursorVisible)) {
        return ::testing::AssertionFailure()
               << "the menu keeps the cursor hidden at row 1 col 57:\n"
               << s.dump();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramTest::waitForMainMenu(MenuLooks looks) {
    ::testing::AssertionResult why = ::testing::AssertionSuccess();
    const auto found = term().waitUntil("the main menu", [&](const VtScreen& s) {
        // Overwritten for every screen tried, so after a timeout it explains what was wrong with
        // the last one.
        why = isMainMenu(s, looks);
        return static_cast<bool>(why);
    });
    if (!found) {
        return ::testing::AssertionFailure() << why.message();
    }
    return found;
}

::testing::AssertionResult ProgramTest::pressKeyUntilExit(std::string_view key,
                                                          const ExitStatus& expected) {
    // Types the key again about every half second until the program ends or kScreenTimeout has
    // passed, so a single press that goes unheeded does not fail the test. The key may therefore
    // arrive several times.
    const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        term().type(key);
        if (term().waitForExit(500ms)) {
            // The program has already ended, so no waiting time is needed to compare its status.
            return term().expectExit(expected, 0ms);
        }
    }
    return term().expectExit(expected, 0ms);
}

::testing::AssertionResult ProgramTest::terminalGivenBack() {
    // Compares with the line modes recorded before the start, then looks at the screen, the pen
    // and the cursor keys. The first difference is the one reported. It does not need the program
    // to have ended, so it also serves while the program is suspended.
    const PtyModes now = term().modesNow();
    if (!(now == term().modesBeforeStart())) {
        return ::testing::AssertionFailure() << "the line modes were not given back: "
                                             << now.differenceFrom(term().modesBeforeStart());
    }
    const VtScreen s = term().screen();
    if (s.altScreen || !s.cursorVisible) {
        return ::testing::AssertionFailure()
               << "the program left the terminal on the alternate screen or with the cursor "
                  "hidden:\n"
               << s.dump();
    }
    if (s.pen.fg != kDefaultColour || s.pen.bg != kDefaultColour || s.pen.blink || s.pen.bold ||
        s.pen.reverse) {
        return ::testing::AssertionFailure()
               << "the program left its colours set: foreground " << s.pen.fg << ", background "
               << s.pen.bg << (s.pen.blink ? ", blinking" : "") << (s.pen.bold ? ", bold" : "");
    }
    // In normal mode Up sends ESC [ A, in application mode ESC O A. The message drops the ESC
    // byte, which would not print, and shows the rest.
    if (const std::string up = term().encodingOf(VtKey::Up); up != "\033[A") {
        return ::testing::AssertionFailure()
               << "the cursor keys are still in application mode (Up sends ESC " << up.substr(1)
               << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace quorvane::e2e
