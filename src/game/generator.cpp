#include "generator.h"
#include "generator_reference.h"

#include <array>
#include <bit>

namespace tallimo {

namespace {

// One step of a row for every (columns taken, drawn column): the next taken set (0
// once the row is full), whether the draw is kept, and where the number it places
// sits in the clash masks. A row that has not clashed holds 1..n in n columns, so
// the taken set alone says which number is next.
struct TRowStep {
    std::uint8_t next;
    std::uint8_t at; // 8 * (n - 1) + c for number n in column c
    std::uint8_t kept;
    std::uint8_t rowDone;
};

template <int Size, int Numbers> constexpr std::array<TRowStep, 64 * 8> MakeRowSteps()
{
    std::array<TRowStep, 64 * 8> steps{};
    for (unsigned taken = 0; taken < 64; ++taken) {
        const int placed = std::popcount(taken);
        for (int c = 0; c < Size; ++c) {
            TRowStep &step = steps[taken * 8 + static_cast<unsigned>(c)];
            const bool kept = ((taken >> c) & 1u) == 0;
            const bool rowDone = kept && placed + 1 == Numbers;
            step.next = static_cast<std::uint8_t>(rowDone ? 0u : taken | (1u << c));
            step.at = static_cast<std::uint8_t>(8 * placed + c);
            step.kept = kept ? 1 : 0;
            step.rowDone = rowDone ? 1 : 0;
        }
    }
    return steps;
}

// With size and N as constants the loops and bounds fold into the code. One loop
// step per draw, a table look-up instead of the arithmetic, and no jump on the
// draw's value but the clash that ends the attempt: redraws and row ends are data,
// because a random jump mispredicts about every other time and that was most of
// the cost.
template <int Size, int Numbers> std::uint64_t FillFixed(TPuzzle &aPuzzle, TRandom &random)
{
    static_assert(8 * Numbers <= 64 && Size <= 8);
    static constexpr std::array<TRowStep, 64 * 8> kSteps = MakeRowSteps<Size, Numbers>();
    // A copy keeps the state in a register instead of behind the reference.
    TRandom local = random;
    std::array<int, Size * Numbers> columnOf{}; // [row * Numbers + number - 1]
    std::uint64_t attempts = 0;
    for (bool ok = false; !ok;) {
        ++attempts;
        unsigned taken = 0;        // columns taken in the current row
        std::uint64_t holding = 0; // bit 8 * (n - 1) + c: number n is in column c
        int k = 0;
        int r = 0;
        for (;;) {
            const int c = local.Draw(Size);
            const TRowStep step = kSteps[taken * 8 + static_cast<unsigned>(c)];
            if (step.kept & (holding >> step.at))
                break;
            columnOf[k] = c;
            holding |= std::uint64_t{step.kept} << step.at;
            k += step.kept;
            r += step.rowDone;
            taken = step.next;
            if (r == Size) {
                ok = true;
                break;
            }
        }
        if (ok)
            break;

        // The clash: the rest of this row still redraws the columns placed so far,
        // then every later row is empty and takes one draw per number, skipped.
        for (int left = Numbers - 1 - std::popcount(taken); left > 0;)
            left -= ((taken >> local.Draw(Size)) & 1u) == 0 ? 1 : 0;
        local.Skip(static_cast<std::uint64_t>(Numbers) * static_cast<std::uint64_t>(Size - 1 - r));
    }
    random = local;

    for (int r = 0; r < Size; ++r) {
        for (int c = 0; c < Size; ++c)
            aPuzzle[r][c] = 0;
        for (int n = 0; n < Numbers; ++n)
            aPuzzle[r][columnOf[r * Numbers + n]] = n + 1;
    }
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
