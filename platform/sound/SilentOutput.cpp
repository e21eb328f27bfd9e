/*
 * Discards the samples it is given, leaving the pace to the caller's clock.
 */
#include "sound/SilentOutput.hpp"

namespace quorvane {

namespace {

class SilentOutput : public ToneOutput {
  public:
    std::int64_t leadMicros() const override { return kDeviceLeadMicros; }
    // The default Written has ok true and no heard time, so the caller records no lateness.
    Written write(std::span<const std::int16_t>) override { return {}; }
    void silence() override {}
};

}  // namespace

std::unique_ptr<ToneOutput> makeSilentOutput() {
    return std::make_unique<SilentOutput>();
}

}  // namespace quorvane
