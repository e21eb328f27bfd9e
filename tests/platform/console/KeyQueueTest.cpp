/*
 * Pushes keys into a KeyQueue, drains it through takeAll and compares the complete list, so a
 * lost, extra or misplaced key fails the test. Ordinary keys come out in push order. A break key
 * discards whatever is still waiting, and keys pushed after it line up behind it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/KeyQueue.hpp"

namespace quorvane {
namespace {

constexpr Key kCtrlC = Key::character(keys::kCtrlC);
constexpr Key kCtrlBreak = Key::extended(keys::kBreak);
constexpr Key kEnter = Key::character(keys::kEnter);

void typeText(KeyQueue& queue, std::string_view text) {
    // Where plain char is signed, the cast turns a negative char into its byte value, 128 to 255.
    for (const char c : text) queue.push(Key::character(static_cast<std::uint8_t>(c)));
}

std::vector<Key> takeAll(KeyQueue& queue) {
    // An empty result from take() ends the loop, so the queue is left with nothing in it.
    std::vector<Key> keys;
    while (auto key = queue.take()) keys.push_back(*key);
    return keys;
}

std::vector<Key> keysOf(std::string_view text) {
    std::vector<Key> keys;
    for (const char c : text) keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
    return keys;
}

TEST(KeyQueue, KeepsKeysInTheOrderTyped) {
    KeyQueue queue;
    typeText(queue, "a\rb");
    queue.push(Key::extended(keys::kLeft));
    std::vector<Key> expected = keysOf("a\rb");
    expected.push_back(Key::extended(keys::kLeft));
    EXPECT_EQ(takeAll(queue), expected);
    EXPECT_FALSE(queue.take());
}

// Ctrl-C (or Ctrl-Break) behind a paste of lines: it is the next key taken,
// and what was typed after it still follows it.
TEST(KeyQueue, ABreakKeyDropsEveryKeyBeforeItAndComesFirst) {
    for (const Key breakKey : {kCtrlC, kCtrlBreak}) {
        SCOPED_TRACE(breakKey.isExtended() ? "Ctrl-Break" : "Ctrl-C");
        KeyQueue queue;
        // Seven keys a line make 700 pushes, none of which may survive the break key.
        for (int line = 0; line < 100; ++line) typeText(queue, "answer\r");
        queue.push(breakKey);
        typeText(queue, "x");
        std::vector<Key> expected = {breakKey};
        expected.push_back(Key::character('x'));
        EXPECT_EQ(takeAll(queue), expected);
    }
}

TEST(KeyQueue, AFullQueueDropsFurtherKeysButNeverABreakKey) {
    KeyQueue queue;
    for (std::size_t i = 0; i < KeyQueue::kCapacity; ++i) queue.push(kEnter);
    queue.push(Key::character('z'));
    EXPECT_EQ(queue.size(), KeyQueue::kCapacity);
    // The queue is still full here, yet this key gets in, and it comes out alone because the
    // waiting Enters go.
    queue.push(kCtrlC);
    EXPECT_EQ(takeAll(queue), std::vector<Key>{kCtrlC});
}

}  // namespace
}  // namespace quorvane
