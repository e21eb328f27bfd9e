#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

    // A locale of its own (`name`, as "en_US.ISO-8859-1"), made with
    // localedef in a temporary folder from a definition and a character set.
    bool useLocale(const std::string& name, const std::string& definition,
                   const std::string& charset) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("quorvane-locale-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        const std::string command = "localedef -i " + definition + " -f " + charset + " '" +
                                    (folder_ / name).string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return false;
        setenv("LOCPATH", folder_.c_str(), 1);
        return std::setlocale(LC_ALL, name.c_str()) != nullptr;
    }
    bool useLatin1() { return useLocale("en_US.ISO-8859-1", "en_US", "ISO-8859-1"); }
    bool useKoi8r() { return useLocale("ru_RU.KOI8-R", "ru_RU", "KOI8-R"); }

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

// The bytes that a terminal obeys as controls: C0, DEL, and C1 (0x80-0x9F,
// the 8-bit CSI, OSC and the rest) in a single-byte character set; in UTF-8
// the characters U+0000-U+001F, U+007F and U+0080-U+009F.
bool holdsAControl(const std::string& glyph, bool utf8) {
    if (!utf8) {
        return std::ranges::any_of(glyph, [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0);
        });
    }
    const auto first = static_cast<unsigned char>(glyph[0]);
    const bool twoBytes = glyph.size() == 2 && first == 0xC2;
    const auto second = twoBytes ? static_cast<unsigned char>(glyph[1]) : 0;
    return first < 0x20 || first == 0x7F || (twoBytes && second >= 0x80 && second < 0xA0);
}

// KOI8-R puts box lines and signs in 0x80-0x9F: ⌡ at 0x9B (the 8-bit CSI),
// ² at 0x9D (OSC), ° at 0x9C (ST), ─ at 0x80, the no-break space at 0x9A.
// Those glyphs are look-alikes there; the ones it has higher up are its own.
TEST_F(LocaleGlyphs, AKoi8rLocaleGetsNoEightBitControls) {
    if (!useKoi8r()) GTEST_SKIP() << "no KOI8-R locale could be made (localedef, package locales)";
    const auto glyphs = localeGlyphs();
    constexpr std::pair<std::uint8_t, const char*> kKoi8r[] = {
        {0xF5, ")"}, {0xFD, "2"}, {0xF8, "o"},
        {0xC4, "-"}, {0xFF, " "}, {0xCD, "\xA0"},  // ═, which KOI8-R has at 0xA0
        {0xE0, "a"},                               // α, which it lacks
    };
    for (const auto& [byte, shown] : kKoi8r) {
        SCOPED_TRACE(static_cast<int>(byte));
        EXPECT_EQ(glyphs[byte], shown);
    }
}

// Whatever the locale, no byte of a question file reaches the terminal as a control.
TEST_F(LocaleGlyphs, NoGlyphIsAControlInAnyLocale) {
    auto setTo = [](const char* name) { return std::setlocale(LC_ALL, name) != nullptr; };
    struct Locale {
        const char* name;
        std::function<bool()> use;
        bool utf8;
    };
    const Locale locales[] = {
        {"C", [&] { return setTo("C"); }, false},
        {"C.UTF-8", [&] { return setTo("C.UTF-8"); }, true},
        {"Latin-1", [this] { return useLatin1(); }, false},
        {"KOI8-R", [this] { return useKoi8r(); }, false},
    };
    for (const Locale& locale : locales) {
        SCOPED_TRACE(locale.name);
        if (!locale.use()) continue;
        const auto glyphs = localeGlyphs();
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(byte);
            EXPECT_FALSE(holdsAControl(glyphs[static_cast<std::size_t>(byte)], locale.utf8));
        }
    }
}

}  // namespace
}  // namespace quorvane
