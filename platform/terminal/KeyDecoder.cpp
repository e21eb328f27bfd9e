#include "terminal/KeyDecoder.hpp"

#include <utility>

#include "console/Cp437.hpp"
#include "terminal/KeyTable.hpp"

namespace quorvane {

namespace {

constexpr char kEsc = '\033';

bool isParameter(unsigned char byte) {
    return byte >= 0x30 && byte <= 0x3F;
}
bool isIntermediate(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x2F;
}
bool isFinal(unsigned char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

// The cursor's report, ESC [ row ; column R, at the start of `bytes`: whole,
// needing more bytes (length 0), or none where the bytes are not one.
std::optional<KeyDecoder::Result> cursorReport(std::string_view bytes, MoreBytes more) {
    const bool complete = more == MoreBytes::none;
    if (bytes.size() < 2 || bytes[0] != kEsc || bytes[1] != '[') {
        if (bytes == "\033" && !complete) return KeyDecoder::Result{};
        return std::nullopt;
    }
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c >= '0' && c <= '9' && numbers[which] < 10000) {
            numbers[which] = numbers[which] * 10 + (c - '0');
            digits = true;
        } else if (c == ';' && which == 0 && digits) {
            which = 1;
            digits = false;
        } else if (c == 'R' && which == 1 && digits) {
            KeyDecoder::Result report;
            report.length = i + 1;
            report.cursorReport = CursorPosition{numbers[0], numbers[1]};
            return report;
        } else {
            return std::nullopt;
        }
    }
    if (complete) return std::nullopt;
    return KeyDecoder::Result{};
}

}  // namespace

bool beginsCursorReport(std::string_view bytes) {
    if (bytes.size() < 3 || bytes[2] < '0' || bytes[2] > '9') return false;
    const auto report = cursorReport(bytes, MoreBytes::mayFollow);
    return report && report->length == 0;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminalKeys, KeyCharset charset)
    : charset_(charset) {
    // Only sequences that start with Esc: a description's single-byte key
    // (Backspace as 8 or 127) is read as that byte anyway, and no printable
    // character may be taken from the learner's typing.
    for (KeySequence& sequence : terminalKeys) {
        if (sequence.bytes.size() >= 2 && sequence.bytes[0] == kEsc)
            sequences_.push_back(std::move(sequence));
    }
    for (const KnownKey& known : knownKeys()) {
        for (const std::string_view bytes : known.variants) {
            if (!bytes.empty()) sequences_.push_back({std::string(bytes), known.key});
        }
    }
}

KeyDecoder::Keys KeyDecoder::decodeAll(std::string_view bytes, MoreBytes more,
                                       AlsoExpected also) const {
    Keys decoded;
    while (decoded.length < bytes.size()) {
        const Result result = decode(bytes.substr(decoded.length), more, also);
        if (result.length == 0) break;
        if (result.key) decoded.keys.push_back(*result.key);
        if (result.suspend) decoded.suspend = true;
        if (result.cursorReport) {
            decoded.cursorReport = result.cursorReport;
            also.cursorReport = CursorReport::notExpected;
        }
        decoded.length += result.length;
    }
    return decoded;
}

KeyDecoder::Result KeyDecoder::decode(std::string_view bytes, MoreBytes more,
                                      const AlsoExpected& also) const {
    if (bytes.empty()) return {};
    if (also.cursorReport == CursorReport::expected) {
        if (const auto report = cursorReport(bytes, more)) return *report;
    }
    Result result = decodeKey(bytes, more);
    if (result.length == 1 && also.suspendByte &&
        static_cast<unsigned char>(bytes.front()) == *also.suspendByte) {
        result.key.reset();
        result.suspend = true;
    }
    return result;
}

KeyDecoder::Result KeyDecoder::decodeKey(std::string_view bytes, MoreBytes more) const {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == static_cast<unsigned char>(kEsc)) return decodeEscape(bytes, more);
    if (first == '\r' || first == '\n') return {1, Key::character(keys::kEnter)};
    if (first == 127 || first == keys::kBackspace) return {1, Key::character(keys::kBackspace)};
    // Ctrl-Space and Ctrl-@ send a zero byte: a key, but none the PC gives a character.
    if (first == 0) return {1, Key::extended(keys::kUnknown)};
    if (first < 0x80) return {1, Key::character(first)};
    if (charset_.utf8) return decodeUtf8(bytes, more);
    const std::uint8_t pc = charset_.highBytes[first - 0x80];
    return {1, pc != 0 ? Key::character(pc) : Key::extended(keys::kUnknown)};
}

// A known sequence is its key; the longest known sequence that the bytes
// could still become waits for more. Any other control sequence (CSI or SS3,
// a key this terminal sends that no table names) is one key with no PC
// meaning, taken whole so that none of its bytes lands in an answer. Esc
// before anything else is the Esc key, and the next byte is a key of its own
// (Alt and a key arrive so: a terminal cannot tell them from Esc typed quickly).
KeyDecoder::Result KeyDecoder::decodeEscape(std::string_view bytes, MoreBytes more) const {
    const bool complete = more == MoreBytes::none;
    const KeySequence* match = nullptr;
    bool longerPossible = false;
    for (const KeySequence& sequence : sequences_) {
        if (bytes.starts_with(sequence.bytes)) {
            if (match == nullptr || sequence.bytes.size() > match->bytes.size()) match = &sequence;
        } else if (std::string_view(sequence.bytes).starts_with(bytes)) {
            longerPossible = true;
        }
    }
    if (match != nullptr) return {match->bytes.size(), match->key};
    if (longerPossible && !complete) return {};
    if (bytes.size() == 1) return complete ? Result{1, Key::character(keys::kEsc)} : Result{};
    const char introducer = bytes[1];
    if (introducer != '[' && introducer != 'O') return {1, Key::character(keys::kEsc)};

    std::size_t end = 2;
    while (end < bytes.size() && isParameter(static_cast<unsigned char>(bytes[end]))) ++end;
    if (introducer == '[') {
        while (end < bytes.size() && isIntermediate(static_cast<unsigned char>(bytes[end]))) ++end;
    }
    const Key unknown = Key::extended(keys::kUnknown);
    if (end == bytes.size()) return complete ? Result{end, unknown} : Result{};
    if (isFinal(static_cast<unsigned char>(bytes[end]))) return {end + 1, unknown};
    return {end, unknown};  // cut short by a byte that cannot belong to it
}

// A character in UTF-8 is the PC's character where code page 437 has it; any
// other character is still a key press. Broken UTF-8 is dropped byte by byte.
KeyDecoder::Result KeyDecoder::decodeUtf8(std::string_view bytes, MoreBytes more) const {
    const bool complete = more == MoreBytes::none;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return {1, std::nullopt};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return complete ? Result{i, std::nullopt} : Result{};
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return {i, std::nullopt};
        value = (value << 6) | (next & 0x3F);
    }
    if (const auto pc = cp437FromUnicode(value)) return {length, Key::character(*pc)};
    return {length, Key::extended(keys::kUnknown)};
}

}  // namespace quorvane
