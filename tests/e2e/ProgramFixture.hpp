// What the end-to-end tests know of this program: how to start it in a
// directory of its own, how its PC colours reach the terminal, how to make a
// question file it accepts, and what "the terminal was given back" means.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/FailureStop.hpp"
#include "support/PtySession.hpp"
#include "support/TempDir.hpp"

namespace quorvane::e2e {

// The pseudo-terminal driver's names, as every end-to-end test uses them.
using pty::Duration;
using pty::ExitStatus;
using pty::kDefaultColour;
using pty::kRgbColour;
using pty::kScreenTimeout;
using pty::LaunchOptions;
using pty::Position;
using pty::PtyModes;
using pty::PtySession;
using pty::VtCell;
using pty::VtKey;
using pty::VtScreen;
using testing::TempDir;
using namespace std::chrono_literals;

// Long enough after "Hit any key" shows for the report's settling pause to be
// over, with room for a machine under load: a key typed then ends the wait.
inline constexpr Duration kPastReportSettle = std::chrono::milliseconds(kReportSettleMs) + 500ms;

// One question of a question file: text lines, choice lines, answer line.
struct Question {
    std::vector<std::string> text;
    std::vector<std::string> choices;
    std::string answer;
};

// The lines of a question file: AA, text, QQ, choices, CC, answer per
// question, and the closing AA line.
std::vector<std::string> linesOfQuestions(const std::vector<Question>& questions);

// The palette index at which the terminal shows PC colour `pc` (0-15, or
// 16-31 for the same colour blinking).
int terminalColour(int pc);

// How a terminal type shows the PC's 16 colours: all of them, 8 with bright
// ones in bold, or no colours at all (bright ones in bold).
enum class Palette { Sixteen, Eight, None };

// What the main menu needs of the terminal to be checked in full.
struct MenuLooks {
    Palette palette = Palette::Sixteen;
    bool cursorHides = true;  // the description can hide the cursor
};

// A question file the program accepts: the questions, padded before the
// first question to the first accepted content total.
std::string acceptableQuestionFile(const std::vector<Question>& questions);

class ProgramTest : public ::testing::Test {
  protected:
    // Starts the program in the fixture directory, in a terminal of the size
    // given; a shell redirection ("> out") applies to the program's streams.
    PtySession& start(int rows = 25, int cols = 80, const std::string& redirection = "");
    // Starts /bin/sh with `script`, in which $0 is the program.
    PtySession& startInShell(const std::string& script);
    // Starts whatever `options` say, in a terminal of its own.
    PtySession& startWith(const LaunchOptions& options);
    LaunchOptions launchOptions() const;
    PtySession& term() { return *session_; }
    // A variable of the next start's environment, or none to leave it unset.
    void setEnvironment(const std::string& name, std::optional<std::string> value) {
        environment_[name] = std::move(value);
    }
    // The terminal type the next start sets (TERM), or none to leave TERM unset.
    void useTerm(std::optional<std::string> term) { setEnvironment("TERM", std::move(term)); }

    void writeFile(std::string_view name, std::string_view bytes) const;
    void writeQuestionFile(std::string_view name, const std::vector<Question>& questions) const;

    // Whether `text` is shown at (row, col) in PC colour `pc`, every cell of it.
    static ::testing::AssertionResult shownIn(const VtScreen& screen, int row, int col,
                                              std::string_view text, int pc,
                                              Palette palette = Palette::Sixteen);
    // The main menu, text and colours, with the cursor hidden at row 1, col 57.
    static ::testing::AssertionResult isMainMenu(const VtScreen& screen, MenuLooks looks = {});
    ::testing::AssertionResult waitForMainMenu(MenuLooks looks = {});

    // Answers the key wait after a failure report: the program drops keys
    // typed during a short settling pause, so the key is pressed again, as a
    // user would, until the program ends.
    ::testing::AssertionResult pressKeyUntilExit(std::string_view key, const ExitStatus& expected);

    // Whether rows `first` to `last` (to the screen's end by default) are
    // plain text in the terminal's own colours, every cell: what the program
    // leaves behind reads well on dark and light terminals alike.
    static ::testing::AssertionResult inTheTerminalsOwnColours(const VtScreen& screen,
                                                               int first = 1, int last = 0);

    // After the program ended: line modes as before the start, the normal
    // screen, the cursor shown, normal colours and normal cursor keys.
    ::testing::AssertionResult terminalGivenBack();

    // The report the program writes when quest1 is missing from the fixture
    // directory, made here by the same code: the address is the same in every
    // build, so the program's must match it exactly.
    std::string missingFileReport() const;
    // Its text as it stands on its row, without the line breaks around it.
    std::string missingFileReportLine() const;

    TempDir dir_{"e2e"};

  private:
    std::unique_ptr<PtySession> session_;
    std::map<std::string, std::optional<std::string>> environment_;
};

}  // namespace quorvane::e2e
