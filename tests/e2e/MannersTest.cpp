// How the program behaves in real terminals where the quiz itself says
// nothing: small terminals and resizing, redirected streams, no terminal at
// all, and signals from outside.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "ProgramFixture.hpp"

namespace quorvane::e2e {
namespace {

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::string_view kEnlarge =
    "Please enlarge the terminal to at least 80 columns and 24 rows.";

// The request for a larger terminal, whole, in lines that fit its width from
// the top, and nothing else.
::testing::AssertionResult asksToEnlarge(const VtScreen& s) {
    std::string text;
    int row = 1;
    for (; row <= s.rows() && !s.rowIsBlank(row); ++row) {
        std::string line = s.row(row);
        line.erase(line.find_last_not_of(' ') + 1);
        text += (text.empty() ? "" : " ") + line;
    }
    for (; row <= s.rows(); ++row) {
        if (!s.rowIsBlank(row)) text += " and more";
    }
    if (text != kEnlarge) {
        return ::testing::AssertionFailure() << "expected only \"" << kEnlarge << "\":\n"
                                             << s.dump();
    }
    return ::testing::AssertionSuccess();
}

class Manners : public ProgramTest {};

TEST_F(Manners, SmallTerminalAsksToEnlargeAndCarriesOnWhenLargeEnough) {
    auto enlargeRequest = [](const VtScreen& s) { return static_cast<bool>(asksToEnlarge(s)); };
    start(20, 60);
    ASSERT_TRUE(term().waitUntil("a request to enlarge", enlargeRequest));

    term().resize(25, 80);
    ASSERT_TRUE(waitForMainMenu());

    // One column short is too small again; the request fits 20 columns too.
    // A key typed meanwhile waits: the menu is drawn again before it acts.
    term().resize(25, 79);
    ASSERT_TRUE(term().waitUntil("a request to enlarge", enlargeRequest));
    term().type("d");
    term().resize(10, 20);
    ASSERT_TRUE(term().waitUntil("a request to enlarge in 20 columns", [&](const VtScreen& s) {
        return s.cols() == 20 && enlargeRequest(s);
    }));
    const std::size_t beforeLarge = term().output().size();

    // A large one shows the screen at its top left, and then the key acts.
    term().resize(30, 100);
    ASSERT_TRUE(term().waitForText(15, 15, "Hope you enjoyed the program. Bye!"));
    const std::string after = term().output().substr(beforeLarge);
    const auto menu = after.find("THE QUORVANE PROGRAM BY VELDRANE");
    EXPECT_NE(menu, std::string::npos) << "the menu was not drawn again before the key acted";
    EXPECT_LT(menu, after.find("Hope you enjoyed"));
}

TEST_F(Manners, ResizeRedrawsTheQuestionAndTheTypedAnswer) {
    writeQuestionFile("quest1", {{{"Which of these is a colour?"}, {"A) Seven", "B) Green"}, "B"}});
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");
    ASSERT_TRUE(term().waitForText(16, 25, "Type your answer ? "));
    term().type("gr");
    ASSERT_TRUE(term().waitForText(16, 44, "gr"));

    // Too small wipes the question off the screen; large enough again must
    // bring it all back, the answer typed so far included.
    term().resize(20, 60);
    ASSERT_TRUE(term().waitUntil("a request to enlarge", [](const VtScreen& s) {
        return static_cast<bool>(asksToEnlarge(s));
    }));
    term().resize(25, 80);
    term().type("e");
    ASSERT_TRUE(term().waitUntil("the question redrawn with the answer typed so far",
                                 [](const VtScreen& s) {
                                     return s.hasText(1, 1, "There are 1 questions in this test") &&
                                            s.hasText(11, 26, "Which of these is a colour?") &&
                                            s.hasText(16, 25, "Type your answer ? gre") &&
                                            s.cursor == Position{16, 47} && s.cursorVisible;
                                 }));
}

// Redirected streams: the screen and keys use the controlling terminal, the
// failure report goes to standard output, and there is no key wait.
TEST_F(Manners, WithStandardOutputRedirectedTheReportGoesThereWithoutAKeyWait) {
    start(25, 80, "> report.txt");
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");  // no question file here
    ASSERT_TRUE(term().expectExit(ExitStatus::withCode(1), 10s));
    EXPECT_TRUE(terminalGivenBack());
    const std::string report = readWholeFile(dir_.path() / "report.txt");
    EXPECT_EQ(report, missingFileReport());
    EXPECT_FALSE(term().screen().contains("Hit any key")) << term().screen().dump();
}

TEST_F(Manners, WithStandardOutputRedirectedABreakWritesOnlyItsReport) {
    writeQuestionFile("quest1", {{{"Which of these is a colour?"}, {"A) Seven", "B) Green"}, "B"}});
    start(25, 80, "> report.txt");
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");
    ASSERT_TRUE(term().waitForText(16, 25, "Type your answer ? "));
    term().type("ab");
    ASSERT_TRUE(term().waitForText(16, 44, "ab"));
    term().ctrl('c');
    ASSERT_TRUE(term().expectExit(ExitStatus::withCode(130), 10s));
    EXPECT_TRUE(terminalGivenBack());
    EXPECT_EQ(readWholeFile(dir_.path() / "report.txt"), "*Break*");
}

TEST_F(Manners, WithStandardInputRedirectedKeysComeFromTheTerminal) {
    start(25, 80, "< /dev/null");
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");
    ASSERT_TRUE(term().expectExit(ExitStatus::withCode(1), 10s));
    EXPECT_TRUE(terminalGivenBack());
    const VtScreen s = term().screen();
    const auto report = s.find("File not found in module QUORVANE at address ");
    ASSERT_TRUE(report) << s.dump();
    EXPECT_FALSE(s.contains("Hit any key")) << s.dump();
    // The report ends its own line: the shell's prompt follows it on the next
    // row, with no blank row between.
    EXPECT_EQ(s.cursor, (Position{report->row + 1, 1})) << s.dump();
}

TEST_F(Manners, WithoutAnyTerminalOneLineGoesToStandardErrorAndTheStatusIs1) {
    const LaunchOptions options = launchOptions();
    const std::string dir = dir_.path().string();
    const std::string out = (dir_.path() / "out.txt").string();
    const std::string err = (dir_.path() / "err.txt").string();
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : options.environment) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = options.program;
    char* argv[] = {program.data(), nullptr};

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A new session has no controlling terminal, so /dev/tty fails too.
        setsid();
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
            chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program waited for a terminal it does not have";
    }
    EXPECT_EQ(ExitStatus::fromWait(status), ExitStatus::withCode(1));
    const std::string message = readWholeFile(err);
    EXPECT_TRUE(message.size() > 1 && message.find('\n') == message.size() - 1)
        << "one line on stderr: " << message;
    EXPECT_EQ(readWholeFile(out), "") << "no escape codes in the redirected output";
}

