#pragma once

#include <memory>

#include "sound/ToneOutput.hpp"

namespace quorvane {

// An output that plays nothing at the pace of a real device: the tunes keep
// their timing without a sound card, or after the device broke.
std::unique_ptr<ToneOutput> makeSilentOutput();

}  // namespace quorvane
