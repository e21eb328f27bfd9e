#pragma once

namespace quorvane::pc {

// The PC text palette by name, as the screens of the quiz use it: foregrounds
// 0-15, the same plus kBlinking for a blinking one; backgrounds 0-7.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kWhite = 7;
inline constexpr int kGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kBrightWhite = 15;

inline constexpr int kBlinking = 16;
constexpr int blinking(int color) {
    return color + kBlinking;
}

}  // namespace quorvane::pc
