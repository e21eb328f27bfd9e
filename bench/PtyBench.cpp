// Measures one run of a terminal program in a pseudo-terminal and prints its
// figures as "name value" lines, for bench/run to gather:
//
//   bench_pty menu --cwd DIR --expect TEXT... -- PROGRAM ARGS...
//       time to the complete menu frame, its bytes, peak memory at the menu;
//   bench_pty idle --cwd DIR --expect TEXT... [--seconds S] [--quit KEY --goodbye TEXT] -- ...
//       CPU while the menu waits S seconds; with --quit, CPU during the goodbye pause;
//   bench_pty quiz --cwd DIR --file NAME -- PROGRAM
//       the question screen's bytes, echo latency and bytes per key, CPU during
//       both tunes, the next question screen's bytes, peak memory during a test.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "ProcessStats.hpp"
#include "console/Console.hpp"
#include "quiz/Asking.hpp"
#include "quiz/QuestionFile.hpp"
#include "sound/MusicSchedule.hpp"
#include "support/PtySession.hpp"
#include "support/TempDir.hpp"

namespace bench {

namespace {

using namespace std::chrono_literals;
using quorvane::pty::PtySession;
using quorvane::pty::VtScreen;

constexpr quorvane::pty::Duration kScreenDeadline = 10s;
// A frame is complete once every expected text shows and nothing more arrives for this long.
constexpr quorvane::pty::Duration kFrameQuiet = 150ms;
constexpr int kEchoKeys = 200;
constexpr quorvane::pty::Duration kEchoQuiet = 3ms;
constexpr std::string_view kPrompt = "Type your answer ? ";
constexpr std::string_view kRemaining = "questions remaining";
constexpr std::string_view kRight = "Very good.";
constexpr std::string_view kWrong = "Sorry. That is incorrect.";
constexpr char kEsc = '\033';

struct Options {
    std::string mode;
    std::filesystem::path cwd = ".";
    std::vector<std::string> expect;
    double seconds = 10;
    std::string quitKey;
    std::string goodbye;
    double pauseWindow = 4.5;
    std::string file;
    std::vector<std::string> command;
};

Options parse(int argc, char** argv) {
    if (argc < 2)
        throw std::runtime_error("usage: bench_pty menu|idle|quiz [options] -- program args...");
    Options options;
    options.mode = argv[1];
    int i = 2;
    auto value = [&](const char* name) -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(std::string(name) + " needs a value");
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            options.command.assign(argv + i + 1, argv + argc);
            break;
        }
        if (arg == "--cwd")
            options.cwd = value("--cwd");
        else if (arg == "--expect")
            options.expect.push_back(value("--expect"));
        else if (arg == "--seconds")
            options.seconds = std::stod(value("--seconds"));
        else if (arg == "--quit")
            options.quitKey = value("--quit");
        else if (arg == "--goodbye")
            options.goodbye = value("--goodbye");
        else if (arg == "--pause-window")
            options.pauseWindow = std::stod(value("--pause-window"));
        else if (arg == "--file")
            options.file = value("--file");
        else
            throw std::runtime_error("unknown option " + arg);
    }
    if (options.command.empty()) throw std::runtime_error("no program given after --");
    return options;
}

void print(std::string_view name, double value) {
    std::printf("%.*s %.4f\n", static_cast<int>(name.size()), name.data(), value);
}

// The process's memory now, as `when`_hwm_kb, `when`_uss_kb (of which
// `when`_dirty_kb written), `when`_pss_kb. VmHWM is the peak of resident
// pages, shared ones counted whole; USS is what only this process holds (what
// ending it would free), PSS its pages with each shared page divided among the
// processes that map it. The clean part of USS is pages of files (the program,
// its libraries) that no other process maps at the moment, so it moves with
// the machine; the written part is the program's own doing.
void printMemory(std::string_view when, pid_t pid) {
    const std::string prefix(when);
    print(prefix + "_hwm_kb", static_cast<double>(procKb(pid, "status", "VmHWM")));
    const long clean = procKb(pid, "smaps_rollup", "Private_Clean");
    const long dirty = procKb(pid, "smaps_rollup", "Private_Dirty");
    print(prefix + "_uss_kb", clean < 0 || dirty < 0 ? -1.0 : static_cast<double>(clean + dirty));
    print(prefix + "_dirty_kb", static_cast<double>(dirty));
    print(prefix + "_pss_kb", static_cast<double>(procKb(pid, "smaps_rollup", "Pss")));
}

