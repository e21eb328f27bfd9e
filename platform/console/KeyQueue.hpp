#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "console/Key.hpp"

namespace quorvane {

// The keys typed and not yet taken, in the order typed, as the PC's keyboard
// buffer holds them. A full queue drops further keys. A break key (Ctrl-C,
// Ctrl-Break) jumps the queue, as Ctrl-Break does on the PC: it drops every
// key waiting before it and always gets in, so the answer line being typed,
// or the next one, takes it at once, however much was typed ahead (a paste of
// many lines would otherwise answer question after question first).
class KeyQueue {
  public:
    static constexpr std::size_t kCapacity = 4096;

    void push(Key key);
    std::optional<Key> take();
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    void clear() { keys_.clear(); }

  private:
    std::deque<Key> keys_;
};

}  // namespace quorvane
