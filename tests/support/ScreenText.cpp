/*
 * Turns a Screen into rows of characters or colour letters and compares them with the grid a test
 * expects. expectScreen and expectColors share expectGrid, which takes the function that renders
 * an actual row. Both sides lose the same trailing character, so the padding at the end of a row
 * never causes a difference.
 */
#include "support/ScreenText.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace quorvane::testing {

namespace {

std::vector<std::string> gridRows(std::string_view rows) {
    // Lets a raw string start its first row on the line below the opening quote; just one newline
    // is dropped.
    if (!rows.empty() && rows.front() == '\n') rows.remove_prefix(1);
    std::vector<std::string> result;
    std::string row;
    std::istringstream stream{std::string(rows)};
    while (std::getline(stream, row)) result.push_back(row);
    return result;
}

std::string rightTrimmed(std::string text, char trailing) {
    while (!text.empty() && text.back() == trailing) text.pop_back();
    return text;
}

// Trims the expected rows only, so actualRow must return its row already trimmed of the same
// character. It has to return void because ASSERT_EQ leaves the function with a plain return.
void expectGrid(std::string_view what, std::string_view rows,
                std::string (*actualRow)(const Screen&, int), const Screen& screen, char trailing) {
    const std::vector<std::string> expected = gridRows(rows);
    // Stops here on a wrong row count, which keeps expected[row - 1] below within bounds.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(Screen::kRows))
        << "the expected " << what << " grid needs 25 rows";
    // Differences are gathered over all rows and reported in one failure, so one run shows every
    // row that is wrong.
    std::string differences;
    for (int row = 1; row <= Screen::kRows; ++row) {
        const std::string want = rightTrimmed(expected[row - 1], trailing);
        const std::string got = actualRow(screen, row);
        if (want != got) {
            differences += "row " + std::to_string(row) + "\n  expected: \"" + want +
                           "\"\n  actual:   \"" + got + "\"\n";
        }
    }
    EXPECT_TRUE(differences.empty()) << what << " differs:\n" << differences;
}

}  // namespace

std::string screenText(const Screen& screen) {
    std::string text;
    for (int row = 1; row <= Screen::kRows; ++row) text += trimmedRow(screen, row) + "\n";
    return text;
}

std::string rows(std::initializer_list<std::pair<int, std::string>> shown) {
    std::string lines[Screen::kRows];
    // Row numbers start at 1 and must not exceed Screen::kRows. Rows not given stay empty, and a
    // later pair for the same row replaces the earlier one.
    for (const auto& [row, text] : shown) lines[row - 1] = text;
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

std::string trimmedRow(const Screen& screen, int row) {
    return rightTrimmed(screen.rowText(row), ' ');
}

std::string colorRow(const Screen& screen, int row) {
    static constexpr std::string_view kLetters = "0123456789ABCDEFghijklmnopqrstuv";
    std::string letters;
    for (int column = 1; column <= Screen::kColumns; ++column) {
        const Cell& cell = screen.at(row, column);
        // The mask keeps the index within the 32 letters: 14 gives E, 20 gives k, and 33 would
        // wrap to 1. A blank cell gives a dot whatever its colour.
        letters += cell.ch == ' ' ? '.' : kLetters[cell.fg & 31];
    }
    return rightTrimmed(letters, '.');
}

void expectScreen(const Screen& screen, std::string_view rows) {
    expectGrid("screen", rows, &trimmedRow, screen, ' ');
}

void expectColors(const Screen& screen, std::string_view rows) {
    std::string dotted(rows);
    // colorRow writes blank cells as dots, so a blank between two letters would otherwise count as
    // a difference.
    std::replace(dotted.begin(), dotted.end(), ' ', '.');
    expectGrid("colour", dotted, &colorRow, screen, '.');
}

bool screenShows(const Screen& screen, std::string_view text) {
    // Each row is searched by itself, so text that runs on from one row to the next is not found.
    for (int row = 1; row <= Screen::kRows; ++row) {
        if (screen.rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace quorvane::testing
