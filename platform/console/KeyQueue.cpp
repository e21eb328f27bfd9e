/*
 * Serves typed keys first in, first out; a break key skips the capacity test because its push has
 * just emptied the queue.
 */
#include "console/KeyQueue.hpp"

namespace quorvane {

void KeyQueue::push(Key key) {
    if (isBreakKey(key)) {
        keys_.clear();
    } else if (keys_.size() >= kCapacity) {
        return;
    }
    keys_.push_back(key);
}

std::optional<Key> KeyQueue::take() {
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

}  // namespace quorvane
