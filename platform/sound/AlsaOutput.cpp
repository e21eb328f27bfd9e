#include "sound/AlsaOutput.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <vector>

#include "sound/AlsaLibrary.hpp"

namespace quorvane {

namespace {

// The device's buffer: twice the lead it is kept ahead by.
constexpr unsigned kDeviceLatencyMicros = 50000;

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

}  // namespace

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

}  // namespace quorvane