double ms(std::int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

// The same for every program measured: nothing inherited but what a terminal
// user would have, and a HOME of its own so that no personal settings apply,
// with the runtime folder a login session has (the sound server's client
// library, which ALSA loads, would otherwise leave a /tmp/pulse-* each run).
quorvane::pty::LaunchOptions launchOptions(const Options& options,
                                           const quorvane::testing::TempDir& home) {
    quorvane::pty::LaunchOptions launch;
    launch.program = options.command.front();
    launch.args.assign(options.command.begin() + 1, options.command.end());
    launch.environment["HOME"] = home.path().string();
    const std::filesystem::path runtime = home.path() / "runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    launch.environment["XDG_RUNTIME_DIR"] = runtime.string();
    launch.workingDirectory = options.cwd;
    return launch;
}

// Lets the time pass until `untilNs` while the driver reads on.
void sleepUntil(std::int64_t untilNs) {
    const std::int64_t left = untilNs - quorvane::pty::nowNs();
    if (left > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(left));
}

[[noreturn]] void lost(const PtySession& session, const std::string& what) {
    throw std::runtime_error("timed out waiting for " + what + "; the screen:\n" +
                             session.screen().dump());
}

std::int64_t require(const PtySession& session, std::optional<std::int64_t> at,
                     const std::string& what) {
    if (!at) lost(session, what);
    return *at;
}

bool showsAll(const VtScreen& screen, const std::vector<std::string>& texts) {
    return std::all_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return screen.contains(text); });
}

// Waits for the menu frame; returns the time of its last byte.
std::int64_t waitForMenu(PtySession& session, const Options& options) {
    require(session,
            session.waitFor([&](const VtScreen& s) { return showsAll(s, options.expect); },
                            kScreenDeadline),
            "the menu");
    return session.waitQuiet(kFrameQuiet, kScreenDeadline);
}

void runMenu(const Options& options) {
    const quorvane::testing::TempDir home("bench-home");
    PtySession session(launchOptions(options, home));
    const std::int64_t frameEnd = waitForMenu(session, options);
    print("menu_ms", ms(frameEnd - session.startNs()));
    print("first_byte_ms", ms(session.firstByteNs() - session.startNs()));
    print("menu_bytes", static_cast<double>(session.bytesRead()));
    printMemory("menu", session.pid());
    session.stop(SIGTERM, 2s);
}

void runIdle(const Options& options) {
    const quorvane::testing::TempDir home("bench-home");
    PtySession session(launchOptions(options, home));
    waitForMenu(session, options);
    const CpuSample idleFrom = sampleCpu(session.pid());
    sleepUntil(idleFrom.atNs + static_cast<std::int64_t>(options.seconds * 1e9));
    const CpuSample idleTo = sampleCpu(session.pid());
    print("idle_cpu_pct", cpuPercent(idleFrom, idleTo));
    print("idle_cpu_exact_pct", cpuPercentExact(idleFrom, idleTo));
    print("idle_bytes", static_cast<double>(session.bytesRead()));
    if (options.quitKey.empty()) {
        session.stop(SIGTERM, 2s);
        return;
    }
    session.sendRaw(options.quitKey);
    const std::int64_t shown =
        require(session,
                session.waitFor([&](const VtScreen& s) { return s.contains(options.goodbye); },
                                kScreenDeadline),
                "the goodbye text");
    const CpuSample pauseFrom = sampleCpu(session.pid());
    sleepUntil(pauseFrom.atNs + static_cast<std::int64_t>(options.pauseWindow * 1e9));
    const CpuSample pauseTo = sampleCpu(session.pid());
    print("pause_cpu_pct", cpuPercent(pauseFrom, pauseTo));
    print("pause_cpu_exact_pct", cpuPercentExact(pauseFrom, pauseTo));
    if (!session.waitForExit(kScreenDeadline)) lost(session, "the end of the program");
    print("pause_ms", ms(session.lastByteNs() - shown));
}

