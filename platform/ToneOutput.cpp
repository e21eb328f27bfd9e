#include "platform/ToneOutput.hpp"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <numbers>
#include <vector>

namespace quorvane {

namespace {

constexpr double kAmplitude = 8000.0;  // about a quarter of full scale
constexpr std::int64_t kFadeFrames = ToneOutput::kSampleRate / 500;

// Devices are kept 25 ms ahead of what they play, in a 50 ms buffer: little
// enough to answer a reset at once, enough to ride out a late wake-up.
constexpr std::int64_t kDeviceLeadMicros = 25000;
constexpr unsigned kDeviceLatencyMicros = 50000;

class SilentOutput : public ToneOutput {
public:
    std::int64_t leadMicros() const override { return kDeviceLeadMicros; }
    Written write(std::span<const std::int16_t>) override { return {}; }
    void silence() override {}
};

class AlsaOutput : public ToneOutput {
public:
    explicit AlsaOutput(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaOutput() override {
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    std::int64_t leadMicros() const override { return kDeviceLeadMicros; }

    Written write(std::span<const std::int16_t> samples) override {
        if (!writeAll(littleEndian(samples))) return {false, std::nullopt};
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm_, &delay) < 0) return {};
        const auto frames = static_cast<std::int64_t>(samples.size());
        return {true, (delay - frames) * 1000000 / kSampleRate};
    }

    void silence() override {
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
    }

private:
    // The device takes S16_LE.
    std::span<const std::int16_t> littleEndian(std::span<const std::int16_t> samples) {
        if constexpr (std::endian::native == std::endian::little) {
            return samples;
        } else {
            swapped_.resize(samples.size());
            std::transform(samples.begin(), samples.end(), swapped_.begin(), [](std::int16_t s) {
                const auto u = static_cast<std::uint16_t>(s);
                return static_cast<std::int16_t>((u >> 8) | (u << 8));
            });
            return swapped_;
        }
    }

    // Writes everything, recovering from an underrun (the device ran dry
    // between tunes) or a suspend; a device that keeps failing is given up.
    bool writeAll(std::span<const std::int16_t> samples) {
        int failures = 0;
        while (!samples.empty()) {
            const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples.data(), samples.size());
            if (n >= 0) {
                samples = samples.subspan(static_cast<std::size_t>(n));
                continue;
            }
            if (++failures > 3) return false;
            if (n == -EAGAIN) {
                snd_pcm_wait(pcm_, 10);
            } else if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
                return false;
            }
        }
        return true;
    }

    snd_pcm_t* pcm_;
    std::vector<std::int16_t> swapped_;
};

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Starts playing with the first sample written, rather than once the buffer
// is full (which the pacing never lets it be), and fills with silence behind
// what has been played, so that a device that runs dry repeats nothing.
bool startAtOnce(snd_pcm_t* pcm) {
    snd_pcm_sw_params_t* params = nullptr;
    snd_pcm_sw_params_alloca(&params);
    snd_pcm_uframes_t boundary = 0;
    return snd_pcm_sw_params_current(pcm, params) == 0 &&
           snd_pcm_sw_params_get_boundary(params, &boundary) == 0 &&
           snd_pcm_sw_params_set_start_threshold(pcm, params, 1) == 0 &&
           snd_pcm_sw_params_set_silence_threshold(pcm, params, 0) == 0 &&
           snd_pcm_sw_params_set_silence_size(pcm, params, boundary) == 0 &&
           snd_pcm_sw_params(pcm, params) == 0;
}

}  // namespace

std::int16_t toneSample(int frequency, std::int64_t index, std::int64_t frames) {
    // Taken at the middle of the sample, with the phase reduced exactly in
    // integers, so that no rounding builds up over a long tone.
    const std::int64_t phase = (frequency * (2 * index + 1)) % (2 * ToneOutput::kSampleRate);
    const double wave =
        std::sin(std::numbers::pi * static_cast<double>(phase) / ToneOutput::kSampleRate);
    const double fade =
        static_cast<double>(std::max<std::int64_t>(1, std::min(kFadeFrames, frames / 4)));
    const double edge = static_cast<double>(std::min(index, frames - 1 - index)) + 0.5;
    const double gain = edge >= fade ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * edge / fade);
    const auto value = static_cast<std::int16_t>(std::lround(kAmplitude * gain * wave));
    if (value != 0) return value;
    return wave < 0 ? std::int16_t{-1} : std::int16_t{1};
}

std::unique_ptr<ToneOutput> makeSilentOutput() { return std::make_unique<SilentOutput>(); }

std::unique_ptr<ToneOutput> openAlsaOutput() {
    snd_lib_error_set_handler(ignoreAlsaMessage);
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking, so that a busy device cannot hang the program.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        return nullptr;
    }
    if (snd_pcm_nonblock(pcm, 0) < 0 ||
        snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           ToneOutput::kSampleRate, 1, kDeviceLatencyMicros) < 0 ||
        !startAtOnce(pcm)) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaOutput>(pcm);
}

std::unique_ptr<ToneOutput> openToneOutput() {
    if (auto alsa = openAlsaOutput()) return alsa;
    return makeSilentOutput();
}

}  // namespace quorvane
