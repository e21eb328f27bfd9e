#include "sound/TunePlayer.hpp"

#include <signal.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "sound/SilentOutput.hpp"
#include "sound/ToneSample.hpp"

namespace quorvane {

namespace {

// The sample at which tick `ticks` of a timeline begins. Taken from the start
// of the timeline each time, so the fractions of a sample never add up.
std::int64_t frameAtTick(std::int64_t ticks) {
    return ticks * ToneOutput::kSampleRate * kMusicTickCounts / kTimerCounts;
}

// Rounded up: a caller let go at this time has at most the tick's remainder left.
std::int64_t ticksToMicros(std::int64_t ticks) {
    const std::int64_t numerator = ticks * kMusicTickCounts * 1000000;
    return (numerator + kTimerCounts - 1) / kTimerCounts;
}

std::int64_t frameToMicros(std::int64_t frame) {
    return frame * 1000000 / ToneOutput::kSampleRate;
}

constexpr std::int64_t kChunkFrames = ToneOutput::kSampleRate / 100;

// A tone (or a silence, at frequency 0) on a timeline, in samples from its
// start; the timeline's sample 0 is heard at `timelineStart`.
struct Segment {
    std::uint64_t timeline = 0;
    std::int64_t timelineStart = 0;
    int frequency = 0;
    std::int64_t firstFrame = 0;
    std::int64_t endFrame = 0;
};

}  // namespace

struct TunePlayer::Shared {
    Shared(Clock& clock, OutputOpener opener) : clock(clock), openOutput(std::move(opener)) {}

    // Once `quit` is set, the player thread touches nothing but this: the
    // clock and the program may be gone.
    Clock& clock;
    const OutputOpener openOutput;

    std::mutex mutex;  // guards everything below but output
    std::condition_variable wake;
    std::deque<Segment> queue;
    std::uint64_t generation = 0;  // counts resets
    bool quit = false;
    bool finished = false;  // the player thread has let go of the output
    // The current timeline: the notes queued on it and their ticks so far,
    // and how late the device turned out to play it, once known.
    std::uint64_t timeline = 0;
    std::int64_t timelineStart = 0;
    std::vector<MusicNote> timelineNotes;
    std::int64_t timelineTicks = 0;  // a long tune's ticks do not fit an int
    std::optional<std::int64_t> timelineLate;

    std::unique_ptr<ToneOutput> output;  // the player thread only

    bool interrupted(std::uint64_t seen) const { return quit || generation != seen; }

    // A device that plays later than planned holds the caller back as long;
    // one that takes the samples early (a file, nothing at all) does not hurry it.
    std::int64_t lateMicros() const { return std::max<std::int64_t>(0, timelineLate.value_or(0)); }

