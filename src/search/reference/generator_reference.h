#pragma once

// The generation procedure written as plainly as it reads: the measure for the
// production generator in generator.h, which must take the same draws and give the
// same puzzle. Only tests and benchmarks use it.

#include "generator.h"
#include "puzzle.h"
#include "random.h"

#include <cstdint>

namespace tallimo {

// One function on purpose: it is the procedure as it reads, to compare against.
template <class Random>
std::uint64_t FillPuzzleReference( // NOLINT(readability-function-cognitive-complexity)
    TPuzzle &aPuzzle, int numbers, int size, Random &random)
{
    std::uint64_t attempts = 0;
    bool ok = false;
    while (!ok) {
        ++attempts;
        ok = true;
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c)
                aPuzzle[r][c] = 0;
        for (int r = 0; r < size; ++r) {
            for (int n = 1; n <= numbers; ++n) {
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
    return attempts;
}

// Compiled with the game library's flags, so the benchmark compares like with like.
extern template std::uint64_t FillPuzzleReference<TRandom>(TPuzzle &, int, int, TRandom &);

template <class Random>
void GeneratePuzzleReference(TPuzzle &aPuzzle, std::int32_t &iNumbers, int size, int level,
                             Random &random)
{
    iNumbers = DrawNumbers(size, level, random);
    FillPuzzleReference(aPuzzle, iNumbers, size, random);
    ComputeSums(aPuzzle, size);
}

} // namespace tallimo
