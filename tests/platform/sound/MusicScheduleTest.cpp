/*
 * Feeds tune text to scheduleMusic and checks the notes that come back, each with a pitch,
 * sounding ticks and silent ticks, along with the state left for the next tune. State is passed in
 * and returned by value of the call's result, so a tune follows another when it is given that
 * one's schedule.state, and a reset is a fresh MusicState. The table covers whole tunes; the later
 * tests take state, pitch, time, text and return point separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "sound/MusicSchedule.hpp"

namespace quorvane {
namespace {

constexpr const char* kRightTune = "o3 t230 f a c e g b d";
constexpr const char* kWrongTune = "o2 d8 d8 d8 o1 b-2";

struct TuneCase {
    const char* name;
    MusicState before;
    const char* tune;
    std::vector<MusicNote> notes;
    int total;
    int returnBeforeEnd;
    MusicState after;

    // GoogleTest finds this by argument lookup and prints the case's name instead of its contents.
    friend void PrintTo(const TuneCase& c, std::ostream* os) { *os << c.name; }
};

// Suits a tune that writes no lengths, where the notes differ in pitch alone.
std::vector<MusicNote> allAlike(std::vector<int> pitches, int sound, int silence) {
    std::vector<MusicNote> notes;
    for (int pitch : pitches) notes.push_back({pitch, sound, silence});
    return notes;
}

// At tempo 230 and length 4 a note has 96000 / 920 = 104 units: 91 sound for 136 ticks and 13 are
// silent for 19, so seven notes make 7 x 155 = 1085. The two parts are floored separately: d8 at
// tempo 120 has 100 units, 87 sounding and 12 silent, giving 130 and 18. The b-2 has 400 units,
// hence 525 and 75.
const TuneCase kTuneCases[] = {
    {"RightAnswer",
     {},
     kRightTune,
     allAlike({699, 880, 523, 659, 784, 988, 587}, 136, 19),
     1085,
     175,
     {230, 3, 4}},
    {"WrongAnswerAt120",
     {},
     kWrongTune,
     {{294, 130, 18}, {294, 130, 18}, {294, 130, 18}, {233, 525, 75}},
     1044,
     619,
     {120, 1, 4}},
    {"WrongAnswerAt230",
     {230, 3, 4},
     kWrongTune,
     {{294, 67, 9}, {294, 67, 9}, {294, 67, 9}, {233, 273, 39}},
     540,
     322,
     {230, 1, 4}},
};

class MusicScheduleTable : public testing::TestWithParam<TuneCase> {};

TEST_P(MusicScheduleTable, givesEveryPitchAndLengthTheTotalAndTheReturnPoint) {
    const TuneCase& c = GetParam();
    const MusicSchedule schedule = scheduleMusic(c.before, c.tune);
    // Stops the test on a wrong count, since the loop below indexes both lists.
    ASSERT_EQ(schedule.notes.size(), c.notes.size());
    for (std::size_t i = 0; i < c.notes.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i + 1));
        EXPECT_EQ(schedule.notes[i].frequency, c.notes[i].frequency);
        EXPECT_EQ(schedule.notes[i].soundTicks, c.notes[i].soundTicks);
        EXPECT_EQ(schedule.notes[i].silenceTicks, c.notes[i].silenceTicks);
    }
    EXPECT_EQ(totalTicks(schedule.notes), c.total);
    // The table counts back from the end: RightAnswer returns at 5 x 155 + 136 - 1 = 910, and 1085
    // - 910 = 175.
    EXPECT_EQ(c.total - returnTick(schedule.notes), c.returnBeforeEnd);
    EXPECT_EQ(schedule.state, c.after);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Tunes, MusicScheduleTable, testing::ValuesIn(kTuneCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MusicState, theTempoOfTheRightAnswerTuneCarriesIntoTheNextTunesUntilAReset) {
    const MusicSchedule first = scheduleMusic({}, kWrongTune);
    EXPECT_EQ(first.notes[0].soundTicks, 130);
    const MusicSchedule right = scheduleMusic(first.state, kRightTune);
    const MusicSchedule second = scheduleMusic(right.state, kWrongTune);
    // The wrong-answer tune has no tempo command, so 230 still holds: 96000 / (230 x 8) = 52
    // units, 45 of them sounding, 45 + 22 = 67 ticks.
    EXPECT_EQ(second.notes[0].soundTicks, 67);
    const MusicSchedule third = scheduleMusic(second.state, kWrongTune);
    EXPECT_EQ(third.notes[0].soundTicks, 67);
    const MusicSchedule afterReset = scheduleMusic(MusicState{}, kWrongTune);
    EXPECT_EQ(afterReset.notes[0].soundTicks, 130);
}

TEST(MusicState, eachTuneSetsItsOwnOctaveFirst) {
    const MusicSchedule wrong = scheduleMusic({}, kWrongTune);
    EXPECT_EQ(wrong.state.octave, 1);
    const MusicSchedule right = scheduleMusic(wrong.state, kRightTune);
    // The state passed in has octave 1, where this A would be 220 Hz; the leading o3 makes it 880.
    EXPECT_EQ(right.notes[1].frequency, 880);
    EXPECT_EQ(right.state.octave, 3);
    const MusicSchedule again = scheduleMusic(right.state, kWrongTune);
    EXPECT_EQ(again.notes[0].frequency, 294);
}

struct PitchCase {
    int octave;
    int semitone;
    int hertz;
};

TEST(MusicPitch, followsTheTopOctaveHalvedAndRoundedHalfUp) {
    const PitchCase cases[] = {
        {2, 9, 440},  {6, 0, 4186}, {6, 11, 7902},
        {6, 9, 7040}, {0, 9, 110},  {3, 5, 699},  // 5588 / 8 = 698.5, rounded up
        {3, 4, 659},                              // 5274 / 8 = 659.25
        {3, 11, 988},                             // 7902 / 8 = 987.75
        {1, 10, 233},                             // 7459 / 32 = 233.09
        {0, 0, 65},                               // 4186 / 64 = 65.4
    };
    for (const PitchCase& c : cases) {
        SCOPED_TRACE("octave " + std::to_string(c.octave) + " semitone " +
                     std::to_string(c.semitone));
        EXPECT_EQ(notePitch(c.octave, c.semitone), c.hertz);
    }
}

TEST(MusicPitch, theTopOctaveTableIsTheFormulaRounded) {
    for (int semitone = 0; semitone < 12; ++semitone) {
        SCOPED_TRACE(semitone);
        // Semitone 9 is the A at 7040 Hz, and each step is a factor of 2^(1/12). Semitone 0 gives
        // 7040 x 2^(-0.75) = 4186.01, so 4186.
        EXPECT_EQ(notePitch(6, semitone), std::lround(7040.0 * std::exp2((semitone - 9) / 12.0)));
    }
}

TEST(MusicTime, aNoteSoundsSevenEighthsAndIsSilentForTheRest) {
    // Units are 96000 / (tempo x length), floored; u units last u + u/2 ticks.
    EXPECT_EQ(makeNote(440, 120, 4), (MusicNote{440, 262, 37}));   // 200 units: 175 + 25
    EXPECT_EQ(makeNote(440, 32, 1), (MusicNote{440, 3937, 562}));  // 3000 units: 2625 + 375
    // The shortest note there is: 5 units, 4 of them sounding, no silence.
    EXPECT_EQ(makeNote(440, 255, 64), (MusicNote{440, 6, 0}));
    EXPECT_EQ(unitsToTicks(1), 1);
    // The half is floored: 91 + 45 = 136.
    EXPECT_EQ(unitsToTicks(91), 136);
}

struct TextCase {
    const char* tune;
    std::vector<int> pitches;
    std::vector<int> soundTicks;
    MusicState after;
};

TEST(MusicText, readsEitherCaseAndSpacesAndPassesOverEverythingElse) {
    const MusicState start{};
    const int quarter = 262;  // tempo 120, length 4
    // The starting state has tempo 120 and octave 4, where A is 7040 / 4 = 1760 Hz. The last valid
    // tempo wins, so t32 gives 750 units, 656 sounding, 984 ticks. Lengths 32 and 33 have 25 and
    // 24 units, but both sound for 21 units, or 31 ticks.
    const TextCase cases[] = {
        {"", {}, {}, start},
        {"   ", {}, {}, start},
        {"A", {1760}, {quarter}, start},
        {"a", {1760}, {quarter}, start},
        {" O2 a ", {440}, {quarter}, {120, 2, 4}},
        {"T255 t32 a", {1760}, {984}, {32, 4, 4}},
        // Out of range: the command or the length is passed over.
        {"o7 t31 t256 a", {1760}, {quarter}, start},
        {"a0 a65", {1760, 1760}, {quarter, quarter}, start},
        {"o a t", {1760}, {quarter}, start},
        {"a99999999999999999999", {1760}, {quarter}, start},
        // A flat stays in its octave: C- is the octave's B.
        {"c- b", {1976, 1976}, {quarter, quarter}, start},
        {"a 8 a-", {1760, 1661}, {130, quarter}, start},
        // Every length from 1 to 64: the longest lengths are the shortest notes.
        {"a1 a32 a33 a64", {1760, 1760, 1760, 1760}, {1050, 31, 31, 15}, start},
        // Not part of the notation: letters, marks, digits on their own.
        {"l8 p4 > < # + . 12 - x! a#", {1760}, {quarter}, start},
        {"h\xff\t\n\x01z", {}, {}, start},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string("tune \"") + c.tune + "\"");
        const MusicSchedule schedule = scheduleMusic(start, c.tune);
        std::vector<int> pitches;
        std::vector<int> sounds;
        for (const MusicNote& note : schedule.notes) {
            pitches.push_back(note.frequency);
            sounds.push_back(note.soundTicks);
        }
        EXPECT_EQ(pitches, c.pitches);
        EXPECT_EQ(sounds, c.soundTicks);
        EXPECT_EQ(schedule.state, c.after);
    }
}

TEST(MusicText, anyTextComesBackWithAtMostOneNotePerCharacter) {
    std::string every;
    for (int c = 0; c < 256; ++c) every.push_back(static_cast<char>(c));
    for (std::size_t start = 0; start < every.size(); start += 7) {
        // Rotates the 256 byte values, so each text holds them all, the zero byte included, but
        // begins at a different one.
        const std::string text = every.substr(start) + every.substr(0, start);
        const MusicSchedule schedule = scheduleMusic({}, text);
        EXPECT_LE(schedule.notes.size(), text.size());
        EXPECT_GE(schedule.state.tempo, 32);
        EXPECT_LE(schedule.state.tempo, 255);
        EXPECT_GE(schedule.state.octave, 0);
        EXPECT_LE(schedule.state.octave, 6);
    }
}

// The return point is one tick before the end of the sound of the last note but one, or of the
// sole note if there is just one. With three notes, the first takes 10 + 2 = 12 ticks and the
// second sounds for 20, giving 12 + 19 = 31. No notes give 0.
TEST(MusicReturn, aShortTuneLetsTheCallerGoOneTickBeforeItsSoundEnds) {
    EXPECT_EQ(returnTick({}), 0);
    const std::vector<MusicNote> one{{440, 10, 2}};
    EXPECT_EQ(returnTick(one), 9);
    const std::vector<MusicNote> two{{440, 10, 2}, {440, 20, 3}};
    EXPECT_EQ(returnTick(two), 9);
    const std::vector<MusicNote> three{{440, 10, 2}, {440, 20, 3}, {440, 5, 1}};
    EXPECT_EQ(returnTick(three), 12 + 19);
}

}  // namespace
}  // namespace quorvane
