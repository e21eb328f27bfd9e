#pragma once

#include <string_view>

namespace quorvane {

// Plays tunes written in the music-string notation while the program goes on.
// The player never waits itself: whoever plays a tune waits, where it waits for
// everything else (the Console), as long as msBeforeGoingOn says.
class MusicPlayer {
  public:
    virtual ~MusicPlayer() = default;

    // Queues the whole tune and returns at once.
    virtual void startMusic(std::string_view tune) = 0;

    // Milliseconds, rounded up, until the caller of the last startMusic may go
    // on: once at most one note is still to start and the tone or silence under
    // way has at most one tick left; 0 from then on. It can grow while the tune
    // plays, when the device turns out to play it later than planned.
    virtual int msBeforeGoingOn() = 0;

    // Silences anything still sounding and restores tempo 120, octave 4, length 4.
    virtual void resetMusic() = 0;
};

}  // namespace quorvane
