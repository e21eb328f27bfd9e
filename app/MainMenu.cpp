/*
 * Draws the main menu, turns a key into one of its entries and alternates between menu and test.
 * runProgram calls showMainMenu, which resets the screen and the music before drawing, then either
 * passes the chosen entry's file name to the test runner or quits. Quitting throws NormalEnd, so
 * the loop has no return path and ends only by an exception.
 */
#include "app/MainMenu.hpp"

#include "console/PcColor.hpp"
#include "system/ProgramEnd.hpp"

namespace quorvane {

namespace {

constexpr std::string_view kTitle = "THE QUORVANE PROGRAM BY VELDRANE";
constexpr std::string_view kGoodbye = "Hope you enjoyed the program. Bye!";

// Every visit to the menu starts the program afresh: each test keeps its state
// in its own TestRun, which is gone by now, so only the music player is left.
void resetProgramState(RunContext& context) {
    context.music.resetMusic();
}

void drawMenu(Console& console) {
    console.setColor(pc::kBrightWhite, pc::kBlack, pc::kLightBlue);
    console.clearScreen();
    console.setColor(pc::kRed);
    console.moveCursor(5, 22);
    console.printText(kTitle, LineEnd::yes);
    console.setColor(pc::kBrightWhite, pc::kBlack);
    for (int i = 0; i < 4; ++i) console.printText("", LineEnd::yes);
    console.printText("               TYPE THE ", LineEnd::no);
    console.setColor(pc::kLightRed);
    console.printText("LETTER ", LineEnd::no);
    console.setColor(pc::kBrightWhite);
    console.printText("OF THE TEST THAT YOU WANT", LineEnd::yes);
    for (std::size_t i = 0; i < kMenuEntries.size(); ++i) {
        const MenuEntry& entry = kMenuEntries[i];
        // The index sets the row, so the four entries stand on rows 13 to 16.
        console.moveCursor(13 + static_cast<int>(i), 16);
        console.setColor(pc::kLightRed);
        console.printText(std::string_view(&entry.letter, 1), LineEnd::no);
        console.setColor(pc::kYellow);
        console.printText(") ", LineEnd::no);
        console.printText(entry.text, LineEnd::yes);
    }
}

const MenuEntry& waitForChoice(Console& console) {
    for (;;) {
        console.moveCursor(1, 57);
        int code = console.waitForKey().code;
        // Lower case folds into upper: 'b' is 98, becomes 66 and picks index 1. Other codes shift
        // too, but '{' goes from 123 to 91, past 'D', and the loop waits again.
        if (code > 96) code -= 32;
        // The index comes from the letter alone, so kMenuEntries must stay in the order A to D.
        if (code >= 'A' && code <= 'D') return kMenuEntries[static_cast<std::size_t>(code - 'A')];
    }
}

[[noreturn]] void quit(RunContext& context) {
    Console& console = context.console;
    console.clearScreen();
    console.moveCursor(15, 15);
    console.printText(kGoodbye, LineEnd::yes);
    console.pauseSeconds(5);
    console.clearScreen();
    throw NormalEnd(0);
}

}  // namespace

const MenuEntry& showMainMenu(RunContext& context) {
    Console& console = context.console;
    console.setTextMode(80);
    console.clearScreen();
    console.hideKeyLine();
    resetProgramState(context);
    drawMenu(console);
    return waitForChoice(console);
}

void runProgram(RunContext& context, const TestRunner& runTest) {
    context.console.clearScreen();
    context.console.hideKeyLine();
    for (;;) {
        const MenuEntry& entry = showMainMenu(context);
        if (entry.action == MenuEntry::Action::quit) quit(context);
        runTest(context, entry.fileName);
    }
}

}  // namespace quorvane