// Suspending needs a job-control shell: a program whose process group has no
// parent in its session (as under a bare pseudo-terminal) is never stopped.
TEST_F(Manners, SuspendGivesTheTerminalBackAndResumeRedraws) {
    startInShell("set -m; \"$0\"; echo \"suspended $?\"; read x; fg");
    ASSERT_TRUE(waitForMainMenu());
    term().sendSignalToForeground(SIGTSTP);  // what the suspend key does
    ASSERT_TRUE(term().waitForText(1, 1, "suspended 148"));
    EXPECT_TRUE(terminalGivenBack());

    term().press(VtKey::Enter);  // the shell brings the program back with SIGCONT
    ASSERT_TRUE(waitForMainMenu());
    term().type("d");
    ASSERT_TRUE(term().waitForText(15, 15, "Hope you enjoyed the program. Bye!"));
    ASSERT_TRUE(term().expectExit(ExitStatus::withCode(0), 15s));
    EXPECT_TRUE(terminalGivenBack());
}

// A signal from outside ends the program with the terminal given back. For
// the stop signals the last screen stays readable; a crash signal only resets
// the terminal (from a signal handler) before the signal ends the process.
struct SignalCase {
    int signal;
    bool lastScreenKept;
};
void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << sigabbrev_np(c.signal);
}

class SignalFromOutside : public ProgramTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalFromOutside, GivesTheTerminalBackAndLetsTheSignalEndTheProgram) {
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().sendSignal(GetParam().signal);
    ASSERT_TRUE(term().expectExit(ExitStatus::bySignal(GetParam().signal), 10s));
    EXPECT_TRUE(terminalGivenBack());
    if (GetParam().lastScreenKept) {
        const VtScreen s = term().screen();
        EXPECT_TRUE(s.hasText(5, 22, "THE QUORVANE PROGRAM BY VELDRANE")) << s.dump();
        EXPECT_TRUE(s.hasText(16, 16, "D) QUIT THE PROGRAM")) << s.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalFromOutside,
                         ::testing::Values(SignalCase{SIGTERM, true}, SignalCase{SIGHUP, true},
                                           SignalCase{SIGINT, true}, SignalCase{SIGUSR1, true},
                                           SignalCase{SIGSEGV, false}, SignalCase{SIGABRT, false},
                                           SignalCase{SIGXCPU, false}),
                         [](const auto& info) {
                             return std::string(sigabbrev_np(info.param.signal));
                         });

}  // namespace
}  // namespace quorvane::e2e
