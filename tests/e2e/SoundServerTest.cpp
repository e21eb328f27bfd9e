// The tunes as a desktop user hears them: the real program plays through
// ALSA's default device, which leads to a sound server, and the test records
// what that server's sink plays and reads every tone back: its pitch and its
// length, and the silence after it within its tune.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "ProgramFixture.hpp"
#include "SoundServer.hpp"
#include "sound/MusicSchedule.hpp"
#include "support/ToneAnalysis.hpp"

namespace quorvane::e2e {
namespace {

struct ExpectedTone {
    int frequency;     // Hz
    int soundTicks;    // how long it sounds
    int silenceTicks;  // the silence after it; 0 after a tune's last note, which
                       // runs into the pause and is not measured
};

struct ExpectedTune {
    const char* name;
    std::vector<ExpectedTone> tones;
};

// The wrong-answer tune sets no tempo: 120 until the right-answer tune (tempo
// 230) has played, 230 after it.
const std::vector<ExpectedTune> kWrongRightWrong = {
    {"wrong answer at tempo 120", {{294, 130, 18}, {294, 130, 18}, {294, 130, 18}, {233, 525, 0}}},
    {"right answer",
     {{699, 136, 19},
      {880, 136, 19},
      {523, 136, 19},
      {659, 136, 19},
      {784, 136, 19},
      {988, 136, 19},
      {587, 136, 0}}},
    {"wrong answer at tempo 230", {{294, 67, 9}, {294, 67, 9}, {294, 67, 9}, {233, 273, 0}}},
};

constexpr double kPitchTolerance = 0.01;  // of the frequency
constexpr double kTickTolerance = 2;

// Three questions alike in shape and answer, so that the order they come in
// does not matter: the first is missed, the second answered, the third missed,
// each for the first time (no reveal, no extra pause).
const std::vector<Question> kQuestions = {
    {{"Which letter comes first?"}, {"A) Alpha", "B) Beta"}, "A"},
    {{"Which letter is a vowel?"}, {"A) Alpha", "B) Beta"}, "A"},
    {{"Which word has five letters?"}, {"A) Alpha", "B) Beta"}, "A"},
};
constexpr int kPromptRow = 16;  // 1 text line + 2 choices + 13

struct Answer {
    const char* typed;
    const char* verdict;
};
constexpr Answer kAnswers[] = {
    {"z", "Sorry. That is incorrect."},
    {"a", "Very good."},
    {"z", "Sorry. That is incorrect."},
};

// Answers one question: waits for its prompt, types, waits for the verdict
// and for the screen to clear after the pause, by which time its tune is over.
void answerQuestion(PtySession& term, const Answer& answer) {
    ASSERT_TRUE(term.waitUntil("a question waiting for its answer", [](const VtScreen& s) {
        return s.hasText(kPromptRow, 25, "Type your answer ? ") && s.cursorVisible &&
               s.cursor == Position{kPromptRow, 44};
    }));
    term.type(answer.typed);
    term.press(VtKey::Enter);
    ASSERT_TRUE(term.waitForContains(answer.verdict));
    ASSERT_TRUE(term.waitUntil("the screen cleared after the verdict",
                               [&](const VtScreen& s) { return !s.contains(answer.verdict); }));
}

using testing::Stretch;

// A length in samples as music ticks.
double framesToTicks(std::size_t frames, int sampleRate) {
    return static_cast<double>(frames) / sampleRate / kMusicTickSeconds;
}

std::string describeTones(const std::vector<Stretch>& tones) {
    std::ostringstream out;
    for (const Stretch& tone : tones) {
        out << "  at " << tone.first << ": " << tone.hertz << " Hz, "
            << framesToTicks(tone.frames, SoundServer::kSampleRate) << " ticks\n";
    }
    return out.str();
}

// Compares one measured tone (and the silence up to `next`) with the table,
// and adds a line to `report`.
void expectTone(const ExpectedTone& expected, const Stretch& tone, const Stretch* next,
                std::ostringstream& report) {
    const int rate = SoundServer::kSampleRate;
    const double pitchError = (tone.hertz - expected.frequency) / expected.frequency;
    const double ticks = framesToTicks(tone.frames, rate);
    EXPECT_LE(std::abs(pitchError), kPitchTolerance) << tone.hertz << " Hz";
    EXPECT_NEAR(ticks, expected.soundTicks, kTickTolerance);
    char line[160];
    std::snprintf(line, sizeof line, "%4d Hz: %8.2f Hz (%+.3f %%), %3d ticks: %7.2f (%+.2f)",
                  expected.frequency, tone.hertz, 100 * pitchError, expected.soundTicks, ticks,
                  ticks - expected.soundTicks);
    report << line;
    if (expected.silenceTicks > 0 && next != nullptr) {
        const double silence = framesToTicks(next->first - tone.end(), rate);
        EXPECT_NEAR(silence, expected.silenceTicks, kTickTolerance) << "the silence after it";
        std::snprintf(line, sizeof line, ", silence %2d ticks: %6.2f (%+.2f)",
                      expected.silenceTicks, silence, silence - expected.silenceTicks);
        report << line;
    }
    report << "\n";
}

TEST(TunesThroughASoundServer, WrongRightWrongAnswersSoundAtTheirPitchesAndLengths) {
    TempDir dir;
    std::string whyNot;
    const auto server = SoundServer::start(dir.path(), whyNot);
    if (!server) GTEST_SKIP() << "no sound server can run on this machine: " << whyNot;
    SinkRecording recording(*server, dir.path());

    dir.write("quest1", acceptableQuestionFile(kQuestions));
    LaunchOptions options;
    options.program = QUORVANE_BINARY;
    options.workingDirectory = dir.path();
    options.environment = server->clientEnvironment();
    {
        PtySession term(options);
        ASSERT_TRUE(term.waitForContains("QUIT THE PROGRAM"));
        term.type("a");
        for (const Answer& answer : kAnswers) {
            ASSERT_NO_FATAL_FAILURE(answerQuestion(term, answer));
        }
    }
    const std::vector<std::int16_t> samples = recording.finish();
    const std::vector<Stretch> tones = testing::tonesOf(samples, SoundServer::kSampleRate);

    std::size_t expectedCount = 0;
    for (const ExpectedTune& tune : kWrongRightWrong) expectedCount += tune.tones.size();
    ASSERT_EQ(tones.size(), expectedCount) << "tones recorded:\n"
                                           << describeTones(tones) << "the sound server's log:\n"
                                           << server->log() << "the recorder's log:\n"
                                           << recording.log();

    std::ostringstream report;
    std::size_t index = 0;
    for (const ExpectedTune& tune : kWrongRightWrong) {
        report << tune.name << ":\n";
        for (std::size_t note = 0; note < tune.tones.size(); ++note, ++index) {
            SCOPED_TRACE(std::string(tune.name) + ", note " + std::to_string(note + 1));
            const Stretch* next = index + 1 < tones.size() ? &tones[index + 1] : nullptr;
            report << "  note " << note + 1 << ": ";
            expectTone(tune.tones[note], tones[index], next, report);
        }
    }
    std::cout << report.str();
}

}  // namespace
}  // namespace quorvane::e2e