// ------------------------------------------------------------------ the quiz

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// The question file as the program reads it.
std::unique_ptr<quorvane::TestRun> loadQuestions(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    auto run = std::make_unique<quorvane::TestRun>();
    quorvane::LineReader reader(*run, 1L << 30);
    for (const char c : bytes) {
        if (!reader.take(static_cast<unsigned char>(c))) break;
    }
    reader.take(-1);
    if (quorvane::indexQuestions(*run) == quorvane::FileVerdict::rejected)
        throw std::runtime_error("the question file is rejected");
    return run;
}

// The answer of the question on the screen, found by its text lines (rows 11 on).
std::string answerShown(const VtScreen& screen, const quorvane::TestRun& run) {
    for (int k = 1; k <= run.questionCount; ++k) {
        const quorvane::QuestionRecord& record = run.question(k);
        bool same = record.textCount > 0;
        for (int j = 1; j <= record.textCount && same; ++j) {
            same = trimmed(screen.row(10 + j)) == trimmed(run.line(record.aMarkerLine + j));
        }
        if (same) return run.line(record.cMarkerLine + 1);
    }
    throw std::runtime_error("the question on the screen is not in the file; the screen:\n" +
                             screen.dump());
}

double tuneSeconds(quorvane::MusicState& state, std::string_view tune) {
    const quorvane::MusicSchedule schedule = quorvane::scheduleMusic(state, tune);
    state = schedule.state;
    return static_cast<double>(quorvane::totalTicks(schedule.notes)) * quorvane::kMusicTickSeconds;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t index = static_cast<std::size_t>(std::ceil(p / 100.0 * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}

bool blankFrom(const VtScreen& screen, int row, int column, int count) {
    const std::string text = screen.row(row);
    return text.compare(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count),
                        std::string(static_cast<std::size_t>(count), ' ')) == 0;
}

void clearAnswer(PtySession& session, int row, int column, int count) {
    session.sendRaw(std::string(1, kEsc));
    require(session,
            session.waitFor([&](const VtScreen& s) { return blankFrom(s, row, column, count); },
                            kScreenDeadline),
            "the answer line to empty");
    session.waitQuiet(30ms, kScreenDeadline);
}

// Types one key and waits for it at (row, column); returns the latency in ms.
double typeAndWait(PtySession& session, char key, int row, int column) {
    const std::int64_t sent = session.sendRaw(std::string(1, key));
    const std::string expected(1, key);
    const std::int64_t echoed = require(
        session,
        session.waitFor(
            [&](const VtScreen& s) {
                return s.row(row).compare(static_cast<std::size_t>(column - 1), 1, expected) == 0;
            },
            kScreenDeadline),
        "the echo of a key");
    return ms(echoed - sent);
}

// Measures the CPU while a tune plays: from its verdict on the screen for the tune's length.
void measureTune(PtySession& session, std::string_view verdict, double seconds, const char* name) {
    require(
        session,
        session.waitFor([&](const VtScreen& s) { return s.contains(verdict); }, kScreenDeadline),
        std::string(verdict));
    const CpuSample from = sampleCpu(session.pid());
    sleepUntil(from.atNs + static_cast<std::int64_t>(seconds * 1e9));
    const CpuSample to = sampleCpu(session.pid());
    print(std::string(name) + "_cpu_pct", cpuPercent(from, to));
    print(std::string(name) + "_cpu_exact_pct", cpuPercentExact(from, to));
    print(std::string(name) + "_s", seconds);
}

void answer(PtySession& session, const std::string& text, int row, int column) {
    for (std::size_t i = 0; i < text.size(); ++i)
        typeAndWait(session, text[i], row, column + static_cast<int>(i));
    session.sendRaw("\r");
}

void runQuiz(const Options& options) {
    const auto run = loadQuestions(options.cwd / options.file);
    const std::vector<std::string> menu = {"QUIT THE PROGRAM"};
    const quorvane::testing::TempDir home("bench-home");
    PtySession session(launchOptions(options, home));
    require(session,
            session.waitFor([&](const VtScreen& s) { return showsAll(s, menu); }, kScreenDeadline),
            "the menu");
    session.waitQuiet(kFrameQuiet, kScreenDeadline);

    // The first question screen: from the key that chooses the test.
    std::size_t before = session.bytesRead();
    const std::int64_t chosen = session.sendRaw("A");
    require(session,
            session.waitFor([](const VtScreen& s) { return s.contains(kPrompt); }, kScreenDeadline),
            "the first question");
    const std::int64_t shown = session.waitQuiet(kFrameQuiet, kScreenDeadline);
    print("question_bytes", static_cast<double>(session.bytesRead() - before));
    print("question_ms", ms(shown - chosen));
    const auto [row, column] = session.screen().cursor;
    const std::string rightAnswer = answerShown(session.screen(), *run);

    // Echo: keys typed one at a time, each waited for; the line is emptied with
    // Esc before it would wrap, so every key is echoed within the one row.
    const int perRow = std::max(1, quorvane::Screen::kColumns - column);
    std::vector<double> latencies;
    std::vector<double> echoBytes;
    for (int i = 0; i < kEchoKeys; ++i) {
        const int at = i % perRow;
        if (at == 0 && i > 0) clearAnswer(session, row, column, perRow);
        before = session.bytesRead();
        latencies.push_back(
            typeAndWait(session, static_cast<char>('a' + i % 26), row, column + at));
        session.waitQuiet(kEchoQuiet, kScreenDeadline);
        echoBytes.push_back(static_cast<double>(session.bytesRead() - before));
    }
    print("echo_p50_ms", percentile(latencies, 50));
    print("echo_p99_ms", percentile(latencies, 99));
    print("echo_max_ms", percentile(latencies, 100));
    print("echo_bytes_p50", percentile(echoBytes, 50));
    print("echo_bytes_max", percentile(echoBytes, 100));
    clearAnswer(session, row, column, perRow);

    // A right answer and its tune; then the next question screen; then a wrong answer.
    quorvane::MusicState music;
    answer(session, rightAnswer, row, column);
    measureTune(session, kRight, tuneSeconds(music, quorvane::kRightTune), "tune_right");
    before = session.bytesRead();
    require(session,
            session.waitFor(
                [](const VtScreen& s) { return s.contains(kRemaining) && s.contains(kPrompt); },
                kScreenDeadline),
            "the next question");
    session.waitQuiet(kFrameQuiet, kScreenDeadline);
    print("next_question_bytes", static_cast<double>(session.bytesRead() - before));
    const auto [nextRow, nextColumn] = session.screen().cursor;
    answer(session, "Z", nextRow, nextColumn);
    measureTune(session, kWrong, tuneSeconds(music, quorvane::kWrongTune), "tune_wrong");
    printMemory("test", session.pid());
    session.stop(SIGTERM, 2s);
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
    try {
        const bench::Options options = bench::parse(argc, argv);
        if (options.mode == "menu")
            bench::runMenu(options);
        else if (options.mode == "idle")
            bench::runIdle(options);
        else if (options.mode == "quiz")
            bench::runQuiz(options);
        else
            throw std::runtime_error("unknown mode " + options.mode);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "bench_pty: %s\n", error.what());
        return 1;
    }
    return 0;
}
