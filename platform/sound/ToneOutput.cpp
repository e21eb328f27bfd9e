#include "sound/ToneOutput.hpp"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace quorvane {

namespace {

constexpr double kAmplitude = 8000.0;  // about a quarter of full scale
constexpr std::int64_t kFadeFrames = ToneOutput::kSampleRate / 500;

// Devices are kept 25 ms ahead of what they play, in a 50 ms buffer: little
// enough to answer a reset at once, enough to ride out a late wake-up.
constexpr std::int64_t kDeviceLeadMicros = 25000;
constexpr unsigned kDeviceLatencyMicros = 50000;

// The ALSA functions this output uses. The library is loaded when the first
// output is opened, not linked, so that the program runs without it (silent,
// with the same timing) and its package can recommend sound rather than
// depend on it.
struct Alsa {
    decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler;
    decltype(&::snd_pcm_open) snd_pcm_open;
    decltype(&::snd_pcm_close) snd_pcm_close;
    decltype(&::snd_pcm_nonblock) snd_pcm_nonblock;
    decltype(&::snd_pcm_set_params) snd_pcm_set_params;
    decltype(&::snd_pcm_writei) snd_pcm_writei;
    decltype(&::snd_pcm_delay) snd_pcm_delay;
    decltype(&::snd_pcm_drop) snd_pcm_drop;
    decltype(&::snd_pcm_prepare) snd_pcm_prepare;
    decltype(&::snd_pcm_wait) snd_pcm_wait;
    decltype(&::snd_pcm_recover) snd_pcm_recover;
    decltype(&::snd_pcm_sw_params_malloc) snd_pcm_sw_params_malloc;
    decltype(&::snd_pcm_sw_params_free) snd_pcm_sw_params_free;
    decltype(&::snd_pcm_sw_params_current) snd_pcm_sw_params_current;
    decltype(&::snd_pcm_sw_params_get_boundary) snd_pcm_sw_params_get_boundary;
    decltype(&::snd_pcm_sw_params_set_start_threshold) snd_pcm_sw_params_set_start_threshold;
    decltype(&::snd_pcm_sw_params_set_silence_threshold) snd_pcm_sw_params_set_silence_threshold;
    decltype(&::snd_pcm_sw_params_set_silence_size) snd_pcm_sw_params_set_silence_size;
    decltype(&::snd_pcm_sw_params) snd_pcm_sw_params;
};

template <typename Function>
bool take(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::optional<Alsa> loadAlsa() {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Alsa alsa{};
// The name once, so that a function cannot be taken under another's name.
#define QUORVANE_TAKE(name) take(library, #name, alsa.name)
    const bool complete =
        QUORVANE_TAKE(snd_lib_error_set_handler) && QUORVANE_TAKE(snd_pcm_open) &&
        QUORVANE_TAKE(snd_pcm_close) && QUORVANE_TAKE(snd_pcm_nonblock) &&
        QUORVANE_TAKE(snd_pcm_set_params) && QUORVANE_TAKE(snd_pcm_writei) &&
        QUORVANE_TAKE(snd_pcm_delay) && QUORVANE_TAKE(snd_pcm_drop) &&
        QUORVANE_TAKE(snd_pcm_prepare) && QUORVANE_TAKE(snd_pcm_wait) &&
        QUORVANE_TAKE(snd_pcm_recover) && QUORVANE_TAKE(snd_pcm_sw_params_malloc) &&
        QUORVANE_TAKE(snd_pcm_sw_params_free) && QUORVANE_TAKE(snd_pcm_sw_params_current) &&
        QUORVANE_TAKE(snd_pcm_sw_params_get_boundary) &&
        QUORVANE_TAKE(snd_pcm_sw_params_set_start_threshold) &&
        QUORVANE_TAKE(snd_pcm_sw_params_set_silence_threshold) &&
        QUORVANE_TAKE(snd_pcm_sw_params_set_silence_size) && QUORVANE_TAKE(snd_pcm_sw_params);
#undef QUORVANE_TAKE
    if (!complete) {
        dlclose(library);
        return std::nullopt;
    }
    // Kept loaded for good: ALSA's configuration and plugins live in it.
    return alsa;
}

// ALSA, loaded at the first call (on whichever thread opens the first
// output), or nullptr when the library or one of its functions is missing.
const Alsa* loadedAlsa() {
    static const std::optional<Alsa> loaded = loadAlsa();
    return loaded ? &*loaded : nullptr;
}

class SilentOutput : public ToneOutput {
  public:
    std::int64_t leadMicros() const override { return kDeviceLeadMicros; }
    Written write(std::span<const std::int16_t>) override { return {}; }
    void silence() override {}
};

class AlsaOutput : public ToneOutput {
  public:
    AlsaOutput(const Alsa& alsa, snd_pcm_t* pcm) : alsa_(alsa), pcm_(pcm) {}
    ~AlsaOutput() override {
        alsa_.snd_pcm_drop(pcm_);
        alsa_.snd_pcm_close(pcm_);
    }
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    std::int64_t leadMicros() const override { return kDeviceLeadMicros; }

    Written write(std::span<const std::int16_t> samples) override {
        if (!writeAll(littleEndian(samples))) return {false, std::nullopt};
        snd_pcm_sframes_t delay = 0;
        if (alsa_.snd_pcm_delay(pcm_, &delay) < 0) return {};
        const auto frames = static_cast<std::int64_t>(samples.size());
        return {true, (delay - frames) * 1000000 / kSampleRate};
    }

    void silence() override {
        alsa_.snd_pcm_drop(pcm_);
        alsa_.snd_pcm_prepare(pcm_);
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
            const snd_pcm_sframes_t n = alsa_.snd_pcm_writei(pcm_, samples.data(), samples.size());
            if (n >= 0) {
                samples = samples.subspan(static_cast<std::size_t>(n));
                continue;
            }
            if (++failures > 3) return false;
            if (n == -EAGAIN) {
                alsa_.snd_pcm_wait(pcm_, 10);
            } else if (alsa_.snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
                return false;
            }
        }
        return true;
    }

    const Alsa& alsa_;
    snd_pcm_t* pcm_;
    std::vector<std::int16_t> swapped_;
};

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Starts playing with the first sample written, rather than once the buffer
// is full (which the pacing never lets it be), and fills with silence behind
// what has been played, so that a device that runs dry repeats nothing.
bool startAtOnce(const Alsa& alsa, snd_pcm_t* pcm) {
    snd_pcm_sw_params_t* params = nullptr;
    if (alsa.snd_pcm_sw_params_malloc(&params) < 0) return false;
    snd_pcm_uframes_t boundary = 0;
    const bool set = alsa.snd_pcm_sw_params_current(pcm, params) == 0 &&
                     alsa.snd_pcm_sw_params_get_boundary(params, &boundary) == 0 &&
                     alsa.snd_pcm_sw_params_set_start_threshold(pcm, params, 1) == 0 &&
                     alsa.snd_pcm_sw_params_set_silence_threshold(pcm, params, 0) == 0 &&
                     alsa.snd_pcm_sw_params_set_silence_size(pcm, params, boundary) == 0 &&
                     alsa.snd_pcm_sw_params(pcm, params) == 0;
    alsa.snd_pcm_sw_params_free(params);
    return set;
}

double sinPi(double x) {
    return std::sin(std::numbers::pi * x);
}

}  // namespace

