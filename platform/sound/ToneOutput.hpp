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
    // The lead of the sound device and of the silent output that stands in
    // for it: 25 ms ahead of what it plays, little enough to answer a reset at
    // once, enough to ride out a late wake-up.
    static constexpr std::int64_t kDeviceLeadMicros = 25000;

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

// The default device, or without one a silent output with the same timing.
std::unique_ptr<ToneOutput> openToneOutput();

}  // namespace quorvane
