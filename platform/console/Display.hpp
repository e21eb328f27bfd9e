#pragma once

#include <optional>

#include "console/Key.hpp"
#include "console/Screen.hpp"

namespace quorvane {

enum class Cursor { hidden, visible };

// When a wait for time to pass ends: at its deadline, or as soon as a key waits.
enum class IdleEnd { atDeadline, onKey };

// Where the Console's screen is shown and its keys come from: the real terminal,
// or an in-memory display with scripted keys in tests.
class Display {
  public:
    virtual ~Display() = default;

    // Shows the screen; the cursor is visible only when asked for.
    virtual void show(const Screen& screen, Cursor cursor) = 0;

    // Takes the next key typed ahead, if any; never waits.
    virtual std::optional<Key> nextKey() = 0;

    // Lets up to `ms` milliseconds pass without using the processor, keeping every
    // key typed meanwhile.
    virtual void idle(int ms, IdleEnd end) = 0;

    // Drops every key typed so far.
    virtual void discardKeys() = 0;

    virtual void beep() = 0;
};

}  // namespace quorvane