std::int16_t toneSample(int frequency, std::int64_t index, std::int64_t frames) {
    // Taken at the middle of the sample, with the phase reduced exactly in
    // integers, so that no rounding builds up over a long tone.
    const std::int64_t phase = (frequency * (2 * index + 1)) % (2 * ToneOutput::kSampleRate);
    const double wave = sinPi(static_cast<double>(phase) / ToneOutput::kSampleRate);
    const double fade =
        static_cast<double>(std::max<std::int64_t>(1, std::min(kFadeFrames, frames / 4)));
    const double edge = static_cast<double>(std::min(index, frames - 1 - index)) + 0.5;
    const double gain = edge >= fade ? 1.0 : 0.5 - 0.5 * sinPi(edge / fade + 0.5);
    const double level = kAmplitude * gain * wave;
    const auto value = static_cast<std::int16_t>(level < 0 ? level - 0.5 : level + 0.5);
    if (value != 0) return value;
    return wave < 0 ? std::int16_t{-1} : std::int16_t{1};
}

std::unique_ptr<ToneOutput> makeSilentOutput() {
    return std::make_unique<SilentOutput>();
}

std::unique_ptr<ToneOutput> openAlsaOutput() {
    const Alsa* alsa = loadedAlsa();
    if (alsa == nullptr) return nullptr;
    alsa->snd_lib_error_set_handler(ignoreAlsaMessage);
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking, so that a busy device cannot hang the program.
    if (alsa->snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        return nullptr;
    }
    if (alsa->snd_pcm_nonblock(pcm, 0) < 0 ||
        alsa->snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                 ToneOutput::kSampleRate, 1, kDeviceLatencyMicros) < 0 ||
        !startAtOnce(*alsa, pcm)) {
        alsa->snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaOutput>(*alsa, pcm);
}

std::unique_ptr<ToneOutput> openToneOutput() {
    if (auto alsa = openAlsaOutput()) return alsa;
    return makeSilentOutput();
}

}  // namespace quorvane
