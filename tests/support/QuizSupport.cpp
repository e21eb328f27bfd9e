#include "support/QuizSupport.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quorvane::testing {

namespace {

std::vector<std::string> gridRows(std::string_view rows) {
    if (!rows.empty() && rows.front() == '\n') rows.remove_prefix(1);
    std::vector<std::string> result;
    std::string row;
    std::istringstream stream{std::string(rows)};
    while (std::getline(stream, row)) result.push_back(row);
    return result;
}

std::string rightTrimmed(std::string text, std::string_view trailing = " ") {
    while (!text.empty() && trailing.find(text.back()) != std::string_view::npos) text.pop_back();
    return text;
}

std::string colorRow(const Screen& screen, int row) {
    static constexpr std::string_view kLetters = "0123456789ABCDEFghijklmnopqrstuv";
    std::string letters;
    for (int column = 1; column <= Screen::kColumns; ++column) {
        const Cell& cell = screen.at(row, column);
        letters += cell.ch == ' ' ? '.' : kLetters[cell.fg & 31];
    }
    return letters;
}

void expectGrid(std::string_view what, std::string_view rows,
                std::string (*actualRow)(const Screen&, int), const Screen& screen,
                std::string_view trailing) {
    const std::vector<std::string> expected = gridRows(rows);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(Screen::kRows))
        << "the expected " << what << " grid needs 25 rows";
    std::string differences;
    for (int row = 1; row <= Screen::kRows; ++row) {
        const std::string want = rightTrimmed(expected[row - 1], trailing);
        const std::string got = rightTrimmed(actualRow(screen, row), trailing);
        if (want != got) {
            differences += "row " + std::to_string(row) + "\n  expected: \"" + want +
                           "\"\n  actual:   \"" + got + "\"\n";
        }
    }
    EXPECT_TRUE(differences.empty()) << what << " differs:\n" << differences;
}

}  // namespace

void PauseRecorder::wait(int ms) {
    if (startPending_ || pauses_.empty()) {
        pauses_.push_back(Pause{console_.screen(), 0});
        log_.push_back("pause");
        startPending_ = false;
    }
    pauses_.back().ms += ms;
    lastWasWait_ = true;
    clock_.wait(ms);
}

ScratchDirectory::ScratchDirectory() : TempDir("quiz"), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
}

ScratchDirectory::~ScratchDirectory() {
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

std::string trimmedRow(const Screen& screen, int row) {
    return rightTrimmed(screen.rowText(row));
}

void expectScreen(const Screen& screen, std::string_view rows) {
    expectGrid("screen", rows, &trimmedRow, screen, " ");
}

void expectColors(const Screen& screen, std::string_view rows) {
    // A blank in the expected grid stands for a blank cell, as "." does.
    std::string dotted(rows);
    std::replace(dotted.begin(), dotted.end(), ' ', '.');
    expectGrid("colour", dotted, &colorRow, screen, ".");
}

bool screenShows(const Screen& screen, std::string_view text) {
    for (int row = 1; row <= Screen::kRows; ++row) {
        if (screen.rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace quorvane::testing
