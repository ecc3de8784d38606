#pragma once

#include <array>
#include <cstdint>

namespace tallimo {

inline constexpr int kMaxSize = 6;

// Indexed [row][column]. Generated: solution numbers (> 0) and negated sums (<= 0);
// once loaded onto the board every value is 0 or positive.
using TPuzzle = std::array<std::array<std::int32_t, kMaxSize>, kMaxSize>;

// What a black field shows: the sum over its up to eight neighbours inside the
// size x size block, where whiteValue(k, l) is a white neighbour's number and 0 for a
// black one. The generator's sums and the check's both come from here.
template <class WhiteValue>
std::int32_t WhiteNeighbourSum(int size, int r, int c, WhiteValue whiteValue)
{
    std::int32_t total = 0;
    for (int k = r - 1; k <= r + 1; ++k) {
        for (int l = c - 1; l <= c + 1; ++l) {
            if (k < 0 || k >= size || l < 0 || l >= size || (k == r && l == c))
                continue;
            total += whiteValue(k, l);
        }
    }
    return total;
}

} // namespace tallimo
