#pragma once

// Puzzle generation. An attempt gives every row a random arrangement of 1..N in N
// of its s fields and fails as soon as a number repeats in a column; attempts are
// repeated until one succeeds. Every attempt is independent and every valid
// filling (an N x s Latin rectangle spread over the rows) is equally likely in one
// attempt, so the result is uniform over all valid fillings. The price is the
// number of attempts, (s!/(s-N)!)^s / L(N, s): about 7.7 million for s = 6, N = 4.
//
// The draws are part of the contract: one for N, then every column draw of every
// attempt in row-major order, redraws and the rest of a failed attempt included.
// GeneratePuzzleReference (reference/generator_reference.h) is that procedure written
// out plainly; GeneratePuzzle takes the same draws and gives the same puzzle, only
// faster, because New runs on the UI thread and s = 6, N = 4 is the bulk of it.
// New spreads this same search over the cores (search_pool.h); on one thread the
// shipped FillPuzzle walks chunks of it side by side in the vector lanes where the
// CPU has them (lane_walk.h).

#include "puzzle.h"
#include "random.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

namespace tallimo {

struct TNumberRange {
    int low;
    int high;
};

constexpr TNumberRange NumberRange(int size, int level)
{
    assert(size >= 4 && size <= kMaxSize);
    assert(level == 1 || level == 2);
    if (level == 1)
        return {2, size == 4 ? 2 : 3};
    return {3, size == 4 ? 3 : 4};
}

template <class Random> int DrawNumbers(int size, int level, Random &random)
{
    const TNumberRange range = NumberRange(size, level);
    return range.low + random.Draw(range.high - range.low + 1);
}

// Turns every 0 into the negated sum of its white neighbours, row-major; black
// fields already visited are <= 0, the others still 0, so only numbers count.
inline void ComputeSums(TPuzzle &aPuzzle, int size)
{
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            if (aPuzzle[r][c] == 0)
                aPuzzle[r][c] = -WhiteNeighbourSum(size, r, c, [&](int k, int l) {
                    return std::max(aPuzzle[k][l], std::int32_t{0});
                });
        }
    }
}

namespace detail {

template <class Random>
concept SkippingRandom = requires(Random &random, std::uint64_t draws)
{
    random.Skip(draws);
};

// Redraws while the column is already taken in this row, as the procedure does.
template <class Random> int DrawFreeColumn(std::uint32_t taken, int size, Random &random)
{
    int c = 0;
    do {
        c = random.Draw(size);
    } while ((taken >> c) & 1U);
    return c;
}

// Places 1..numbers in row r, each number where its draw lands unless that column
// already holds it: returns how many were placed before a clash (numbers if none).
// An attempt's board is kept as bit masks, for each number the columns that hold
// it, so a clash is one AND instead of a scan down the column.
template <class Random>
int PlaceRow(std::array<std::uint32_t, kMaxSize> &holding, std::uint32_t &taken,
             std::array<int, kMaxSize> &columnOf, int numbers, int size, Random &random)
{
    taken = 0;
    for (int n = 0; n < numbers; ++n) {
        const int c = DrawFreeColumn(taken, size, random);
        const std::uint32_t bit = 1U << c;
        if (holding[n] & bit)
            return n;
        taken |= bit;
        holding[n] |= bit;
        columnOf[n] = c;
    }
    return numbers;
}

// Nothing more is placed once an attempt has failed. The rest of the failed row
// still redraws the columns placed before the clash; every later row is empty, so
// it takes exactly one draw per number whatever the values.
template <class Random>
void DrawRestOfFailedAttempt(std::uint32_t taken, int clashed, int r, int numbers, int size,
                             Random &random)
{
    for (int n = clashed + 1; n < numbers; ++n)
        DrawFreeColumn(taken, size, random);
    const auto later =
        static_cast<std::uint64_t>(numbers) * static_cast<std::uint64_t>(size - 1 - r);
    if constexpr (SkippingRandom<Random>) {
        random.Skip(later);
    } else {
        for (std::uint64_t k = 0; k < later; ++k)
            random.Draw(size);
    }
}

// Any random source: the procedure on bit masks, one draw at a time. Only the
// successful attempt is written to aPuzzle.
template <class Random>
std::uint64_t FillPuzzleAttempts(TPuzzle &aPuzzle, int numbers, int size, Random &random)
{
    std::array<std::array<int, kMaxSize>, kMaxSize> columnOf{}; // [row][number - 1]
    std::uint64_t attempts = 0;
    for (bool ok = false; !ok;) {
        ++attempts;
        std::array<std::uint32_t, kMaxSize> holding{}; // [number - 1]: columns with it
        std::uint32_t taken = 0;
        ok = true;
        for (int r = 0; r < size && ok; ++r) {
            const int placed = PlaceRow(holding, taken, columnOf[r], numbers, size, random);
            if (placed < numbers) {
                ok = false;
                DrawRestOfFailedAttempt(taken, placed, r, numbers, size, random);
            }
        }
    }

    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c)
            aPuzzle[r][c] = 0;
        for (int n = 0; n < numbers; ++n)
            aPuzzle[r][columnOf[r][n]] = n + 1;
    }
    return attempts;
}

} // namespace detail

// Fills the s x s block with a valid arrangement of 1..numbers (the rest 0), taking
// the draws of the attempts; returns how many attempts it took.
template <class Random>
std::uint64_t FillPuzzle(TPuzzle &aPuzzle, int numbers, int size, Random &random)
{
    assert(size >= 4 && size <= kMaxSize);
    assert(numbers >= 1 && numbers <= size);
    return detail::FillPuzzleAttempts(aPuzzle, numbers, size, random);
}

// The shipped source: compiled once with the size and N of every level as constants.
std::uint64_t FillPuzzle(TPuzzle &aPuzzle, int numbers, int size, TRandom &random);

template <class Random>
void GeneratePuzzle(TPuzzle &aPuzzle, std::int32_t &iNumbers, int size, int level, Random &random)
{
    iNumbers = DrawNumbers(size, level, random);
    FillPuzzle(aPuzzle, iNumbers, size, random);
    ComputeSums(aPuzzle, size);
}

} // namespace tallimo
