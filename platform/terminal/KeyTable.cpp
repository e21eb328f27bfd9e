/*
 * Holds the fixed table that pairs terminal byte sequences with PC keys and hands it out as a
 * read-only view. KeyDecoder's constructor copies each non-empty variant behind the description's
 * own sequences; on equal bytes the earlier entry wins, so row order would matter if two rows
 * shared a variant. Rows without variants add nothing there. A sequence missing here may be split:
 * without its row, ESC [ [ A would be read as an unknown key, ESC [ [, and then a typed A.
 */
#include "terminal/KeyTable.hpp"

namespace quorvane {

namespace {

// The rows for F2 to F9 pass kF1 + 1 to kF1 + 8, so they rely on those codes being consecutive;
// the int sum is narrowed to a byte here.
constexpr Key scan(std::uint8_t code) {
    return Key::extended(code);
}
// Gives the key that typing the character gives: ESC O w becomes character('7'), byte 0x37, just
// as a plain 7 does in decodeKey.
constexpr Key character(char c) {
    return Key::character(static_cast<std::uint8_t>(c));
}

// clang-format off
constexpr KnownKey kKnownKeys[] = {
    {"kcuu1", scan(keys::kUp),       {"\033[A", "\033OA"}},
    {"kcud1", scan(keys::kDown),     {"\033[B", "\033OB"}},
    {"kcub1", scan(keys::kLeft),     {"\033[D", "\033OD"}},
    {"kcuf1", scan(keys::kRight),    {"\033[C", "\033OC"}},
    {"khome", scan(keys::kHome),     {"\033[H", "\033OH", "\033[1~", "\033[7~"}},
    {"kend",  scan(keys::kEnd),      {"\033[F", "\033OF", "\033[4~", "\033[8~"}},
    {"kich1", scan(keys::kInsert),   {"\033[2~"}},
    {"kdch1", scan(keys::kDelete),   {"\033[3~"}},
    {"kpp",   scan(keys::kPageUp),   {"\033[5~"}},
    {"knp",   scan(keys::kPageDown), {"\033[6~"}},
    {"ka1",   scan(keys::kHome),     {}},
    {"ka3",   scan(keys::kPageUp),   {}},
    {"kc1",   scan(keys::kEnd),      {}},
    {"kc3",   scan(keys::kPageDown), {}},
    {"kent",  character(keys::kEnter), {"\033OM"}},
    {"kbs",   character(keys::kBackspace), {}},
    {"kf1",   scan(keys::kF1),       {"\033OP", "\033[11~", "\033[[A"}},
    {"kf2",   scan(keys::kF1 + 1),   {"\033OQ", "\033[12~", "\033[[B"}},
    {"kf3",   scan(keys::kF1 + 2),   {"\033OR", "\033[13~", "\033[[C"}},
    {"kf4",   scan(keys::kF1 + 3),   {"\033OS", "\033[14~", "\033[[D"}},
    {"kf5",   scan(keys::kF1 + 4),   {"\033[15~", "\033[[E"}},
    {"kf6",   scan(keys::kF1 + 5),   {"\033[17~"}},
    {"kf7",   scan(keys::kF1 + 6),   {"\033[18~"}},
    {"kf8",   scan(keys::kF1 + 7),   {"\033[19~"}},
    {"kf9",   scan(keys::kF1 + 8),   {"\033[20~"}},
    {"kf10",  scan(keys::kF10),      {"\033[21~"}},
    {"kf11",  scan(keys::kF11),      {"\033[23~"}},
    {"kf12",  scan(keys::kF12),      {"\033[24~"}},
    {"", character('='), {"\033OX"}},
    {"", character('*'), {"\033Oj"}},
    {"", character('+'), {"\033Ok"}},
    {"", character(','), {"\033Ol"}},
    {"", character('-'), {"\033Om"}},
    {"", character('.'), {"\033On"}},
    {"", character('/'), {"\033Oo"}},
    {"", character('0'), {"\033Op"}},
    {"", character('1'), {"\033Oq"}},
    {"", character('2'), {"\033Or"}},
    {"", character('3'), {"\033Os"}},
    {"", character('4'), {"\033Ot"}},
    {"", character('5'), {"\033Ou"}},
    {"", character('6'), {"\033Ov"}},
    {"", character('7'), {"\033Ow"}},
    {"", character('8'), {"\033Ox"}},
    {"", character('9'), {"\033Oy"}},
};
// clang-format on

}  // namespace

// The span points into a constant array with static storage, so it and the string views in it stay
// valid for the whole run.
std::span<const KnownKey> knownKeys() {
    return kKnownKeys;
}

}  // namespace quorvane
