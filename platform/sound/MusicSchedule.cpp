#include "sound/MusicSchedule.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <numeric>
#include <optional>

namespace quorvane {

namespace {

// The top octave's pitches, 7040 x 2^((n - 9) / 12) rounded to whole Hz for
// semitone n (A at 7040 Hz): a table, the same pitches on every machine.
constexpr int kTopOctave[12] = {4186, 4435, 4699, 4978, 5274, 5588,
                                5920, 6272, 6645, 7040, 7459, 7902};

int topOctavePitch(int semitone) {
    return kTopOctave[semitone];
}

// Semitones above C of the letters A to G.
int semitoneOf(char letter) {
    constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};
    return kSemitones[letter - 'A'];
}

// Reads the string left to right, skipping spaces; every read moves on, so
// any text comes to an end.
class TuneReader {
  public:
    explicit TuneReader(std::string_view text) : text_(text) {}

    bool atEnd() {
        skipSpaces();
        return pos_ >= text_.size();
    }

    char next() {
        skipSpaces();
        return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++])));
    }

    bool take(char c) {
        if (atEnd() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    // A run of digits, if one follows; a huge number is held at a value that
    // is out of every range rather than overflowing.
    std::optional<int> number() {
        if (atEnd() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) return std::nullopt;
        int value = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = std::min(value * 10 + (text_[pos_] - '0'), kTooBig);
            ++pos_;
        }
        return value;
    }

  private:
    static constexpr int kTooBig = 100000;

    void skipSpaces() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

bool inRange(std::optional<int> value, int low, int high) {
    return value && *value >= low && *value <= high;
}

}  // namespace

int notePitch(int octave, int semitone) {
    const int divisor = 1 << (6 - octave);
    // Rounded half up: (2p + d) / 2d is p / d + 1/2, floored.
    return (2 * topOctavePitch(semitone) + divisor) / (2 * divisor);
}

int unitsToTicks(int units) {
    return units + units / 2;
}

MusicNote makeNote(int frequency, int tempo, int length) {
    const int units = 96000 / (tempo * length);
    const int sound = std::max(1, 7 * units / 8);
    const int silence = units / 8;
    return {frequency, unitsToTicks(sound), unitsToTicks(silence)};
}

MusicSchedule scheduleMusic(MusicState state, std::string_view tune) {
    MusicSchedule schedule;
    TuneReader reader(tune);
    while (!reader.atEnd()) {
        const char c = reader.next();
        if (c == 'O') {
            const auto octave = reader.number();
            if (inRange(octave, 0, 6)) state.octave = *octave;
        } else if (c == 'T') {
            const auto tempo = reader.number();
            if (inRange(tempo, 32, 255)) state.tempo = *tempo;
        } else if (c >= 'A' && c <= 'G') {
            int semitone = semitoneOf(c);
            if (reader.take('-')) semitone = (semitone + 11) % 12;
            const auto length = reader.number();
            const int noteLength = inRange(length, 1, 64) ? *length : state.length;
            schedule.notes.push_back(
                makeNote(notePitch(state.octave, semitone), state.tempo, noteLength));
        }
        // Anything else is not part of the notation the program uses: passed over.
    }
    schedule.state = state;
    return schedule;
}

std::int64_t totalTicks(std::span<const MusicNote> notes) {
    return std::accumulate(
        notes.begin(), notes.end(), std::int64_t{0},
        [](std::int64_t sum, const MusicNote& note) { return sum + note.ticks(); });
}

std::int64_t returnTick(std::span<const MusicNote> notes) {
    if (notes.empty()) return 0;
    const std::size_t lastButOne = notes.size() >= 2 ? notes.size() - 2 : 0;
    const std::int64_t start = totalTicks(notes.first(lastButOne));
    return start + notes[lastButOne].soundTicks - 1;
}

}  // namespace quorvane
