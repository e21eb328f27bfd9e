#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/Display.hpp"
#include "console/Key.hpp"
#include "console/PcColor.hpp"
#include "console/Screen.hpp"
#include "system/Clock.hpp"

namespace quorvane {

// Whether printText ends the line after the text (the cursor to column 1 of
// the next row, scrolling on row 24) or leaves the cursor after it.
enum class LineEnd { no, yes };

// The program's screen and keyboard: the PC text console's operations over a
// Screen value, shown on a Display. A position or colour out of range throws
// Failure("Illegal function call"); Ctrl-C in readLine throws BreakStop. It is
// also the one place where the running program waits: for a key, for a pause
// read on the Clock, for a tune to let it go on; each wait shows the screen
// first and leaves the time to the display, which keeps the keys typed
// meanwhile and keeps the terminal looked after (a resize drawn again). (The
// failure report's key, after the terminal is given back, is the terminal's.)
class Console {
  public:
    Console(Display& display, Clock& clock);

    void clearScreen();
    // 40 or 80 columns, or absent to keep the width; a change clears the screen.
    void setTextMode(std::optional<int> columns);
    void hideKeyLine() { keyLineShown_ = false; }
    // Each colour may be absent to keep it; later output only.
    void setColor(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                  std::optional<int> border = std::nullopt);
    void moveCursor(int row, int column);
    void printText(std::string_view text, LineEnd lineEnd);
    void printNumber(double value);
    // Never waits: the next key typed, if any.
    std::optional<Key> pollKey();
    // Writes the prompt and "? ", reads an edited line, goes to column 1 of the
    // next row and returns the line's value.
    std::string readLine(std::string_view prompt);

    // How long one wait of the display for a key lasts before the Console
    // looks again. A wait ends at once when a key comes (and the terminal's
    // waits when it needs attention), so this only says how seldom a program
    // that waits wakes.
    static constexpr int kKeyWaitMs = 1000;
    // Waits for the next key typed and takes it; the cursor stays hidden.
    Key waitForKey();
    // PauseSeconds: reads the clock once as the start, then up to 10000 more
    // times about 1 ms apart; returns as soon as a reading is `seconds` past
    // the start, and after the 10000th reading in any case (so a pause over
    // midnight still ends).
    void pauseSeconds(double seconds);
    // Waits as long as `msLeft` says, asking it again after each wait, until it
    // says 0: the wait for a tune to let the program go on.
    void waitWhile(const std::function<int()>& msLeft);
    // Shows what has changed without waiting.
    void flush();

    const Screen& screen() const { return screen_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    int border() const { return border_; }
    bool keyLineShown() const { return keyLineShown_; }

  private:
    Key nextKeyShowing(Cursor cursor);
    std::string editLine();

    Display& display_;
    Clock& clock_;
    Screen screen_;
    std::uint8_t foreground_ = pc::kWhite;
    std::uint8_t background_ = pc::kBlack;
    std::uint8_t border_ = pc::kBlack;
    bool keyLineShown_ = false;
};

// The text printNumber writes: a blank (or "-"), the digits, a blank.
std::string formatNumber(double value);

// The value of an edited input line, or nothing when the line must be typed again
// (a comma outside quotes, or more than blanks after a closing quote).
std::optional<std::string> inputValue(std::string_view line);

}  // namespace quorvane
