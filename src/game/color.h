#pragma once

#include <cstdint>

namespace tallimo {

// Colours are 24-bit $BBGGRR values: a field's fill colour is its state, and the
// window converts to RGB only when it paints.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clCream = 0xF0FBFF;

constexpr int RedOf(TColor color)
{
    return static_cast<int>(color & 0xFF);
}
constexpr int GreenOf(TColor color)
{
    return static_cast<int>((color >> 8) & 0xFF);
}
constexpr int BlueOf(TColor color)
{
    return static_cast<int>((color >> 16) & 0xFF);
}

} // namespace tallimo
