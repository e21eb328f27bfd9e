#include "app/Program.hpp"

#include <signal.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <new>

#include "app/FailureStop.hpp"
#include "console/Screen.hpp"
#include "quiz/TestFlow.hpp"
#include "sound/TunePlayer.hpp"
#include "system/ProgramEnd.hpp"
#include "system/SystemClock.hpp"
#include "terminal/Terminal.hpp"

namespace quorvane {

namespace {

constexpr int kStatusFailure = 1;
constexpr int kStatusBreak = 130;

class TerminalEnding : public Ending {
  public:
    explicit TerminalEnding(Terminal& terminal) : terminal_(terminal) {}

    void normalEnd() override {
        terminal_.close(Afterwards::shell);
        endOnLateSignal();
    }
    void failureStop(const std::string& report) override {
        finishFailureStop(terminal_, report);
        endOnLateSignal();
    }
    void signalStop(int signal) override {
        terminal_.close(Afterwards::shell);
        endBy(signal);
    }

  private:
    // A signal from outside, or the terminal gone, while the program was
    // already ending (the report's key wait, the check of the alternate
    // screen): the end is still that signal's, as a shell or a supervisor
    // that sent it expects.
    void endOnLateSignal() {
        if (const int signal = terminal_.stopSignal()) endBy(signal);
    }
    static void endBy(int signal) {
        ::signal(signal, SIG_DFL);
        raise(signal);
    }

    Terminal& terminal_;
};

}  // namespace

int runToExit(RunContext& context, const ProgramBody& body, Ending& ending) {
    // Every way out cuts off the sound and lets the terminal show the last screen.
    auto leave = [&] {
        context.music.resetMusic();
        context.console.flush();
    };
    std::string report;
    try {
        body(context);
    } catch (const NormalEnd& end) {
        leave();
        ending.normalEnd();
        return end.status();
    } catch (const BreakStop&) {
        leave();
        ending.failureStop(breakReport());
        return kStatusBreak;
    } catch (const SignalStop& stop) {
        leave();
        ending.signalStop(stop.signal());
        return 128 + stop.signal();
    } catch (const Failure& failure) {
        report = failureReport(failure);
    } catch (const std::bad_alloc&) {
        // The address of these two is this place.
        report = failureReport(Failure(messages::kOutOfStringSpace));
    } catch (...) {
        report = failureReport(Failure(messages::kUnprintable));
    }
    leave();
    ending.failureStop(report);
    return kStatusFailure;
}

void previewDraft(RunContext& context, std::string_view fileName) {
    runDraftTest(context, fileName);
    throw NormalEnd(0);
}

std::string previewNote(std::string_view fileName) {
    constexpr std::string_view kBefore = " Preview of ";
    constexpr std::string_view kAfter = ", not one of the shipped tests";
    constexpr std::string_view kCut = "...";
    // A long name keeps its end, where a path's file name stands.
    constexpr std::size_t kRoom = Screen::kColumns - kBefore.size() - kAfter.size();
    std::string name(fileName);
    if (name.size() > kRoom)
        name = std::string(kCut) + name.substr(name.size() - kRoom + kCut.size());
    return std::string(kBefore) + name + std::string(kAfter);
}

namespace {

// `body` on the real terminal, clock and tune player, `note` beside the screen.
int runOnTerminal(const ProgramBody& body, const std::string& note) {
    auto terminal = std::make_unique<Terminal>();
    terminal->setNote(note);
    SystemClock clock;
    Console console(*terminal, clock);
    const std::unique_ptr<MusicPlayer> player = makeTunePlayer(clock);
    Random random;
    RunContext context{console, *player, clock, random};
    TerminalEnding ending(*terminal);
    return runToExit(context, body, ending);
}

// The one entry of the quiz and of the preview.
int runFromStart(const char* program, const ProgramBody& body, const std::string& note) {
    // The terminal's glyphs and keys follow the user's locale.
    std::setlocale(LC_ALL, "");
    // Only the set-up can fail here (runToExit catches every later way out):
    // there is no screen for a report yet, and the unwinding has given the
    // terminal back, so one line goes to standard error.
    auto setUpFailed = [program](const char* problem) {
        std::fprintf(stderr, "%s: %s\n", program, problem);
        return kStatusFailure;
    };
    // A report or "*Break*" that nothing reads any more (standard output into
    // a pipe whose reader has gone) is dropped by writeAll, and the status
    // stays the report's own, rather than the signal ending the program.
    ::signal(SIGPIPE, SIG_IGN);
    try {
        return runOnTerminal(body, note);
    } catch (const NoTerminal& error) {
        return setUpFailed(error.what());
    } catch (const Failure& failure) {
        return setUpFailed(failure.what());
    } catch (const std::bad_alloc&) {
        return setUpFailed(messages::kOutOfStringSpace);
    } catch (...) {
        return setUpFailed(messages::kUnprintable);
    }
}

}  // namespace

int runMain() {
    return runFromStart(
        "quorvane", [](RunContext& context) { runProgram(context, runTest); }, "");
}

int runDraftMain(std::string_view fileName) {
    return runFromStart(
        "quorvane-check", [&](RunContext& context) { previewDraft(context, fileName); },
        previewNote(fileName));
}

}  // namespace quorvane
