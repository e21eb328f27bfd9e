#pragma once

namespace quorvane {

// Wires the real terminal, clock and tune player to the menu and runs the
// program to its end; returns the exit status.
int runMain();

}  // namespace quorvane
