// Colours of the scope program, 0xRRGGBB.
#pragma once

inline constexpr int kColorRed = 0xFF0000;
inline constexpr int kColorDarkGreen = 0x008000;
inline constexpr int kColorGreen = 0x00FF00;
inline constexpr int kColorBlack = 0x000000;
inline constexpr int kColorOrange = 0xFF8000;
