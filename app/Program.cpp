#include "app/Program.hpp"

#include <signal.h>

#include <cstdio>
#include <memory>

#include "app/MainMenu.hpp"
#include "platform/FailureStop.hpp"
#include "platform/SystemClock.hpp"
#include "platform/Terminal.hpp"
#include "platform/TunePlayer.hpp"
#include "quiz/TestFlow.hpp"

namespace quorvane {

namespace {

constexpr int kStatusFailure = 1;
constexpr int kStatusBreak = 130;

}  // namespace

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
    MusicPlayer& music = *player;
    Random random;
    RunContext context{console, music, clock, random};

    // Every way out cuts off the sound and lets the terminal show the last screen.
    auto leave = [&] {
        music.resetMusic();
        console.flush();
    };
    try {
        runProgram(context, runTest);
    } catch (const NormalEnd& end) {
        leave();
        terminal->close(false);
        return end.status();
    } catch (const Failure& failure) {
        leave();
        finishFailureStop(*terminal, failureReport(failure));
        return kStatusFailure;
    } catch (const BreakStop&) {
        leave();
        finishFailureStop(*terminal, breakReport());
        return kStatusBreak;
    } catch (const SignalStop& stop) {
        leave();
        terminal->close(false);
        signal(stop.signal(), SIG_DFL);
        raise(stop.signal());
        return 128 + stop.signal();
    }
    return 0;
}

}  // namespace quorvane
