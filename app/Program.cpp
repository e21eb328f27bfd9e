#include "app/Program.hpp"

#include <signal.h>

#include <cstdio>
#include <memory>
#include <new>

#include "app/FailureStop.hpp"
#include "quiz/TestFlow.hpp"
#include "sound/TunePlayer.hpp"
#include "system/SystemClock.hpp"
#include "terminal/Terminal.hpp"

namespace quorvane {

namespace {

constexpr int kStatusFailure = 1;
constexpr int kStatusBreak = 130;

class TerminalEnding : public Ending {
  public:
    explicit TerminalEnding(Terminal& terminal) : terminal_(terminal) {}

    void normalEnd() override { terminal_.close(false); }
    void failureStop(const std::string& report) override { finishFailureStop(terminal_, report); }
    void signalStop(int signal) override {
        terminal_.close(false);
        ::signal(signal, SIG_DFL);
        raise(signal);
    }

  private:
    Terminal& terminal_;
};

}  // namespace

int runToExit(RunContext& context, const TestRunner& runTest, Ending& ending) {
    // Every way out cuts off the sound and lets the terminal show the last screen.
    auto leave = [&] {
        context.music.resetMusic();
        context.console.flush();
    };
    std::string report;
    try {
        runProgram(context, runTest);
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

int runMain() {
    std::unique_ptr<Terminal> terminal;
    try {
        terminal = std::make_unique<Terminal>();
    } catch (const NoTerminal& error) {
        std::fprintf(stderr, "quorvane: %s\n", error.what());
        return kStatusFailure;
    }
    Console console(*terminal);
    // A pause shows the screen first, then lets the terminal wait.
    SystemClock clock([&](int ms) {
        console.flush();
        terminal->idle(ms, false);
    });
    const std::unique_ptr<MusicPlayer> player = makeTunePlayer(clock);
    Random random;
    RunContext context{console, *player, clock, random};
    TerminalEnding ending(*terminal);
    return runToExit(context, runTest, ending);
}

}  // namespace quorvane
