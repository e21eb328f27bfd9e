#pragma once

#include "console/Console.hpp"
#include "sound/MusicPlayer.hpp"
#include "system/Clock.hpp"
#include "system/Random.hpp"

namespace quorvane {

// What the menu and the quiz work with: the real devices in the program, an
// in-memory console, a recording player and a manual clock in tests.
struct RunContext {
    Console& console;
    MusicPlayer& music;
    Clock& clock;
    Random& random;
};

}  // namespace quorvane
