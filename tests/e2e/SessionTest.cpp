// The Unix session around the quiz, each a row of one table on the real
// program: its terminal closed without a SIGHUP, its output into a pipe that
// nobody reads, the suspend key and SIGSTOP under an interactive shell, a storm of stops
// and continues, a description without an alternate screen, GNU screen and
// mosh (whose alternate screens do nothing),
// and Ctrl-C behind a long paste.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "ProgramFixture.hpp"
#include "SoundServer.hpp"

namespace quorvane::e2e {
namespace {

// One text line and two choices: the prompt on row 16, the verdict on row 18.
const std::vector<Question> kOneQuestion = {
    {{"Which of these is a colour?"}, {"A) Seven", "B) Green"}, "B"},
};
constexpr std::string_view kQuestionText = "Which of these is a colour?";

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How often `text` stands on the screen, a row at a time.
int timesShown(const VtScreen& s, std::string_view text) {
    int times = 0;
    for (int row = 1; row <= s.rows(); ++row) {
        const std::string line = s.row(row);
        for (auto at = line.find(text); at != std::string::npos; at = line.find(text, at + 1))
            ++times;
    }
    return times;
}

// The state letter of /proc/PID/stat: R, S, T (stopped), Z...
char processState(pid_t pid) {
    const std::string stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

class SessionFaults : public ProgramTest {
  public:
    ::testing::AssertionResult waitForPrompt() {
        return term().waitUntil("the answer prompt on row 16", [](const VtScreen& s) {
            return s.hasText(16, 25, "Type your answer ? ") && s.cursorVisible &&
                   s.cursor.row == 16;
        });
    }

    // An interactive bash in the terminal, its prompt "$ ", the program as $QUIZ.
    void startInteractiveShell() {
        LaunchOptions options = launchOptions();
        options.program = "/bin/bash";
        options.args = {"--norc", "--noprofile", "-i"};
        options.environment["PS1"] = "$ ";
        options.environment["QUIZ"] = QUORVANE_BINARY;
        startWith(options);
        ASSERT_TRUE(term().waitForContains("$ "));
    }

    // The terminal's modes tell whose they are: the program's have no signal
    // keys (ISIG off), the shell's and the ones found have them.
    bool inProgramsModes() { return (term().modesNow().modes.c_lflag & ISIG) == 0; }

    // The program was started in a session of its own (setsid, as a terminal
    // window's program that detached), so closing the terminal sends it no
    // SIGHUP: only its reads and waits can tell. It ends at once as a hang-up
    // ends it, spending no processor time meanwhile.
    void terminalClosedWithoutSighup() {
        // The terminal's own session holds a process that does nothing; the
        // program, a child of this process in a session of its own, opens
        // the terminal without taking it as its controlling terminal.
        LaunchOptions options = launchOptions();
        options.program = "/bin/sleep";
        options.args = {"600"};
        startWith(options);
        const std::string slave = term().slaveName();
        std::vector<std::string> environment;
        for (const auto& [name, value] : launchOptions().environment)
            environment.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = QUORVANE_BINARY;
        char* argv[] = {program.data(), nullptr};
        const std::string directory = dir_.path().string();
        const pid_t quiz = fork();
        ASSERT_GE(quiz, 0);
        if (quiz == 0) {
            setsid();
            const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
            if (fd < 0 || dup2(fd, 0) < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0 ||
                chdir(directory.c_str()) != 0) {
                _exit(126);
            }
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        ASSERT_TRUE(waitForMainMenu());

        term().hangUp();
        const auto closed = std::chrono::steady_clock::now();
        int status = 0;
        rusage used{};
        pid_t ended = 0;
        while ((ended = wait4(quiz, &status, WNOHANG, &used)) == 0 &&
               std::chrono::steady_clock::now() < closed + 10s) {
            std::this_thread::sleep_for(5ms);
        }
        if (ended != quiz) {
            kill(quiz, SIGKILL);
            FAIL() << "the program went on after its terminal was closed";
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - closed);
        const long cpuMs = (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000 +
                           (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
        RecordProperty("end_after_hangup_ms", static_cast<int>(took.count()));
        RecordProperty("cpu_ms_whole_run", static_cast<int>(cpuMs));
        EXPECT_EQ(ExitStatus::fromWait(status), ExitStatus::bySignal(SIGHUP));
    }

    // Standard output into a pipe whose reader has gone: the report cannot be
    // written, and the status is still the report's own.
    void closedPipe(bool breakOff, int expectedStatus) {
        if (breakOff) writeQuestionFile("quest1", kOneQuestion);
        LaunchOptions options = launchOptions();
        options.program = "/bin/bash";
        options.args = {"-c", "\"$0\" | true; echo \"status ${PIPESTATUS[0]}\"", QUORVANE_BINARY};
        startWith(options);
        ASSERT_TRUE(waitForMainMenu());
        term().type("a");
        if (breakOff) {
            ASSERT_TRUE(waitForPrompt());
            term().ctrl('c');
        }
        // The blank after it, so that 141 (SIGPIPE's) is not taken for 1.
        ASSERT_TRUE(term().waitForContains("status " + std::to_string(expectedStatus) + " "));
    }
    void closedPipeAfterAMissingFile() { closedPipe(false, 1); }
    void closedPipeAfterCtrlC() { closedPipe(true, 130); }

    // The program stopped in the answer line under an interactive shell, by
    // the terminal's own suspend key (Ctrl-Z here), which gives the terminal
    // back, or by SIGSTOP (a debugger's, a parent's job control), which no
    // program can catch: either way the shell puts its own modes on the
    // terminal, and fg brings the question back with what was typed, the
    // program's modes taken again before it reads a key.
    void stoppedUnderAnInteractiveShell(bool byTheKey) {
        writeQuestionFile("quest1", kOneQuestion);
        startInteractiveShell();
        term().type("\"$QUIZ\"\r");
        ASSERT_TRUE(waitForMainMenu());
        term().type("a");
        ASSERT_TRUE(waitForPrompt());
        term().type("gr");
        ASSERT_TRUE(term().waitForText(16, 44, "gr"));
        if (byTheKey) {
            term().ctrl('z');
        } else {
            kill(-term().foregroundGroup(), SIGSTOP);
        }
        ASSERT_TRUE(term().waitUntil("the shell's word that the job stopped",
                                     [byTheKey](const VtScreen& s) {
                                         return s.contains("Stopped") && !(byTheKey && s.altScreen);
                                     }));
        EXPECT_FALSE(inProgramsModes());

        term().type("fg\r");
        ASSERT_TRUE(
            term().waitUntil("the question with the answer typed so far", [](const VtScreen& s) {
                return s.hasText(11, 26, kQuestionText) &&
                       s.hasText(16, 25, "Type your answer ? gr ") &&
                       s.cursor == Position{16, 46} && s.cursorVisible && !s.contains("Stopped");
            }));
        EXPECT_TRUE(inProgramsModes());
        term().type("een\r");
        ASSERT_TRUE(term().waitForText(18, 25, "Sorry. That is incorrect."));
    }
    void suspendKeyUnderAnInteractiveShell() { stoppedUnderAnInteractiveShell(true); }
    void sigstopUnderAnInteractiveShell() { stoppedUnderAnInteractiveShell(false); }

    // The program as a shell script's child, in the script's process group
    // (as `make run` starts it): the suspend key stops the whole group, as
    // the kernel's own does, so that the interactive shell, which waits for
    // the script, takes the terminal back; fg brings the menu back.
    void suspendKeyUnderAShellScript() {
        startInteractiveShell();
        term().type("sh -c '\"$QUIZ\"; echo script ends'\r");
        ASSERT_TRUE(waitForMainMenu());
        term().ctrl('z');
        ASSERT_TRUE(term().waitUntil(
            "the shell's word that the job stopped",
            [](const VtScreen& s) { return s.contains("Stopped") && !s.altScreen; }));
        term().type("fg\r");
        ASSERT_TRUE(waitForMainMenu());
        EXPECT_TRUE(inProgramsModes());
    }

    // The suspend key while the report waits for its key, on the terminal
    // already given back: after fg, one key still ends it, unechoed, though
    // the shell had put its own modes on the terminal meanwhile.
    void suspendKeyWhileTheReportWaits() {
        startInteractiveShell();
        term().type("\"$QUIZ\"\r");
        ASSERT_TRUE(waitForMainMenu());
        term().type("a");
        ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
        term().ctrl('z');
        ASSERT_TRUE(term().waitForContains("Stopped"));
        term().type("fg\r");
        term().waitQuiet(kPastReportSettle);
        term().type("x");
        term().waitQuiet(300ms);
        // Read by the shell only if the key ended the program.
        term().type("echo after$((6*7))\r");
        ASSERT_TRUE(term().waitForContains("after42"));
    }

    // Started straight in the terminal, the program's process group has no
    // shell that could continue it (an orphaned group): the suspend key then
    // means nothing, as the kernel's own would, and is not typed either.
    void suspendKeyWithNothingToContinueIt() {
        writeQuestionFile("quest1", kOneQuestion);
        start();
        ASSERT_TRUE(waitForMainMenu());
        term().ctrl('z');
        term().type("a");
        ASSERT_TRUE(waitForPrompt());
        term().type("g");
        ASSERT_TRUE(term().waitForText(16, 44, "g"));
        term().waitQuiet(100ms);
        const std::size_t before = term().bytesRead();
        term().ctrl('z');
        term().waitQuiet(300ms);
        EXPECT_EQ(term().bytesRead(), before) << "the terminal was given back and taken again";
        term().type("r");
        ASSERT_TRUE(term().waitUntil("the answer typed so far", [](const VtScreen& s) {
            return s.hasText(16, 25, "Type your answer ? gr ") && s.cursor == Position{16, 46};
        }));
        EXPECT_TRUE(inProgramsModes());
    }

    // 50 stops and continues 5 ms apart under bash's job control. Whatever
    // the last one left: stopped with the terminal given back, or running
    // with it taken; and fg brings the menu back either way.
    void stopContinueStorm() {
        startInteractiveShell();
        term().type("\"$QUIZ\"\r");
        ASSERT_TRUE(waitForMainMenu());
        const pid_t group = term().foregroundGroup();
        ASSERT_GT(group, 0);
        for (int i = 0; i < 50; ++i) {
            kill(-group, SIGTSTP);
            std::this_thread::sleep_for(5ms);
            kill(-group, SIGCONT);
            std::this_thread::sleep_for(5ms);
        }
        term().waitQuiet(500ms, 10s);
        const char state = processState(group);
        const VtScreen s = term().screen();
        if (state == 'T') {
            EXPECT_FALSE(inProgramsModes()) << "stopped in the program's modes";
            EXPECT_FALSE(s.altScreen) << "stopped with the alternate screen up:\n" << s.dump();
            term().type("fg\r");
        } else {
            EXPECT_TRUE(inProgramsModes())
                << "running (" << state << ") with the terminal given back";
            EXPECT_TRUE(s.altScreen) << s.dump();
        }
        ASSERT_TRUE(waitForMainMenu());
        term().type("d");
        ASSERT_TRUE(term().waitForText(15, 15, "Hope you enjoyed the program. Bye!"));
    }

    // Inside GNU screen or mosh, or on a terminal whose description has no
    // alternate screen: Ctrl-C in the answer line, then a key. The question
    // and "*Break*" are left standing once, whether an alternate screen did
    // anything or not, in the terminal's own colours with nothing of the
    // quiz's background, and the shell's output follows below them. The
    // command stays a while, so that screen or mosh keeps showing what the
    // program left.
    void breakInside(LaunchOptions options) {
        writeQuestionFile("quest1", kOneQuestion);
        startWith(options);
        // Their terminals have colours of their own: the texts are enough here.
        ASSERT_TRUE(term().waitForText(16, 16, "D) QUIT THE PROGRAM"));
        term().type("a");
        ASSERT_TRUE(waitForPrompt());
        term().ctrl('c');
        ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
        const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
        while (!term().screen().contains("ended ") && std::chrono::steady_clock::now() < deadline) {
            term().type("x");
            term().waitForContains("ended ", 500ms);
        }
        ASSERT_TRUE(term().waitForContains("ended 130 "));
        const VtScreen s = term().screen();
        EXPECT_EQ(timesShown(s, kQuestionText), 1) << s.dump();
        EXPECT_EQ(timesShown(s, "*Break*"), 1) << s.dump();
        const auto breakAt = s.find("*Break*");
        const auto ended = s.find("ended 130 ");
        EXPECT_TRUE(breakAt && ended && ended->row > breakAt->row) << s.dump();
        EXPECT_TRUE(inTheTerminalsOwnColours(s));
    }
    // The program, then its status, then a wait, in the fixture directory.
    std::vector<std::string> quizThenWait() const {
        return {"/bin/sh", "-c",
                "cd '" + dir_.path().string() + "' && \"$0\"; echo \"ended $?\"; sleep 20",
                QUORVANE_BINARY};
    }
    void insideScreen(const std::string& settings) {
        dir_.write("screenrc", "startup_message off\n" + settings);
        const std::filesystem::path sockets = dir_.path() / "screen-sockets";
        std::filesystem::create_directories(sockets);
        std::filesystem::permissions(sockets, std::filesystem::perms::owner_all);
        LaunchOptions options = launchOptions();
        options.environment["SCREENDIR"] = sockets.string();
        options.program = "/usr/bin/screen";
        options.args = {"-c", (dir_.path() / "screenrc").string()};
        for (const std::string& word : quizThenWait()) options.args.push_back(word);
        breakInside(options);
    }
    void linuxDescriptionWithNoAlternateScreen() {
        LaunchOptions options = launchOptions();
        options.environment["TERM"] = "linux";
        const std::vector<std::string> command = quizThenWait();
        options.program = command.front();
        options.args.assign(command.begin() + 1, command.end());
        breakInside(options);
    }
    void screenWithItsDefaults() { insideScreen(""); }
    void screenWithAltscreenOn() { insideScreen("altscreen on\n"); }

    void moshOnTheLoopback() {
        // mosh-server prints where to connect and the session key, then
        // detaches; its client needs only those.
        const std::string command = "cd '" + dir_.path().string() +
                                    "' && LC_ALL=C.UTF-8 mosh-server new -i 127.0.0.1 -- " +
                                    [&] {
                                        std::string words;
                                        for (const std::string& word : quizThenWait())
                                            words += "'" + word + "' ";
                                        return words;
                                    }() +
                                    "2> mosh-server.err";
        FILE* server = popen(command.c_str(), "r");
        ASSERT_NE(server, nullptr);
        std::string port;
        std::string key;
        char line[512];
        while (fgets(line, sizeof line, server) != nullptr) {
            std::istringstream words(line);
            std::string mosh;
            std::string connect;
            if (words >> mosh >> connect && mosh == "MOSH" && connect == "CONNECT") {
                words >> port >> key;
            }
        }
        pclose(server);
        ASSERT_FALSE(key.empty()) << readWholeFile(dir_.path() / "mosh-server.err");
        const std::string err = readWholeFile(dir_.path() / "mosh-server.err");
        const auto pidAt = err.find("pid = ");
        serverPid_ = pidAt == std::string::npos ? -1 : std::stoi(err.substr(pidAt + 6));

        LaunchOptions options = launchOptions();
        options.program = "/usr/bin/mosh-client";
        options.args = {"127.0.0.1", port};
        options.environment["MOSH_KEY"] = key;
        breakInside(options);
    }

    // mosh-server and screen's own server process outlive their clients.
    void TearDown() override {
        if (serverPid_ > 0) kill(serverPid_, SIGTERM);
        const std::filesystem::path sockets = dir_.path() / "screen-sockets";
        std::error_code ignored;
        for (const auto& socket : std::filesystem::directory_iterator(sockets, ignored)) {
            // Each socket is named PID.tty.host after the server's process.
            const pid_t server = std::atoi(socket.path().filename().c_str());
            if (server > 0) kill(server, SIGTERM);
        }
    }

    // A paste of 6000 characters, a line end every other one, and Ctrl-C
    // once the first of its answers is judged: the keys before it are
    // dropped, so the answer whose pauses are under way is the last, and the
    // next answer line breaks off.
    void ctrlCBehindAPaste() {
        writeQuestionFile("quest1", kOneQuestion);
        start();
        ASSERT_TRUE(waitForMainMenu());
        term().type("a");
        ASSERT_TRUE(waitForPrompt());
        std::string paste;
        for (int i = 0; i < 3000; ++i) paste += "x\r";
        term().sendRaw(paste);
        ASSERT_TRUE(term().waitForText(18, 25, "Sorry. That is incorrect."));
        term().ctrl('c');
        // One answer's verdict, tune and pauses last a few seconds; the
        // 2999 answers still waiting would take hours.
        ASSERT_TRUE(term().waitForContains("*Break*", 15s));
        ASSERT_TRUE(pressKeyUntilExit("x", ExitStatus::withCode(130)));
    }

    // A sound server stopped (SIGSTOP) in the middle of a tune: the quiz goes
    // on, and its end does not wait for the device write that never returns.
    void soundServerStoppedDuringATune() {
        std::string whyNot;
        const auto server = SoundServer::start(dir_.path() / "sound", whyNot);
        if (!server) GTEST_SKIP() << "no sound server can run on this machine: " << whyNot;
        writeQuestionFile("quest1", kOneQuestion);
        LaunchOptions options = launchOptions();
        for (const auto& [name, value] : server->clientEnvironment())
            options.environment[name] = value;
        startWith(options);
        ASSERT_TRUE(waitForMainMenu());
        term().type("a");
        ASSERT_TRUE(waitForPrompt());
        term().type("a\r");
        ASSERT_TRUE(term().waitForText(18, 25, "Sorry. That is incorrect."));
        kill(server->pid(), SIGSTOP);
        ASSERT_TRUE(term().waitForText(2, 24, "There are 1 questions remaining"));
        ASSERT_TRUE(waitForPrompt());
        term().ctrl('c');
        ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
        // Past the report's settling pause, one key ends it.
        std::this_thread::sleep_for(kPastReportSettle);
        term().type("x");
        const auto typed = std::chrono::steady_clock::now();
        const auto status = term().waitForExit(10s);
        RecordProperty("end_after_key_ms",
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - typed)
                                            .count()));
        kill(server->pid(), SIGCONT);
        ASSERT_TRUE(status) << "the end waited for the stopped sound server";
        EXPECT_EQ(*status, ExitStatus::withCode(130));
    }

  private:
    pid_t serverPid_ = -1;
};

struct SessionRow {
    const char* name;
    void (SessionFaults::*run)();
};
void PrintTo(const SessionRow& row, std::ostream* os) {
    *os << row.name;
}

class SessionFault : public SessionFaults, public ::testing::WithParamInterface<SessionRow> {};

TEST_P(SessionFault, EndsOrGoesOnAsAUnixProgramShould) {
    (this->*GetParam().run)();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SessionFault,
    ::testing::Values(
        SessionRow{"TerminalClosedWithoutSighup", &SessionFaults::terminalClosedWithoutSighup},
        SessionRow{"ClosedPipeAfterAMissingFile", &SessionFaults::closedPipeAfterAMissingFile},
        SessionRow{"ClosedPipeAfterCtrlC", &SessionFaults::closedPipeAfterCtrlC},
        SessionRow{"SuspendKeyUnderAnInteractiveShell",
                   &SessionFaults::suspendKeyUnderAnInteractiveShell},
        SessionRow{"SigstopUnderAnInteractiveShell",
                   &SessionFaults::sigstopUnderAnInteractiveShell},
        SessionRow{"SuspendKeyUnderAShellScript", &SessionFaults::suspendKeyUnderAShellScript},
        SessionRow{"SuspendKeyWhileTheReportWaits", &SessionFaults::suspendKeyWhileTheReportWaits},
        SessionRow{"SuspendKeyWithNothingToContinueIt",
                   &SessionFaults::suspendKeyWithNothingToContinueIt},
        SessionRow{"StopContinueStorm", &SessionFaults::stopContinueStorm},
        SessionRow{"LinuxDescriptionWithNoAlternateScreen",
                   &SessionFaults::linuxDescriptionWithNoAlternateScreen},
        SessionRow{"ScreenWithItsDefaults", &SessionFaults::screenWithItsDefaults},
        SessionRow{"ScreenWithAltscreenOn", &SessionFaults::screenWithAltscreenOn},
        SessionRow{"MoshOnTheLoopback", &SessionFaults::moshOnTheLoopback},
        SessionRow{"CtrlCBehindAPaste", &SessionFaults::ctrlCBehindAPaste},
        SessionRow{"SoundServerStoppedDuringATune", &SessionFaults::soundServerStoppedDuringATune}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane::e2e
