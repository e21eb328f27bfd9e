#include "sound/TunePlayer.hpp"

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace quorvane {

namespace {

// A tick is 2048 / 1193180 s.
constexpr std::int64_t kTickNumerator = 2048;
constexpr std::int64_t kTickDenominator = 1193180;

// The sample at which tick `ticks` of a timeline begins. Taken from the start
// of the timeline each time, so the fractions of a sample never add up.
std::int64_t frameAtTick(std::int64_t ticks) {
    return ticks * ToneOutput::kSampleRate * kTickNumerator / kTickDenominator;
}

// Rounded up: a caller let go at this time has at most the tick's remainder left.
std::int64_t ticksToMicros(std::int64_t ticks) {
    const std::int64_t numerator = ticks * kTickNumerator * 1000000;
    return (numerator + kTickDenominator - 1) / kTickDenominator;
}

std::int64_t frameToMicros(std::int64_t frame) {
    return frame * 1000000 / ToneOutput::kSampleRate;
}

constexpr std::int64_t kChunkFrames = ToneOutput::kSampleRate / 100;

}  // namespace

TunePlayer::TunePlayer(Clock& clock, OutputOpener openOutput, std::int64_t startLeadMicros)
    : clock_(clock), openOutput_(std::move(openOutput)), startLead_(startLeadMicros) {
    // The player thread starts with every signal blocked, so that they all go
    // to the program's thread, whose handlers look after the terminal; all but
    // a fault of its own, whose handler gives the terminal back before the end.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, fault);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    thread_ = std::thread([this] { playerLoop(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TunePlayer::~TunePlayer() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TunePlayer::playMusic(std::string_view tune) {
    const MusicSchedule schedule = scheduleMusic(state_, tune);
    state_ = schedule.state;
    if (schedule.notes.empty()) return;

    std::int64_t deadline = 0;
    {
        std::lock_guard lock(mutex_);
        const std::int64_t now = clock_.monotonicMicros();
        const std::int64_t end = timelineStart_ + ticksToMicros(timelineTicks_) + lateMicros();
        if (timelineNotes_.empty() || now >= end) startTimeline(now);
        for (const MusicNote& note : schedule.notes) {
            queueSegment(note.frequency, note.soundTicks);
            if (note.silenceTicks > 0) queueSegment(0, note.silenceTicks);
        }
        timelineNotes_.insert(timelineNotes_.end(), schedule.notes.begin(), schedule.notes.end());
        deadline = timelineStart_ + ticksToMicros(returnTick(timelineNotes_));
    }
    wake_.notify_all();
    waitUntil(deadline);
}

void TunePlayer::resetMusic() {
    state_ = MusicState{};
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        queue_.clear();
        timelineNotes_.clear();
        timelineTicks_ = 0;
    }
    wake_.notify_all();
}

void TunePlayer::startTimeline(std::int64_t now) {
    ++timeline_;
    timelineStart_ = now + startLead_;
    timelineNotes_.clear();
    timelineTicks_ = 0;
    timelineLate_.reset();
}

void TunePlayer::queueSegment(int frequency, int ticks) {
    const std::int64_t first = frameAtTick(timelineTicks_);
    timelineTicks_ += ticks;
    queue_.push_back({timeline_, timelineStart_, frequency, first, frameAtTick(timelineTicks_)});
}

// A device that plays later than planned holds the caller back as long;
// one that takes the samples early (a file, nothing at all) does not hurry it.
std::int64_t TunePlayer::lateMicros() const {
    return std::max<std::int64_t>(0, timelineLate_.value_or(0));
}

void TunePlayer::waitUntil(std::int64_t deadline) {
    for (;;) {
        std::int64_t target = 0;
        {
            std::lock_guard lock(mutex_);
            target = deadline + lateMicros();
        }
        const std::int64_t now = clock_.monotonicMicros();
        if (now >= target) return;
        clock_.wait(static_cast<int>((target - now + 999) / 1000));
    }
}

void TunePlayer::playerLoop() {
    std::unique_lock lock(mutex_);
    std::uint64_t generation = generation_;
    for (;;) {
        wake_.wait(lock, [&] { return interrupted(generation) || !queue_.empty(); });
        if (quit_) break;
        if (generation_ != generation) {
            generation = generation_;
            if (output_) output_->silence();
            continue;
        }
        if (!output_) {
            lock.unlock();
            std::unique_ptr<ToneOutput> opened = openOutput_();
            lock.lock();
            output_ = opened ? std::move(opened) : makeSilentOutput();
            continue;
        }
        const Segment segment = queue_.front();
        queue_.pop_front();
        playSegment(lock, segment, generation);
    }
    if (output_) output_->silence();
    output_.reset();
}

// Hands the segment over in chunks, each when its time comes: a device is
// kept its lead ahead of what it plays, and nothing is handed over before the
// timeline starts, so even an output that takes everything at once keeps the
// tune's pace.
void TunePlayer::playSegment(std::unique_lock<std::mutex>& lock, const Segment& segment,
                             std::uint64_t generation) {
    std::array<std::int16_t, kChunkFrames> chunk{};
    const std::int64_t frames = segment.endFrame - segment.firstFrame;
    for (std::int64_t done = 0; done < frames;) {
        const std::int64_t count = std::min(kChunkFrames, frames - done);
        const std::int64_t due = segment.timelineStart + frameToMicros(segment.firstFrame + done);
        const std::int64_t handOver = std::max(segment.timelineStart, due - output_->leadMicros());
        if (!sleepUntil(lock, handOver, generation)) return;

        for (std::int64_t i = 0; i < count; ++i) {
            chunk[static_cast<std::size_t>(i)] =
                segment.frequency == 0 ? std::int16_t{0}
                                       : toneSample(segment.frequency, done + i, frames);
        }
        lock.unlock();
        const ToneOutput::Written written =
            output_->write(std::span(chunk.data(), static_cast<std::size_t>(count)));
        const std::int64_t now = clock_.monotonicMicros();
        lock.lock();

        if (!written.ok) {
            output_ = makeSilentOutput();
        } else if (written.heardInMicros && segment.timeline == timeline_) {
            const std::int64_t late = now + *written.heardInMicros - due;
            // The device's own figure is coarse; the smallest is the truest.
            timelineLate_ = std::min(timelineLate_.value_or(late), late);
        }
        done += count;
    }
}

bool TunePlayer::sleepUntil(std::unique_lock<std::mutex>& lock, std::int64_t micros,
                            std::uint64_t generation) {
    while (!interrupted(generation)) {
        const std::int64_t now = clock_.monotonicMicros();
        if (now >= micros) return true;
        wake_.wait_for(lock, std::chrono::microseconds(micros - now));
    }
    return false;
}

std::unique_ptr<MusicPlayer> makeTunePlayer(Clock& clock) {
    return std::make_unique<TunePlayer>(clock, openToneOutput);
}

}  // namespace quorvane
