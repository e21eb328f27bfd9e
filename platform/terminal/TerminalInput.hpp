#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "console/Key.hpp"
#include "system/SystemClock.hpp"
#include "terminal/KeyDecoder.hpp"

namespace quorvane {

// The terminal's keyboard: the bytes it sends, read without waiting, turned
// into PC keys by the key decoder and kept in the order typed until taken. A
// key of several bytes may arrive in pieces, so bytes that begin a longer key
// wait for the rest; after kEscDelayMs without another byte they are taken as
// they stand (a lone Esc is then the Esc key).
class TerminalInput {
  public:
    static constexpr int kEscDelayMs = 25;

    // Milliseconds on a monotonic clock, for the Esc wait.
    using Now = std::function<std::int64_t()>;

    // Reads from `fd`, which reads without waiting; `now` is the monotonic
    // clock (a manual one in tests).
    TerminalInput(int fd, KeyDecoder decoder, Now now = monotonicMillis);

    // Reads every byte waiting and decodes the whole keys among them.
    void read();
    bool hasKey() const { return !keys_.empty(); }
    std::optional<Key> take();
    // Drops every key read so far, also the start of one cut short.
    void discard();

    // What ended a wait, besides the time running out.
    struct Woken {
        bool hungUp = false;     // the terminal is gone: it will send nothing more
        bool signalled = false;  // `wakeFd` became readable
    };
    // Waits up to `ms` for a byte from the terminal or on `wakeFd` (-1 for
    // none), and no longer than the wait for the rest of a key that began.
    Woken wait(int ms, int wakeFd) const;

  private:
    void decodePending(bool complete);
    int escapeWaitLeft() const;

    int fd_;
    KeyDecoder decoder_;
    Now now_;
    std::string pending_;  // bytes read that do not make a whole key yet
    std::int64_t pendingSinceMs_ = 0;
    std::deque<Key> keys_;
};

}  // namespace quorvane
