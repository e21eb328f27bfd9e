/*
 * Loads the ALSA library at run time and fills a table of its function pointers. loadAlsa accepts
 * the library only when every name it asks for resolves, and loadedAlsa runs it once and gives the
 * same result afterwards, so a failed load is not tried again.
 */
#include "sound/AlsaLibrary.hpp"

#include <dlfcn.h>

#include <optional>

namespace quorvane {

namespace {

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
    // The chain stops at the first missing name and leaves the later pointers null, so the table
    // is returned only when complete.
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

}  // namespace

const Alsa* loadedAlsa() {
    // A local static is initialised once even when threads arrive together; the pointer returned
    // leads into it, so callers must not free it.
    static const std::optional<Alsa> loaded = loadAlsa();
    return loaded ? &*loaded : nullptr;
}

}  // namespace quorvane
