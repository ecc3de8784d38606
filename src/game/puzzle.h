#pragma once

#include <array>
#include <cstdint>

namespace tallimo {

inline constexpr int kMaxSize = 6;

// Indexed [row][column]. Generated: solution numbers (> 0) and negated sums (<= 0);
// once loaded onto the board every value is 0 or positive.
using TPuzzle = std::array<std::array<std::int32_t, kMaxSize>, kMaxSize>;

} // namespace tallimo
