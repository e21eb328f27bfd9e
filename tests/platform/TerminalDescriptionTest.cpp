/*
 * Checks that terminfo delay marks such as $<5> are stripped, first on single strings and then on
 * the strings a description gives out for four values of TERM.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "terminal/TerminalDescription.hpp"

namespace quorvane {
namespace {

struct PaddingRow {
    const char* in;
    const char* out;
};

TEST(WithoutPadding, RemovesDelaysAndKeepsEverythingElse) {
    // The first five rows hold well-formed marks: a number, perhaps with a decimal, then perhaps *
    // or /. The others lack the number or a bracket, so they are plain text and stay.
    const PaddingRow rows[] = {
        {"\033[H$<5>", "\033[H"},
        {"$<2>\033[m\017$<2>", "\033[m\017"},
        {"\033[K$<3/>", "\033[K"},
        {"\033[L$<1*/>", "\033[L"},
        {"\033[%p1%dm$<10.5*>", "\033[%p1%dm"},
        {"costs $5", "costs $5"},
        {"$<>", "$<>"},
        {"$<5", "$<5"},
        {"$<x>", "$<x>"},
        {"", ""},
    };
    for (const PaddingRow& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(withoutPadding(row.in), row.out);
    }
}

// Descriptions whose strings carry padding: none of it is left in what the
// program sends.
TEST(TerminalDescription, NoStringItSendsCarriesPadding) {
    for (const char* term : {"vt100", "vt220", "xterm-256color", "linux"}) {
        SCOPED_TRACE(term);
        setenv("TERM", term, 1);
        const TerminalDescription description(-1);
        const TerminalStrings strings = description.frameStrings();
        std::string sent = strings.moveTo(3, 4) + strings.reset + strings.bold + strings.blink +
                           strings.clearScreen + strings.clearToEnd + strings.showCursor +
                           strings.hideCursor + strings.cursorUp(2) + strings.cursorRight(2);
        for (const char* name :
             {"smcup", "rmcup", "smkx", "rmkx", "bel", "sgr0", "cnorm", "civis"}) {
            sent += description.text(name);
        }
        EXPECT_EQ(sent.find("$<"), std::string::npos) << sent;
        // An empty string holds no "$<" either, so this keeps the check above from passing on a
        // description that gave nothing.
        EXPECT_FALSE(strings.moveTo(3, 4).empty());
    }
}

}  // namespace
}  // namespace quorvane
