#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>

namespace quorvane {

// Where the tune player's samples go: 16-bit mono at kSampleRate.
class ToneOutput {
  public:
    static constexpr int kSampleRate = 48000;
    // The lead of an output that may take everything at once.
    static constexpr std::int64_t kUnpaced = std::numeric_limits<std::int64_t>::max() / 4;

    // What became of a write.
    struct Written {
        bool ok = true;  // false: the output broke and takes nothing more
        // Microseconds from now until the first sample written is heard, when
        // the device can tell.
        std::optional<std::int64_t> heardInMicros;
    };

    virtual ~ToneOutput() = default;

    // How long before it is due a sample is handed over: a device is kept
    // that far ahead of what it plays; kUnpaced for one that needs no pacing.
    virtual std::int64_t leadMicros() const = 0;

    // Hands over `samples`, all at once; may block while the device is full.
    virtual Written write(std::span<const std::int16_t> samples) = 0;

    // Drops at once whatever has been handed over and not yet heard.
    virtual void silence() = 0;
};

// Sample `index` of a tone of `frequency` Hz that lasts `frames` samples: a
// sine at a moderate level, faded in and out over 2 ms so that it starts and
// stops without a click, and never exactly 0 (silence stays the only digital
// zero, so a tone's length can be read from the samples).
std::int16_t toneSample(int frequency, std::int64_t index, std::int64_t frames);

// An output that plays nothing at the pace of a real device.
std::unique_ptr<ToneOutput> makeSilentOutput();

// ALSA's "default" PCM device, or nullptr when it cannot be opened (no ALSA
// library, no sound card, a busy device); ALSA's own messages never reach the
// terminal. The ALSA library is loaded by the first call, not linked.
std::unique_ptr<ToneOutput> openAlsaOutput();

// The default device, or without one a silent output with the same timing.
std::unique_ptr<ToneOutput> openToneOutput();

}  // namespace quorvane