    void playSegment(std::unique_lock<std::mutex>& lock, const Segment& segment,
                     std::uint64_t seen);
    bool sleepUntil(std::unique_lock<std::mutex>& lock, std::int64_t micros, std::uint64_t seen);
};

TunePlayer::TunePlayer(Clock& clock, OutputOpener openOutput, std::int64_t startLeadMicros,
                       std::chrono::milliseconds endGrace)
    : clock_(clock),
      startLead_(startLeadMicros),
      endGrace_(endGrace),
      shared_(std::make_shared<Shared>(clock, std::move(openOutput))) {
    // The player thread starts with every signal blocked, so that they all go
    // to the program's thread, whose handlers look after the terminal; all but
    // a fault of its own, whose handler gives the terminal back before the end.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, fault);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread(playerLoop, shared_).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The thread is waited for as long as the grace: a device write that blocks
// longer (a stopped sound server) is left to the thread, which ends on its
// own if the write ever returns, or with the process.
TunePlayer::~TunePlayer() {
    std::unique_lock lock(shared_->mutex);
    shared_->quit = true;
    shared_->wake.notify_all();
    shared_->wake.wait_for(lock, endGrace_, [&] { return shared_->finished; });
}

void TunePlayer::startMusic(std::string_view tune) {
    const MusicSchedule schedule = scheduleMusic(state_, tune);
    state_ = schedule.state;
    goOnAt_.reset();
    if (schedule.notes.empty()) return;

    Shared& s = *shared_;
    {
        std::lock_guard lock(s.mutex);
        const std::int64_t now = clock_.monotonicMicros();
        const std::int64_t end = s.timelineStart + ticksToMicros(s.timelineTicks) + s.lateMicros();
        if (s.timelineNotes.empty() || now >= end) startTimeline(now);
        for (const MusicNote& note : schedule.notes) {
            queueSegment(note.frequency, note.soundTicks);
            if (note.silenceTicks > 0) queueSegment(0, note.silenceTicks);
        }
        s.timelineNotes.insert(s.timelineNotes.end(), schedule.notes.begin(), schedule.notes.end());
        goOnAt_ = s.timelineStart + ticksToMicros(returnTick(s.timelineNotes));
    }
    s.wake.notify_all();
}

int TunePlayer::msBeforeGoingOn() {
    if (!goOnAt_) return 0;
    std::int64_t target = 0;
    {
        std::lock_guard lock(shared_->mutex);
        target = *goOnAt_ + shared_->lateMicros();
    }
    const std::int64_t now = clock_.monotonicMicros();
    if (now >= target) return 0;
    return static_cast<int>((target - now + 999) / 1000);
}

void TunePlayer::resetMusic() {
    state_ = MusicState{};
    goOnAt_.reset();
    Shared& s = *shared_;
    {
        std::lock_guard lock(s.mutex);
        ++s.generation;
        s.queue.clear();
        s.timelineNotes.clear();
        s.timelineTicks = 0;
    }
    s.wake.notify_all();
}

void TunePlayer::startTimeline(std::int64_t now) {
    Shared& s = *shared_;
    ++s.timeline;
    s.timelineStart = now + startLead_;
    s.timelineNotes.clear();
    s.timelineTicks = 0;
    s.timelineLate.reset();
}

void TunePlayer::queueSegment(int frequency, int ticks) {
    Shared& s = *shared_;
    const std::int64_t first = frameAtTick(s.timelineTicks);
    s.timelineTicks += ticks;
    s.queue.push_back(
        {s.timeline, s.timelineStart, frequency, first, frameAtTick(s.timelineTicks)});
}

// Every call into the output is made without the lock, so that an output that
// blocks (a stalled sound server) never holds up the program's thread.
void TunePlayer::playerLoop(const std::shared_ptr<Shared>& shared) {
    Shared& s = *shared;
    std::unique_lock lock(s.mutex);
    std::uint64_t seen = s.generation;
    for (;;) {
        s.wake.wait(lock, [&] { return s.interrupted(seen) || !s.queue.empty(); });
        if (s.quit) break;
        if (s.generation != seen) {
            seen = s.generation;
            if (s.output) {
                lock.unlock();
                s.output->silence();
                lock.lock();
            }
            continue;
        }
        if (!s.output) {
            lock.unlock();
            std::unique_ptr<ToneOutput> opened = s.openOutput();
            lock.lock();
            s.output = opened ? std::move(opened) : makeSilentOutput();
            continue;
        }
        const Segment segment = s.queue.front();
        s.queue.pop_front();
        s.playSegment(lock, segment, seen);
    }
    lock.unlock();
    if (s.output) s.output->silence();
    s.output.reset();
    lock.lock();
    s.finished = true;
    s.wake.notify_all();
}

// Hands the segment over in chunks, each when its time comes: a device is
// kept its lead ahead of what it plays, and nothing is handed over before the
// timeline starts, so even an output that takes everything at once keeps the
// tune's pace.
void TunePlayer::Shared::playSegment(std::unique_lock<std::mutex>& lock, const Segment& segment,
                                     std::uint64_t seen) {
    std::array<std::int16_t, kChunkFrames> chunk{};
    const std::int64_t frames = segment.endFrame - segment.firstFrame;
    for (std::int64_t done = 0; done < frames;) {
        const std::int64_t count = std::min(kChunkFrames, frames - done);
        const std::int64_t due = segment.timelineStart + frameToMicros(segment.firstFrame + done);
        const std::int64_t handOver = std::max(segment.timelineStart, due - output->leadMicros());
        if (!sleepUntil(lock, handOver, seen)) return;

        for (std::int64_t i = 0; i < count; ++i) {
            chunk[static_cast<std::size_t>(i)] =
                segment.frequency == 0 ? std::int16_t{0}
                                       : toneSample(segment.frequency, done + i, frames);
        }
        lock.unlock();
        const ToneOutput::Written written =
            output->write(std::span(chunk.data(), static_cast<std::size_t>(count)));
        lock.lock();
        if (quit) return;
        const std::int64_t now = clock.monotonicMicros();

        if (!written.ok) {
            // Closed without the lock, as every call into a device.
            std::unique_ptr<ToneOutput> broken = std::exchange(output, makeSilentOutput());
            lock.unlock();
            broken.reset();
            lock.lock();
            if (quit) return;
        } else if (written.heardInMicros && segment.timeline == timeline) {
            const std::int64_t late = now + *written.heardInMicros - due;
            // The device's own figure is coarse; the smallest is the truest.
            timelineLate = std::min(timelineLate.value_or(late), late);
        }
        done += count;
    }
}

bool TunePlayer::Shared::sleepUntil(std::unique_lock<std::mutex>& lock, std::int64_t micros,
                                    std::uint64_t seen) {
    while (!interrupted(seen)) {
        const std::int64_t now = clock.monotonicMicros();
        if (now >= micros) return true;
        wake.wait_for(lock, std::chrono::microseconds(micros - now));
    }
    return false;
}

std::unique_ptr<MusicPlayer> makeTunePlayer(Clock& clock) {
    return std::make_unique<TunePlayer>(clock, openToneOutput);
}

}  // namespace quorvane
