#pragma once

#include <memory>

#include "sound/ToneOutput.hpp"

namespace quorvane {

// ALSA's "default" PCM device, or nullptr when it cannot be opened (no ALSA
// library, no sound card, a busy device); ALSA's own messages never reach the
// terminal. The ALSA library is loaded by the first call, not linked.
std::unique_ptr<ToneOutput> openAlsaOutput();

}  // namespace quorvane
