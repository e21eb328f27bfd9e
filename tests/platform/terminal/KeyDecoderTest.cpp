/*
 * Checks how a KeyDecoder turns the bytes a terminal sends into PC keys, given the terminal's key
 * sequences and a character set. Most cases are rows of one table: each is decoded in a single
 * call, and both the keys and the count of bytes left undecoded are compared. The remaining tests
 * cover a key split over two reads and a cursor report mixed in with keys. Throughout, MoreBytes
 * decides whether an unfinished sequence waits or is settled at once.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "terminal/KeyDecoder.hpp"

namespace quorvane {

// GoogleTest finds this by the namespace of Key, so it has to stay outside the unnamed namespace
// below. The casts to int print numbers, where a byte would be printed as a character.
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
    // The table relies on two of these entries. The one for Ow has to win over the decoder's own
    // reading of the keypad, and the one for the single byte a has to lose, so that a typed a
    // stays a letter.
    return {
        {"\033OA", Key::extended(keys::kUp)},
        {"\033OH", Key::extended(keys::kHome)},
        {"\033Ow", Key::extended(keys::kHome)},  // ka1: the keypad's upper left
        {"\033[3~", Key::extended(keys::kDelete)},
        {"\177", Key::character(keys::kBackspace)},  // kbs: a byte read as itself
        {"a", Key::extended(keys::kF12)},            // never steals a typed character
    };
}

KeyCharset latin1() {
    KeyCharset charset;
    charset.utf8 = false;
    // The table begins at byte 0x80, so 0xE9 is entry 0x69. A byte not set here, such as 0xA4, is
    // expected to decode as the unknown key.
    charset.highBytes[0xE9 - 0x80] = 0x82;  // é
    charset.highBytes[0xFC - 0x80] = 0x81;  // ü
    return charset;
}

// Plain char may be signed: '\x82' would then be -126, and the cast makes it 130 again, the code
// page 437 byte.
constexpr Key ch(char c) {
    return Key::character(static_cast<std::uint8_t>(c));
}
constexpr Key ext(std::uint8_t scan) {
    return Key::extended(scan);
}
// Expected wherever input is a complete key without a PC equivalent: the bytes are used up and one
// key is still reported.
constexpr Key kUnknown = Key::extended(keys::kUnknown);

// The rows fill these fields by position, so their order matters, and a new field belongs at the
// end with a default.
struct Row {
    const char* name;
    // A std::string rather than a C string, because one row holds a zero byte.
    std::string bytes;
    MoreBytes more;
    std::vector<Key> keys;
    // How many bytes at the end stay undecoded for the next call: 3 for an unfinished Esc [ 1.
    std::size_t waiting = 0;
    bool utf8 = true;
};

// Several rows come in pairs that differ only in whether more bytes may follow. A lone Esc waits
// with 1 byte left over, but becomes the Esc key once none follow; an unfinished Esc [ 1 2 then
// becomes one unknown key, not four keys. Broken UTF-8 yields no key at all, while a valid
// character outside code page 437 yields the unknown key.
const std::vector<Row> kRows = {
    {"PlainLetters", "ab1", MoreBytes::mayFollow, {ch('a'), ch('b'), ch('1')}},
    {"EnterAsCrOrLf", "\r\n", MoreBytes::mayFollow, {ch(keys::kEnter), ch(keys::kEnter)}},
    {"BackspaceAsDelOrCtrlH",
     "\177\b",
     MoreBytes::mayFollow,
     {ch(keys::kBackspace), ch(keys::kBackspace)}},
    {"CtrlCIsACharacter", "\003", MoreBytes::mayFollow, {ch(keys::kCtrlC)}},
    {"ZeroByteIsAKey", std::string(1, '\0'), MoreBytes::mayFollow, {kUnknown}},
    {"DescriptionsCursorKey", "\033OA", MoreBytes::mayFollow, {ext(keys::kUp)}},
    {"CommonVariants",
     "\033[B\033OC\033[D\033[1~\033[4~\033[7~\033[8~\033[F\033[2~\033[5~\033[6~",
     MoreBytes::mayFollow,
     {ext(keys::kDown), ext(keys::kRight), ext(keys::kLeft), ext(keys::kHome), ext(keys::kEnd),
      ext(keys::kHome), ext(keys::kEnd), ext(keys::kEnd), ext(keys::kInsert), ext(keys::kPageUp),
      ext(keys::kPageDown)}},
    {"FunctionKeysOfEveryKind",
     "\033OP\033OS\033[11~\033[15~\033[21~\033[23~\033[24~\033[[A\033[[E",
     MoreBytes::mayFollow,
     {ext(keys::kF1), ext(keys::kF1 + 3), ext(keys::kF1), ext(keys::kF1 + 4), ext(keys::kF10),
      ext(keys::kF11), ext(keys::kF12), ext(keys::kF1), ext(keys::kF1 + 4)}},
    {"KeypadInApplicationMode",
     "\033Op\033Oy\033Om\033OM",
     MoreBytes::mayFollow,
     {ch('0'), ch('9'), ch('-'), ch(keys::kEnter)}},
    {"DescriptionWinsOverAVariant", "\033Ow", MoreBytes::mayFollow, {ext(keys::kHome)}},
    {"SingleByteDescriptionKeysAreLeftToTheBytes", "a", MoreBytes::mayFollow, {ch('a')}},
    {"LoneEscWaits", "\033", MoreBytes::mayFollow, {}, 1},
    {"LoneEscAfterTheWait", "\033", MoreBytes::none, {ch(keys::kEsc)}},
    {"EscThenALetter", "\033x", MoreBytes::mayFollow, {ch(keys::kEsc), ch('x')}},
    {"EscEsc", "\033\033", MoreBytes::none, {ch(keys::kEsc), ch(keys::kEsc)}},
    {"UnfinishedSequenceWaits", "\033[1", MoreBytes::mayFollow, {}, 3},
    {"UnfinishedKnownPrefixWaits", "\033[[", MoreBytes::mayFollow, {}, 3},
    {"UnfinishedSequenceAfterTheWaitIsOneKey", "\033[12", MoreBytes::none, {kUnknown}},
    {"UnknownCsiIsOneKeyTakenWhole", "\033[1;5Ax", MoreBytes::mayFollow, {kUnknown, ch('x')}},
    {"UnknownCsiWithIntermediates", "\033[?1 qy", MoreBytes::mayFollow, {kUnknown, ch('y')}},
    {"UnknownSs3WithModifier", "\033O5Pz", MoreBytes::mayFollow, {kUnknown, ch('z')}},
    {"SequenceCutShortByAControlByte",
     "\033[12\rq",
     MoreBytes::mayFollow,
     {kUnknown, ch(keys::kEnter), ch('q')}},
    {"Utf8InCodePage437", "\xc3\xa9\xe2\x94\x80", MoreBytes::mayFollow, {ch('\x82'), ch('\xc4')}},
    {"Utf8OutsideCodePage437IsAKey", "\xe2\x82\xac", MoreBytes::mayFollow, {kUnknown}},
    {"Utf8Unfinished", "\xe2\x94", MoreBytes::mayFollow, {}, 2},
    {"Utf8UnfinishedAfterTheWaitIsDropped", "\xe2\x94", MoreBytes::none, {}},
    {"BrokenUtf8IsDropped", "\xff\x80\xc3x", MoreBytes::mayFollow, {ch('x')}},
    {"Latin1Characters",
     "\xe9\xfc\xa4",
     MoreBytes::mayFollow,
     {ch('\x82'), ch('\x81'), kUnknown},
     0,
     false},
};

class KeyDecoderTable : public ::testing::TestWithParam<Row> {};

TEST_P(KeyDecoderTable, TurnsBytesIntoPcKeys) {
    const Row& row = GetParam();
    const KeyDecoder decoder(xtermLikeKeys(), row.utf8 ? KeyCharset{} : latin1());
    const KeyDecoder::Keys decoded = decoder.decodeAll(row.bytes, row.more);
    EXPECT_EQ(decoded.keys, row.keys);
    // The decoded length counts the bytes used up, so the difference is what a caller has to keep
    // and put before the next read.
    EXPECT_EQ(row.bytes.size() - decoded.length, row.waiting);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Bytes, KeyDecoderTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A key split over two reads decodes as if it came in one.
TEST(KeyDecoder, AKeySplitOverReadsIsTheSameKey) {
    const KeyDecoder decoder(xtermLikeKeys());
    const std::string bytes = "\033[21~";
    // The cuts run from 1 to 4 of the 5 bytes. Each beginning has to report length 0, which tells
    // the caller to keep the bytes and try again with more.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(decoder.decode(bytes.substr(0, cut), MoreBytes::mayFollow).length, 0u);
    }
    const KeyDecoder::Result whole = decoder.decode(bytes, MoreBytes::mayFollow);
    EXPECT_EQ(whole.length, bytes.size());
    EXPECT_EQ(whole.key, ext(keys::kF10));
}

// The cursor's report, where one is expected, by the decoder's one contract:
// whole (its length and the position), needing more bytes (length 0), or
// not a report (the bytes are keys). Only the first report is one; the same
// bytes after it are a key again (Shift-F3 and the like).
TEST(KeyDecoder, AnExpectedCursorReportIsWholeNeedsMoreOrIsNone) {
    // With no sequences from a description, the cursor key below is recognised from the decoder's
    // own variants.
    const KeyDecoder decoder({});
    const AlsoExpected report{std::nullopt, CursorReport::expected};
    const struct {
        const char* name;
        std::string bytes;
        // The numbers are kept as the report gives them, with nothing subtracted: 12;5 is position
        // 12, 5.
        std::optional<CursorPosition> position;
        std::vector<Key> keys;
        std::size_t waiting;
    } cases[] = {
        {"whole, a key behind it", "\033[12;5Rx", CursorPosition{12, 5}, {ch('x')}, 0},
        {"in pieces", "\033[12;", std::nullopt, {}, 5},
        {"a lone Esc may begin it", "\033", std::nullopt, {}, 1},
        {"not one: a cursor key", "\033[A", std::nullopt, {ext(keys::kUp)}, 0},
        {"only the first", "\033[1;2R\033[3;4R", CursorPosition{1, 2}, {ext(keys::kUnknown)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyDecoder::Keys decoded = decoder.decodeAll(c.bytes, MoreBytes::mayFollow, report);
        // The position is compared apart from the keys, because a report must not appear among
        // them: in the first case only the x behind it is a key.
        EXPECT_EQ(decoded.cursorReport, c.position);
        EXPECT_EQ(decoded.keys, c.keys);
        EXPECT_EQ(c.bytes.size() - decoded.length, c.waiting);
    }
}

}  // namespace
}  // namespace quorvane
