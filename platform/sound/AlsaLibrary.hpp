#pragma once

#include <alsa/asoundlib.h>

namespace quorvane {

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

// ALSA, loaded at the first call (on whichever thread opens the first
// output) and kept loaded for good, or nullptr when the library or one of its
// functions is missing.
const Alsa* loadedAlsa();

}  // namespace quorvane
