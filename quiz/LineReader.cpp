#include "quiz/LineReader.hpp"

#include <limits>
#include <memory>
#include <utility>

namespace quorvane {

namespace {

constexpr int kCr = 13;
constexpr int kLf = 10;
constexpr int kNul = 0;
constexpr int kCtrlZ = 26;

}  // namespace

bool LineReader::stop(Stop why) {
    done_ = true;
    beyondLimits_ = why == Stop::beyondLimits;
    return false;
}

bool LineReader::take(int byte) {
    if (done_) return false;
    if (byte < 0 || byte == kCtrlZ) return stop(Stop::endOfFile);
    if (afterLineEndCr_ && byte == kLf) {
        afterLineEndCr_ = false;
        return true;
    }
    const bool afterOrdinaryLf = afterOrdinaryLf_;
    afterLineEndCr_ = false;
    afterOrdinaryLf_ = false;
    // Any byte left to read starts a line, even one that is then dropped.
    if (!inLine_) {
        if (run_.lineCount == kMaxLines) return stop(Stop::beyondLimits);
        run_.line(++run_.lineCount).clear();
        inLine_ = true;
    }
    if (byte == kCr && !afterOrdinaryLf) {
        inLine_ = false;
        afterLineEndCr_ = true;
        return true;
    }
    if (byte == kNul) return true;
    run_.line(run_.lineCount).push_back(static_cast<char>(byte));
    afterOrdinaryLf_ = byte == kLf;
    if (++run_.contentTotal > totalLimit_) return stop(Stop::beyondLimits);
    return true;
}

std::vector<std::string> readLines(std::string_view bytes) {
    std::vector<std::string> lines;
    // The quiz's reader fills one TestRun of at most 700 lines. A full one stops
    // before the byte that starts the next line, so a fresh reader given that
    // byte goes on exactly where the full one left off.
    auto run = std::make_unique<TestRun>();
    auto reader = std::make_unique<LineReader>(*run, std::numeric_limits<long>::max());
    const auto keep = [&] {
        for (int i = 1; i <= run->lineCount; ++i) lines.push_back(std::move(run->line(i)));
    };
    std::size_t at = 0;
    for (;;) {
        const int byte = at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : -1;
        if (reader->take(byte)) {
            ++at;
            continue;
        }
        keep();
        if (!reader->beyondLimits()) break;
        run = std::make_unique<TestRun>();
        reader = std::make_unique<LineReader>(*run, std::numeric_limits<long>::max());
    }
    return lines;
}

}  // namespace quorvane
