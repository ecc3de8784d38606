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

#include "puzzle.h"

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

// Turns every 0 into the negated sum of its positive neighbours, row-major; black
// fields already visited are <= 0 and add nothing.
inline void ComputeSums(TPuzzle &aPuzzle, int size)
{
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            if (aPuzzle[r][c] != 0)
                continue;
            std::int32_t total = 0;
            for (int k = r - 1; k <= r + 1; ++k) {
                for (int l = c - 1; l <= c + 1; ++l) {
                    if (k < 0 || k >= size || l < 0 || l >= size || (k == r && l == c))
                        continue;
                    if (aPuzzle[k][l] > 0)
                        total += aPuzzle[k][l];
                }
            }
            aPuzzle[r][c] = -total;
        }
    }
}

// The procedure written as plainly as it reads; the measure for the production
// generator, which must take the same draws and give the same puzzle.
template <class Random>
void GeneratePuzzleReference(TPuzzle &aPuzzle, std::int32_t &iNumbers, int size, int level,
                             Random &random)
{
    iNumbers = DrawNumbers(size, level, random);
    bool ok = false;
    while (!ok) {
        ok = true;
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c)
                aPuzzle[r][c] = 0;
        for (int r = 0; r < size; ++r) {
            for (int n = 1; n <= iNumbers; ++n) {
                int c = 0;
                do {
                    c = random.Draw(size);
                } while (aPuzzle[r][c] != 0);
                for (int k = 0; k < size; ++k)
                    if (aPuzzle[k][c] == n)
                        ok = false;
                if (ok)
                    aPuzzle[r][c] = n;
            }
        }
    }
    ComputeSums(aPuzzle, size);
}

template <class Random>
void GeneratePuzzle(TPuzzle &aPuzzle, std::int32_t &iNumbers, int size, int level, Random &random)
{
    GeneratePuzzleReference(aPuzzle, iNumbers, size, level, random);
}

} // namespace tallimo
