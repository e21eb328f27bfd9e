#include "app/Program.hpp"

#include <signal.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "app/FailureStop.hpp"
#include "console/Cp437.hpp"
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

// The name in the screen's code page 437: each character of the locale that
// the PC has, and '?' for any other, a control or a byte that is no character
// in the locale, so that a name shows as the shell shows it and no byte of it
// reaches the terminal as a control.
std::string onScreen(std::string_view name) {
    std::string shown;
    std::mbstate_t state{};
    while (!name.empty()) {
        wchar_t wide = 0;
        const std::size_t length = std::mbrtowc(&wide, name.data(), name.size(), &state);
        // 0 is a NUL, more than the name's size no character (-1, -2): one byte.
        const bool character = length != 0 && length <= name.size();
        const auto pc = character ? cp437FromUnicode(static_cast<char32_t>(wide)) : std::nullopt;
        shown.push_back(static_cast<char>(pc.value_or('?')));
        if (!character) state = {};
        name.remove_prefix(character ? length : 1);
    }
    return shown;
}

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

std::string previewNote(std::string_view fileName, DraftTotal total) {
    constexpr std::string_view kBefore = " Preview of ";
    const std::string_view after =
        total == DraftTotal::own ? ", not one of the shipped tests" : ", one of the shipped tests";
    constexpr std::string_view kCut = "...";
    // A long name keeps its end, where a path's file name stands.
    const std::size_t room = Screen::kColumns - kBefore.size() - after.size();
    std::string name = onScreen(fileName);
    if (name.size() > room)
        name = std::string(kCut) + name.substr(name.size() - room + kCut.size());
    return std::string(kBefore) + name + std::string(after);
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

// The one entry of the quiz and of the preview; `note` makes the line beside
// the screen, once the locale is set.
int runFromStart(const char* program, const ProgramBody& body,
                 const std::function<std::string()>& note) {
    // The terminal's glyphs and keys, and the note's characters, follow the
    // user's locale.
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
        return runOnTerminal(body, note());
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
        "quorvane", [](RunContext& context) { runProgram(context, runTest); },
        [] { return std::string(); });
}

int runDraftMain(std::string_view fileName, DraftTotal total) {
    return runFromStart(
        "quorvane-check", [&](RunContext& context) { previewDraft(context, fileName); },
        [&] { return previewNote(fileName, total); });
}

}  // namespace quorvane
