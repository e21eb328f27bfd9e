// Every input that ever broke a fuzz check, kept under fixtures/<target>/, and
// the fuzzers' own seeds, replayed through the same checks without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzChecks.hpp"
#include "support/QuizSupport.hpp"

namespace quorvane {
namespace {

std::vector<std::filesystem::path> inputsOf(const std::string& target) {
    std::vector<std::filesystem::path> inputs;
    for (const char* root : {"tests/robustness/fixtures", "fuzz/seeds"}) {
        const std::filesystem::path directory =
            std::filesystem::path(QUORVANE_SOURCE_DIR) / root / target;
        if (!std::filesystem::is_directory(directory)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        }
    }
    return inputs;
}

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Check>
void replay(const std::string& target, Check check) {
    const auto inputs = inputsOf(target);
    EXPECT_FALSE(inputs.empty()) << "no seeds for " << target;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.string());
        const std::vector<std::uint8_t> bytes = bytesOf(input);
        try {
            check(std::span<const std::uint8_t>(bytes));
        } catch (const fuzz::CheckFailed& failed) {
            ADD_FAILURE() << failed.what();
        }
    }
}

TEST(FuzzRegression, QuestionFiles) {
    testing::ScratchDirectory scratch;
    replay("question_file", [&](auto bytes) { fuzz::checkQuestionFile(bytes, scratch.path()); });
}

TEST(FuzzRegression, MusicStrings) {
    replay("music", [](auto bytes) { fuzz::checkMusic(bytes); });
}

TEST(FuzzRegression, TypedLines) {
    replay("line_input", [](auto bytes) { fuzz::checkLineInput(bytes); });
}

TEST(FuzzRegression, KeyBytes) {
    replay("key_decoder", [](auto bytes) { fuzz::checkKeyBytes(bytes); });
}

// Beyond the fuzzers' input sizes: a tune of 480,000 whole notes at tempo 32
// lasts more ticks than an int holds.
TEST(FuzzRegression, AVeryLongTuneKeepsItsTicksInRange) {
    std::string tune = "X\x04\x03t32";  // tempo 120, octave 4, length 4, then t32
    for (int i = 0; i < 480000; ++i) tune += "c1";
    const std::vector<std::uint8_t> bytes(tune.begin(), tune.end());
    EXPECT_NO_THROW(fuzz::checkMusic(bytes));
}

}  // namespace
}  // namespace quorvane
