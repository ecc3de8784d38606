#include "generator.h"
#include "attempt_walk.h"
#include "generator_reference.h"

namespace tallimo {

namespace {

using namespace attempt;

// With size and N as constants the tables and bounds fold into the code. Only the
// one successful attempt in millions is written out, by replaying it.
template <int Size, int Numbers> std::uint64_t FillFixed(TPuzzle &aPuzzle, TRandom &random)
{
    static_assert(8 * (Numbers - 1) + Size <= 32 && Numbers >= 2);
    // A copy keeps the state in a register instead of behind the reference.
    TRandom local = random;
    std::uint64_t attempts = 0;
    for (;;) {
        ++attempts;
        const TRandom start = local;
        const TWalk walk = WalkPairs<Size, Numbers>(local);
        if (walk.row == Size || FinishAttempt<Size, Numbers>(walk, local)) {
            local = start;
            Replay<Size, Numbers>(aPuzzle, local);
            break;
        }
    }
    random = local;
    return attempts;
}

} // namespace

std::uint64_t FillPuzzle(TPuzzle &aPuzzle, int numbers, int size, TRandom &random)
{
    assert(size >= 4 && size <= kMaxSize);
    assert(numbers >= 1 && numbers <= size);
    switch (size * 10 + numbers) {
    case 42:
        return FillFixed<4, 2>(aPuzzle, random);
    case 43:
        return FillFixed<4, 3>(aPuzzle, random);
    case 52:
        return FillFixed<5, 2>(aPuzzle, random);
    case 53:
        return FillFixed<5, 3>(aPuzzle, random);
    case 54:
        return FillFixed<5, 4>(aPuzzle, random);
    case 62:
        return FillFixed<6, 2>(aPuzzle, random);
    case 63:
        return FillFixed<6, 3>(aPuzzle, random);
    case 64:
        return FillFixed<6, 4>(aPuzzle, random);
    default:
        return detail::FillPuzzleAttempts(aPuzzle, numbers, size, random);
    }
}

template std::uint64_t FillPuzzleReference<TRandom>(TPuzzle &, int, int, TRandom &);

} // namespace tallimo
