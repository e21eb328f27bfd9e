// What each fuzz target asks of the program for one input. The same checks run
// under libFuzzer (fuzz/*_fuzzer.cpp) and, for every input that ever broke
// one, as regression tests (tests/robustness/FuzzRegressionTest.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

namespace quorvane::fuzz {

// A rule the program broke for an input: a finding, like a crash.
class CheckFailed : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Any bytes as a question file in `scratch`: read by the loader from a real
// file, padded to an accepted total when it is not one, indexed, and when
// accepted ordered for two rounds and asked once, slot by slot. Rejection and
// the failure stop are allowed endings; only where the question's rows predict
// it may asking stop with "Illegal function call".
void checkQuestionFile(std::span<const std::uint8_t> bytes, const std::filesystem::path& scratch);

// Three bytes of player state (tempo, octave, default length, each mapped into
// its range) and the rest as a music string: the schedule's notes, ticks and
// return moment stay within their rules, and the state left is valid.
void checkMusic(std::span<const std::uint8_t> bytes);

// Three bytes of start position and screen width, then keys (a 0 byte and the
// next one make an extended key): readLine on the in-memory console returns
// what the line editor and the value rules give for the same keys, beeps once
// per refused key, and ends at column 1 of a row on the screen.
void checkLineInput(std::span<const std::uint8_t> bytes);

// One byte choosing UTF-8 or a single-byte character set and where to cut,
// then the bytes a terminal sends: the key decoder always makes progress,
// never uses more bytes than it has, and gives the same keys whether the
// bytes arrive in one read or in two cut at any place.
void checkKeyBytes(std::span<const std::uint8_t> bytes);

}  // namespace quorvane::fuzz
