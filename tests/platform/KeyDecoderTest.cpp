/*
 * Feeds raw terminal bytes to KeyDecoder and checks which PC keys come out and how many bytes are
 * left waiting. Most cases are rows of one table: each builds a decoder from a small terminal
 * description and a character set, and decodeAll drains the row's bytes through it one result at a
 * time. The `complete` flag stands for the reader's timeout, so the same bytes may be held back in
 * one row and resolved in another. A separate test hands over growing prefixes of one sequence.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "terminal/KeyDecoder.hpp"

namespace quorvane {

// Sits in Key's own namespace, outside the unnamed one, so that GoogleTest finds it by
// argument-dependent lookup. The casts to int matter: a std::uint8_t streams as a raw character,
// and Esc would put a control byte in the failure message instead of "char 27".
void PrintTo(const Key& key, std::ostream* os) {
    if (key.isExtended()) {
        *os << "scan " << static_cast<int>(key.scan);
    } else {
        *os << "char " << static_cast<int>(key.code);
    }
}

namespace {

// Part of a description like xterm's: cursor keys in application mode, a
// keypad corner that other terminals send for a keypad digit.
std::vector<KeySequence> xtermLikeKeys() {
    return {
        {"\033OA", Key::extended(keys::kUp)},
        {"\033OH", Key::extended(keys::kHome)},
        {"\033Ow", Key::extended(keys::kHome)},  // ka1: the keypad's upper left
        {"\033[3~", Key::extended(keys::kDelete)},
        {"\177", Key::character(keys::kBackspace)},  // kbs: a byte read as itself
        {"a", Key::extended(keys::kF12)},            // never steals a typed character
    };
}

// The table is indexed by byte minus 0x80 and holds code page 437 values, so byte 0xE9 fills slot
// 0x69 with 0x82. Slots left unset matter too: the Latin-1 row expects 0xA4 to come out as
// kUnknown.
KeyCharset latin1() {
    KeyCharset charset;
    charset.utf8 = false;
    charset.highBytes[0xE9 - 0x80] = 0x82;  // é
    charset.highBytes[0xFC - 0x80] = 0x81;  // ü
    return charset;
}

struct Decoded {
    std::vector<Key> keys;
    std::size_t waiting = 0;  // bytes left for more to come
};

Decoded decodeAll(const KeyDecoder& decoder, std::string_view bytes, bool complete) {
    Decoded decoded;
    while (!bytes.empty()) {
        const KeyDecoder::Result result = decoder.decode(bytes, complete);
        // Length 0 means that the decoder wants more bytes; without this exit the loop would spin
        // on the same input forever.
        if (result.length == 0) break;
        // Bytes can be used up without giving a key, as with a broken UTF-8 sequence, so the
        // prefix is removed either way.
        if (result.key) decoded.keys.push_back(*result.key);
        bytes.remove_prefix(result.length);
    }
    decoded.waiting = bytes.size();
    return decoded;
}

// Goes through std::uint8_t because char may be signed: '\x82' has to become code 130, not a
// negative number.
constexpr Key ch(char c) {
    return Key::character(static_cast<std::uint8_t>(c));
}
constexpr Key ext(std::uint8_t scan) {
    return Key::extended(scan);
}
constexpr Key kUnknown = Key::extended(keys::kUnknown);

struct Row {
    const char* name;
    std::string bytes;
    bool complete;  // no more bytes follow (the wait for them is over)
    std::vector<Key> keys;
    std::size_t waiting = 0;
    bool utf8 = true;
};

// The zero-byte row builds its string by count, since a "\0" literal would convert to an empty
// string and test nothing. The Latin-1 row spells out waiting as 0 only to reach the utf8 member
// after it.
const std::vector<Row> kRows = {
    {"PlainLetters", "ab1", false, {ch('a'), ch('b'), ch('1')}},
    {"EnterAsCrOrLf", "\r\n", false, {ch(keys::kEnter), ch(keys::kEnter)}},
    {"BackspaceAsDelOrCtrlH", "\177\b", false, {ch(keys::kBackspace), ch(keys::kBackspace)}},
    {"CtrlCIsACharacter", "\003", false, {ch(keys::kCtrlC)}},
    {"ZeroByteIsAKey", std::string(1, '\0'), false, {kUnknown}},
    {"DescriptionsCursorKey", "\033OA", false, {ext(keys::kUp)}},
    {"CommonVariants",
     "\033[B\033OC\033[D\033[1~\033[4~\033[7~\033[8~\033[F\033[2~\033[5~\033[6~",
     false,
     {ext(keys::kDown), ext(keys::kRight), ext(keys::kLeft), ext(keys::kHome), ext(keys::kEnd),
      ext(keys::kHome), ext(keys::kEnd), ext(keys::kEnd), ext(keys::kInsert), ext(keys::kPageUp),
      ext(keys::kPageDown)}},
    {"FunctionKeysOfEveryKind",
     "\033OP\033OS\033[11~\033[15~\033[21~\033[23~\033[24~\033[[A\033[[E",
     false,
     {ext(keys::kF1), ext(keys::kF1 + 3), ext(keys::kF1), ext(keys::kF1 + 4), ext(keys::kF10),
      ext(keys::kF11), ext(keys::kF12), ext(keys::kF1), ext(keys::kF1 + 4)}},
    {"KeypadInApplicationMode",
     "\033Op\033Oy\033Om\033OM",
     false,
     {ch('0'), ch('9'), ch('-'), ch(keys::kEnter)}},
    {"DescriptionWinsOverAVariant", "\033Ow", false, {ext(keys::kHome)}},
    {"SingleByteDescriptionKeysAreLeftToTheBytes", "a", false, {ch('a')}},
    {"LoneEscWaits", "\033", false, {}, 1},
    {"LoneEscAfterTheWait", "\033", true, {ch(keys::kEsc)}},
    {"EscThenALetter", "\033x", false, {ch(keys::kEsc), ch('x')}},
    {"EscEsc", "\033\033", true, {ch(keys::kEsc), ch(keys::kEsc)}},
    {"UnfinishedSequenceWaits", "\033[1", false, {}, 3},
    {"UnfinishedKnownPrefixWaits", "\033[[", false, {}, 3},
    {"UnfinishedSequenceAfterTheWaitIsOneKey", "\033[12", true, {kUnknown}},
    {"UnknownCsiIsOneKeyTakenWhole", "\033[1;5Ax", false, {kUnknown, ch('x')}},
    {"UnknownCsiWithIntermediates", "\033[?1 qy", false, {kUnknown, ch('y')}},
    {"UnknownSs3WithModifier", "\033O5Pz", false, {kUnknown, ch('z')}},
    {"SequenceCutShortByAControlByte", "\033[12\rq", false, {kUnknown, ch(keys::kEnter), ch('q')}},
    {"Utf8InCodePage437", "\xc3\xa9\xe2\x94\x80", false, {ch('\x82'), ch('\xc4')}},
    {"Utf8OutsideCodePage437IsAKey", "\xe2\x82\xac", false, {kUnknown}},
    {"Utf8Unfinished", "\xe2\x94", false, {}, 2},
    {"Utf8UnfinishedAfterTheWaitIsDropped", "\xe2\x94", true, {}},
    {"BrokenUtf8IsDropped", "\xff\x80\xc3x", false, {ch('x')}},
    {"Latin1Characters", "\xe9\xfc\xa4", false, {ch('\x82'), ch('\x81'), kUnknown}, 0, false},
};

class KeyDecoderTable : public ::testing::TestWithParam<Row> {};

TEST_P(KeyDecoderTable, TurnsBytesIntoPcKeys) {
    const Row& row = GetParam();
    const KeyDecoder decoder(xtermLikeKeys(), row.utf8 ? KeyCharset{} : latin1());
    const Decoded decoded = decodeAll(decoder, row.bytes, row.complete);
    EXPECT_EQ(decoded.keys, row.keys);
    // Tells held bytes from dropped ones: "\xe2\x94" yields no key in either of its rows, but
    // leaves 2 bytes waiting before the timeout and 0 after it.
    EXPECT_EQ(decoded.waiting, row.waiting);
}

INSTANTIATE_TEST_SUITE_P(Bytes, KeyDecoderTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A key split over two reads decodes as if it came in one.
TEST(KeyDecoder, AKeySplitOverReadsIsTheSameKey) {
    const KeyDecoder decoder(xtermLikeKeys());
    const std::string bytes = "\033[21~";
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        // The decoder is const and each call passes the sequence from its first byte, so the
        // caller has to keep unconsumed bytes and offer them again with the new ones. The cuts run
        // from 1 to 4 of the 5 bytes.
        EXPECT_EQ(decoder.decode(bytes.substr(0, cut), false).length, 0u);
    }
    const KeyDecoder::Result whole = decoder.decode(bytes, false);
    EXPECT_EQ(whole.length, bytes.size());
    EXPECT_EQ(whole.key, ext(keys::kF10));
}

}  // namespace
}  // namespace quorvane
