#pragma once

#include <string>

#include "console/Screen.hpp"
#include "terminal/FrameWriter.hpp"

namespace quorvane {

// What follows once the program gives the terminal back: the shell's prompt,
// or a report written at the program's cursor (as on the PC).
enum class Afterwards { shell, report };

// The last screen as text for the terminal's normal screen, where the program
// drew on the alternate one: rows 1-24 (1-25 before a report), blank rows at
// the end left out, each row ended by CR LF; before a report the text ends at
// the program's cursor. Plain text in the terminal's own colours, no colour
// codes at all: the PC's colours were chosen for its black screen, and yellow
// or bright white text left on a light terminal's background would be hard
// to read, while a black block under it would stand out of every light
// terminal.
std::string lastScreenText(const TerminalStrings& strings, const Screen& last, Afterwards next);

// Where the program drew on the normal screen itself (a terminal without an
// alternate screen, or one whose switch does nothing), the same text in the
// same places: the rows drawn are cleared in the terminal's own colours and
// written again, so that nothing of the quiz's background stays behind.
std::string lastScreenInPlace(const TerminalStrings& strings, const Screen& last, Afterwards next);

}  // namespace quorvane
