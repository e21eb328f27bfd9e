#pragma once

#include <string_view>

namespace quorvane {

// Plays tunes written in the music-string notation while the program goes on.
class MusicPlayer {
  public:
    virtual ~MusicPlayer() = default;

    // Queues the whole tune and returns once at most one note is still to start
    // and the tone or silence under way has at most one tick left.
    virtual void playMusic(std::string_view tune) = 0;

    // Silences anything still sounding and restores tempo 120, octave 4, length 4.
    virtual void resetMusic() = 0;
};

}  // namespace quorvane
