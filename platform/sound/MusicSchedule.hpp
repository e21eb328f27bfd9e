#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "system/Clock.hpp"

namespace quorvane {

// The music's timer tick: kMusicTickCounts counts of the PC timer
// (kTimerCounts a second), about 1.7164 ms.
inline constexpr std::int64_t kMusicTickCounts = 2048;
inline constexpr double kMusicTickSeconds =
    static_cast<double>(kMusicTickCounts) / static_cast<double>(kTimerCounts);

// What the player keeps from one tune to the next.
struct MusicState {
    int tempo = 120;  // quarter notes per minute, 32 to 255
    int octave = 4;   // 0 to 6
    int length = 4;   // default note length: 1 whole, 2 half, 4 quarter, ...

    friend bool operator==(const MusicState&, const MusicState&) = default;
};

// One note of a tune: a tone and the silence after it, in music ticks.
struct MusicNote {
    int frequency = 0;  // Hz
    int soundTicks = 0;
    int silenceTicks = 0;

    int ticks() const { return soundTicks + silenceTicks; }
    friend bool operator==(const MusicNote&, const MusicNote&) = default;
};

// A tune turned into notes, and the state it leaves for the next tune.
struct MusicSchedule {
    std::vector<MusicNote> notes;
    MusicState state;
};

// The pitch of `semitone` (0 to 11) in `octave` (0 to 6), in whole Hz.
int notePitch(int octave, int semitone);

// How many ticks `units` of the note-length measure last.
int unitsToTicks(int units);

// The note of `length` (1 to 64) at `tempo`, sounding `frequency`.
MusicNote makeNote(int frequency, int tempo, int length);

// Reads a music string from `state`. Letters in either case, spaces skipped:
// O0-O6, T32-T255, and the notes A-G with an optional "-" (a semitone lower in
// the same octave) and an optional length 1-64. Anything else, including a
// number out of range, is passed over; the result always comes back.
MusicSchedule scheduleMusic(MusicState state, std::string_view tune);

// The ticks that `notes` last, played one after the other.
std::int64_t totalTicks(std::span<const MusicNote> notes);

// Ticks from the start of `notes` to the moment a caller that queued them may
// go on: at most one note still to start and the tone or silence under way
// with at most one tick left. That is one tick before the end of the sound of
// the last note but one (of the only note, if there is one).
std::int64_t returnTick(std::span<const MusicNote> notes);

}  // namespace quorvane
