#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "quiz/RunContext.hpp"

namespace quorvane {

// One row of the main menu.
struct MenuEntry {
    enum class Action { runTest, quit };

    char letter;
    std::string_view text;
    Action action;
    std::string_view fileName;  // the question file of a test; empty for quit
};

inline constexpr std::array<MenuEntry, 4> kMenuEntries = {{
    {'A', "The Legacy of Quorvane Part I", MenuEntry::Action::runTest, "quest1"},
    {'B', "The Legacy of Quorvane Part II", MenuEntry::Action::runTest, "quest2"},
    {'C', "Advanced Level Quorvane Test", MenuEntry::Action::runTest, "quest3"},
    {'D', "QUIT THE PROGRAM", MenuEntry::Action::quit, ""},
}};

// Runs one test from its question file and returns when it is over.
using TestRunner = std::function<void(RunContext&, std::string_view fileName)>;

// Resets the program's state, draws the menu and waits for a letter A to D in
// either case; every other key is ignored.
const MenuEntry& showMainMenu(RunContext& context);

// The program's outer loop: the menu, a test, the menu again, until quitting
// ends the program by throwing NormalEnd.
[[noreturn]] void runProgram(RunContext& context, const TestRunner& runTest);

}  // namespace quorvane
