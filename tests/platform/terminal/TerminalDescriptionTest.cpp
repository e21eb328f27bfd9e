/*
 * Checks the strings that a TerminalDescription takes from the terminfo entry named by TERM, and
 * the function that strips padding from such strings. The tests set TERM before they build a
 * description, and most use entries installed on the system. One fixture compiles an entry of its
 * own with tic and points TERMINFO at it, to reach a case that depends on a missing capability.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "terminal/TerminalDescription.hpp"

namespace quorvane {
namespace {

struct PaddingRow {
    const char* in;
    const char* out;
};

// A delay is a number between $< and >, perhaps with a fraction, a star or a slash. Text that only
// resembles one, with no number or no closing bracket, has to come through unchanged.
TEST(WithoutPadding, RemovesDelaysAndKeepsEverythingElse) {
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
        // The capabilities are numbered from 0 without gaps up to the count, so the cast reaches
        // each of them, including those a description lacks.
        for (std::size_t i = 0; i < kCapabilityCount; ++i)
            sent += description.text(static_cast<Capability>(i));
        EXPECT_EQ(sent.find("$<"), std::string::npos) << sent;
        // Guards the check above, which would also pass if the description had given nothing but
        // empty strings.
        EXPECT_FALSE(strings.moveTo(3, 4).empty());
    }
}

// A description of its own, compiled with tic into a folder that TERMINFO names.
class OwnDescription : public ::testing::Test {
  protected:
    void TearDown() override {
        // Without this, later tests in the process would go on looking for their terminals in the
        // folder removed below.
        unsetenv("TERMINFO");
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    bool compile(const std::string& source) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("quorvane-terminfo-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        // The temporary stream is closed at the end of the statement, so the whole source is on
        // disk before tic reads it.
        std::ofstream(folder_ / "source") << source;
        const std::string command =
            "tic -o '" + folder_.string() + "' '" + (folder_ / "source").string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return false;
        // Set only once tic has succeeded; after a failure the function returns false and the
        // lookup of descriptions is left as it was.
        setenv("TERMINFO", folder_.c_str(), 1);
        return true;
    }

  private:
    std::filesystem::path folder_;
};

// The screen is cleared by going home and erasing below: where the
// description has no `home`, the cursor goes to row 0, column 0 by `cup`.
TEST_F(OwnDescription, ClearingGoesHomeByCupWhereThereIsNoHome) {
    ASSERT_TRUE(
        compile("quorvane-nohome|a terminal without home,\n"
                "\tcols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH, ed=\\E[J, el=\\E[K,\n"))
        << "tic (package ncurses-bin) could not compile the description";
    setenv("TERM", "quorvane-nohome", 1);
    const TerminalDescription description(-1);
    // Makes sure that the entry really lacks home, so that the next lines test the way through
    // cup. Its %i adds one to both parameters, which turns row 0, column 0 into 1;1, and the
    // erasing string follows.
    EXPECT_FALSE(description.has(Capability::home));
    EXPECT_EQ(description.clearScreen(), "\033[1;1H\033[J");
    EXPECT_EQ(description.frameStrings().clearScreen, "\033[1;1H\033[J");
}

TEST(TerminalDescription, ClearingGoesHomeByHomeWhereThereIsOne) {
    setenv("TERM", "xterm-256color", 1);
    const TerminalDescription description(-1);
    EXPECT_EQ(description.clearScreen(), "\033[H\033[J");
}

// What a description lacks is absent, not an empty string that might be sent;
// the keys come with it.
TEST(TerminalDescription, TellsWhatItHasAndReadsItsKeys) {
    struct Row {
        const char* term;
        bool alternateScreen;
    };
    for (const Row row : {Row{"xterm-256color", true}, Row{"linux", false}, Row{"vt100", false}}) {
        SCOPED_TRACE(row.term);
        setenv("TERM", row.term, 1);
        const TerminalDescription description(-1);
        EXPECT_EQ(description.has(Capability::enterAlternateScreen), row.alternateScreen);
        // The two answers have to agree: the text is empty exactly when the capability is reported
        // as absent.
        EXPECT_EQ(description.text(Capability::enterAlternateScreen).empty(), !row.alternateScreen);
        EXPECT_TRUE(description.has(Capability::moveTo));
        // Rows and columns are passed counting from 0 and sent counting from 1, so 2, 3 becomes
        // 3;4.
        EXPECT_EQ(description.text(Capability::moveTo, 2, 3), "\033[3;4H");
        const auto& keys = description.keys();
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [](const KeySequence& key) {
            return key.key == Key::extended(keys::kUp) && key.bytes.starts_with("\033");
        }));
    }
}

}  // namespace
}  // namespace quorvane
