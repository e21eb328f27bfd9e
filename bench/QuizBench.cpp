// In-process timings of the test engine, on an in-memory console and a manual
// clock so that nothing waits:
//
//   bench_quiz DATA_DIR [ITERATIONS]
//
// load_index_us: the start of a test on the largest question file in DATA_DIR
// (openTest: the test's screen, loadQuestionFile, indexQuestions and the count
// line); round90_us: startRound of a test of 90 questions (the most a test
// holds). Each is the median (and p99) over ITERATIONS runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/Console.hpp"
#include "console/MemoryDisplay.hpp"
#include "quiz/QuestionFile.hpp"
#include "quiz/RoundOrder.hpp"
#include "quiz/TestFlow.hpp"
#include "system/ManualClock.hpp"
#include "system/Random.hpp"

namespace {

using quorvane::TestRun;
using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

void report(const char* name, const std::vector<double>& values) {
    std::printf("%s_us %.3f\n%s_p99_us %.3f\n", name, percentile(values, 50), name,
                percentile(values, 99));
}

std::string largestQuestionFile(const std::filesystem::path& dir) {
    std::string largest;
    std::uintmax_t size = 0;
    for (const char* name : {"quest1", "quest2", "quest3"}) {
        const std::uintmax_t here = std::filesystem::file_size(dir / name);
        if (here > size) {
            size = here;
            largest = name;
        }
    }
    std::printf("largest_file %s\nlargest_file_bytes %ju\n", largest.c_str(), size);
    return largest;
}

// A test of 90 questions within the file's capacities (700 lines, 300 choice
// lines): one text line and two or three choices each.
void fillNinetyQuestions(TestRun& run) {
    std::vector<std::string> lines;
    for (int k = 1; k <= quorvane::kMaxQuestions; ++k) {
        lines.push_back("AA");
        lines.push_back("Which of these is question number " + std::to_string(k) + "?");
        lines.push_back("QQ");
        lines.push_back("A) this one");
        lines.push_back("B) that one");
        if (k <= 69) lines.push_back("C) neither");
        lines.push_back("CC");
        lines.push_back("A");
    }
    lines.push_back("AA");
    quorvane::LineReader reader(run, 1L << 30);
    for (const std::string& line : lines) {
        for (const char c : line) reader.take(static_cast<unsigned char>(c));
        reader.take('\r');
        reader.take('\n');
    }
    reader.take(-1);
    if (reader.beyondLimits())
        throw std::logic_error("the 90-question test does not fit the tables");
    if (quorvane::indexQuestions(run) == quorvane::FileVerdict::rejected ||
        run.questionCount != quorvane::kMaxQuestions)
        throw std::logic_error("the 90-question test was not indexed");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc < 2) throw std::runtime_error("usage: bench_quiz DATA_DIR [ITERATIONS]");
        const std::filesystem::path dir = argv[1];
        const int iterations = argc > 2 ? std::stoi(argv[2]) : 2000;
        const std::string file = largestQuestionFile(dir);
        // The program opens its question files from its current directory.
        std::filesystem::current_path(dir);

        quorvane::ManualClock clock;
        quorvane::MemoryDisplay display(clock);
        quorvane::Console console(display, clock);

        std::vector<double> loads;
        for (int i = 0; i < iterations + 10; ++i) {
            auto run = std::make_unique<TestRun>();  // as a test starts: an empty TestRun
            const auto start = Clock::now();
            quorvane::openTest(console, *run, file);
            const auto end = Clock::now();
            if (i >= 10) loads.push_back(micros(end - start));  // the first runs warm the caches
        }
        report("load_index", loads);

        auto run = std::make_unique<TestRun>();
        fillNinetyQuestions(*run);
        quorvane::Random random;
        std::vector<double> rounds;
        for (int i = 0; i < iterations + 10; ++i) {
            clock.advance(1000 + 37 * (i % 50));  // rounds lie seconds apart
            const auto start = Clock::now();
            quorvane::startRound(*run, clock, random);
            const auto end = Clock::now();
            if (i >= 10) rounds.push_back(micros(end - start));
        }
        report("round90", rounds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_quiz: %s\n", error.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "bench_quiz: the question file was rejected\n");
        return 1;
    }
    return 0;
}
