/*
 * Tries ALSA first and falls back to the silent output, so the result is never null.
 */
#include "sound/ToneOutput.hpp"

#include "sound/AlsaOutput.hpp"
#include "sound/SilentOutput.hpp"

namespace quorvane {

std::unique_ptr<ToneOutput> openToneOutput() {
    if (auto alsa = openAlsaOutput()) return alsa;
    return makeSilentOutput();
}

}  // namespace quorvane
