#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "terminal/KeyCharset.hpp"
#include "terminal/LocaleGlyphs.hpp"

namespace quorvane {
namespace {

// Bytes of code page 437 that question files hold: é ü ─ │ ┌ █ ° ☺ ⌂.
struct Shown {
    std::uint8_t byte;
    const char* latin1;  // in an ISO-8859-1 locale
    const char* ascii;   // in the C locale
};
constexpr Shown kShown[] = {
    {0x82, "\xE9", "e"},
    {0x81, "\xFC", "u"},
    {0xC4, "-", "-"},
    {0xB3, "|", "|"},
    {0xDA, "+", "+"},
    {0xDB, "#", "#"},
    {0xF8, "\xB0", "o"},
    {0x01, "o", "o"},
    {'A', "A", "A"},
    {0x00, " ", " "},
    // The house, whose byte is DEL: sent raw, the terminal would show nothing
    // and the rest of its row would shift left.
    {0x7F, "^", "^"},
    {0x7E, "~", "~"},
};

// Sets the locale for one test and puts the C locale back afterwards.
class LocaleGlyphs : public ::testing::Test {
  protected:
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // A Latin-1 locale of its own, made with localedef in a temporary folder.
    bool useLatin1() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("quorvane-locale-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        const std::string command = "localedef -i en_US -f ISO-8859-1 '" +
                                    (folder_ / "en_US.ISO-8859-1").string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return false;
        setenv("LOCPATH", folder_.c_str(), 1);
        return std::setlocale(LC_ALL, "en_US.ISO-8859-1") != nullptr;
    }

  private:
    std::filesystem::path folder_;
};

TEST_F(LocaleGlyphs, TheCLocaleGetsAsciiLookAlikes) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const auto glyphs = localeGlyphs();
    for (const Shown& shown : kShown) {
        SCOPED_TRACE(static_cast<int>(shown.byte));
        EXPECT_EQ(glyphs[shown.byte], shown.ascii);
    }
    for (const std::string& glyph : glyphs) EXPECT_EQ(glyph.size(), 1u) << "one column, one byte";
}

TEST_F(LocaleGlyphs, ALatin1LocaleGetsItsOwnCharactersWhereItHasThem) {
    if (!useLatin1())
        GTEST_SKIP() << "no Latin-1 locale could be made (localedef, package locales)";
    const auto glyphs = localeGlyphs();
    for (const Shown& shown : kShown) {
        SCOPED_TRACE(static_cast<int>(shown.byte));
        EXPECT_EQ(glyphs[shown.byte], shown.latin1);
    }
    // Keys typed the other way: é and ü of Latin-1 are the PC's é and ü.
    const KeyCharset keys = localeKeyCharset();
    EXPECT_FALSE(keys.utf8);
    EXPECT_EQ(keys.highBytes[0xE9 - 0x80], 0x82);
    EXPECT_EQ(keys.highBytes[0xFC - 0x80], 0x81);
    EXPECT_EQ(keys.highBytes[0xA4 - 0x80], 0) << "the currency sign is not in code page 437";
}

TEST_F(LocaleGlyphs, AUtf8LocaleGetsTheGlyphsInUtf8) {
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    const auto glyphs = localeGlyphs();
    EXPECT_EQ(glyphs[0x82], "\u00E9");
    EXPECT_EQ(glyphs[0xC4], "\u2500");
    EXPECT_TRUE(localeKeyCharset().utf8);
}

}  // namespace
}  // namespace quorvane
