#include "generator.h"
#include "generator_reference.h"

namespace tallimo {

namespace {

// With size and N as constants the masks, loops and bounds fold into the code.
template <int Size, int Numbers> std::uint64_t FillFixed(TPuzzle &aPuzzle, TRandom &random)
{
    // A copy keeps the state in a register instead of behind the reference.
    TRandom local = random;
    const std::uint64_t attempts = detail::FillPuzzleAttempts(aPuzzle, Numbers, Size, local);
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
