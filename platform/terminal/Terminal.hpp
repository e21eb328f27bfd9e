#pragma once

#include <optional>
#include <string>
#include <utility>

#include "console/Display.hpp"
#include "terminal/FrameWriter.hpp"
#include "terminal/LastScreen.hpp"
#include "terminal/TerminalDescription.hpp"
#include "terminal/TerminalDevice.hpp"
#include "terminal/TerminalInput.hpp"
#include "terminal/TerminalModes.hpp"
#include "terminal/TerminalSignals.hpp"

namespace quorvane {

// The user's terminal, owned by this program alone through its terminfo
// description, as a Display: the screen's life cycle (taking the terminal,
// giving it back, a resize and the notice of a terminal too small, suspending)
// and the showing of each Screen; its keys come through TerminalInput. The
// terminal is given back on every way out, also while suspended.
class Terminal : public Display {
  public:
    // Opens the terminal on standard input and output when both are terminals,
    // else on /dev/tty; throws NoTerminal, with the terminal untouched, when
    // there is none or its description cannot show the quiz.
    Terminal();
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void show(const Screen& screen, Cursor cursor) override;
    // A line shown beside every screen from the next one on, where it hides
    // nothing the program draws (TerminalNote); empty for none.
    void setNote(std::string note) { note_ = std::move(note); }
    std::optional<Key> nextKey() override;
    void idle(int ms, IdleEnd end) override;
    void discardKeys() override;
    void beep() override;

    // Gives the terminal back as it was found, with the last screen left
    // readable on the normal screen and the cursor where what follows belongs
    // (LastScreen). Safe to call more than once.
    void close(Afterwards next);

    // Whether standard input and output are both the terminal itself.
    bool onStandardStreams() const { return device_.onStandardStreams(); }
    // Waits for one key on the restored terminal, without echo, after dropping
    // every key typed so far; a stop signal ends the wait too.
    void waitForKeyAfterClose(int settleMs);
    // The stop signal that arrived (or SIGHUP for the terminal gone), 0 for
    // none: one that came while the program was already ending still ends it
    // as that signal.
    int stopSignal() const { return signals_.stopSignal(); }

  private:
    void send(std::string_view bytes);
    // Where the terminal is taken from: the shell (at the start, after a
    // suspend), or the program's own alternate screen, after a continue that
    // nothing gave back before.
    enum class From { shell, alternateScreen };
    void takeOver(From from);
    bool returnToNormalScreen();
    // How far the give-back strings go: through keypad mode, or through the
    // alternate screen too.
    enum class Through { keypad, normalScreen };
    std::string giveBackStrings(Through through) const;
    // Whether the program gives the terminal back for good or while stopped.
    enum class Leaving { forGood, whileStopped };
    void giveBackScreen(Afterwards next, Leaving leaving);
    void drawAll();
    void drawNotice();
    void readSize();
    void readKeys();
    // Keys typed while the terminal is too small wait, unused, until it is
    // large enough again: the learner cannot see what they would act on.
    bool keyReady() const { return input_.hasKey() && !tooSmall_; }
    void actOnSignals();
    void suspend();

    TerminalDevice device_;
    TerminalDescription description_;
    TerminalModes modes_;
    TerminalSignals signals_;
    FrameWriter writer_;
    TerminalInput input_;
    // What the terminal's alternate screen is known to do: the description
    // has none; not yet checked (until the first time it is left); leaving it
    // brings the normal screen back; it does nothing (then the program goes
    // on as without one).
    enum class AlternateScreen { none, unchecked, works, doesNothing };
    AlternateScreen alternateScreen_ = AlternateScreen::none;
    bool open_ = false;
    bool drawn_ = false;  // a screen of the program's has been shown
    int rows_ = Screen::kRows;
    int columns_ = Screen::kColumns;
    bool tooSmall_ = false;
    std::string note_;
    std::string shownNote_;  // the note on the terminal's picture
    // The screen last asked for (shown again whenever the terminal's picture
    // is lost, and the one left on the terminal at the end) and what the
    // terminal is known to show of it, from which each frame is worked out.
    TerminalPicture picture_;
};

}  // namespace quorvane
