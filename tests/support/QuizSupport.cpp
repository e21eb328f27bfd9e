/*
 * Moves the whole process into a scratch directory and back, and builds a TestRun from lines held
 * in memory.
 */
#include "support/QuizSupport.hpp"

#include <stdexcept>

namespace quorvane::testing {

ScratchDirectory::ScratchDirectory() : TempDir("quiz"), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
}

ScratchDirectory::~ScratchDirectory() {
    // Runs before TempDir's destructor, so the process has left the directory when it is removed;
    // the error code keeps a failed move from throwing here.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

std::unique_ptr<TestRun> runWithLines(std::initializer_list<std::string_view> lines) {
    return runWithLines(std::vector<std::string>(lines.begin(), lines.end()));
}

std::unique_ptr<TestRun> runWithLines(const std::vector<std::string>& lines) {
    if (lines.size() > static_cast<std::size_t>(kMaxLines))
        throw std::logic_error("too many lines");
    auto run = std::make_unique<TestRun>();
    for (const std::string& line : lines) {
        run->line(++run->lineCount) = line;
        run->contentTotal += static_cast<long>(line.size());
    }
    return run;
}

}  // namespace quorvane::testing
