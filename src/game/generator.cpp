#include "generator.h"
#include "generator_reference.h"

#include <array>
#include <bit>

namespace tallimo {

namespace {

// The attempt as a small machine with one step per draw. Its state is the current
// row: the columns taken, how many numbers have had their draw, and whether the
// attempt has already failed. Before a clash the taken set and the count agree;
// after it nothing is placed, the taken set stays, and the count still advances
// on every draw of a free column, as the procedure's redraws do.
inline constexpr std::uint16_t kStop = 1u << 10; // the failed attempt's row is over

constexpr unsigned StateOf(unsigned taken, int count, bool failed)
{
    return taken | static_cast<unsigned>(count) << 6 | (failed ? 1u << 9 : 0u);
}

struct TStep {
    std::uint16_t next;    // the state when the drawn number does not clash
    std::uint16_t clashed; // the state when it does
    std::uint8_t at;       // 8 * (n - 1) + c: where number n in column c sits in the masks
    std::uint8_t placing;  // the draw places a number unless it clashes
    std::uint8_t rowDone;  // and with it the row is complete
    std::uint8_t unused;
};

template <int Size, int Numbers> constexpr std::array<TStep, 1024 * 8> MakeSteps()
{
    std::array<TStep, 1024 * 8> steps{};
    for (unsigned taken = 0; taken < 64; ++taken) {
        for (int count = 0; count < Numbers; ++count) {
            for (const bool failed : {false, true}) {
                const unsigned state = StateOf(taken, count, failed);
                for (int c = 0; c < Size; ++c) {
                    TStep &step = steps[state * 8 + static_cast<unsigned>(c)];
                    const bool free = ((taken >> c) & 1u) == 0;
                    const bool last = count + 1 == Numbers;
                    step.next = static_cast<std::uint16_t>(state);
                    step.clashed = static_cast<std::uint16_t>(state);
                    if (!free)
                        continue;
                    if (failed) {
                        step.next = last ? kStop : StateOf(taken, count + 1, true);
                        continue;
                    }
                    step.next = last ? 0 : StateOf(taken | 1u << c, count + 1, false);
                    step.clashed = last ? kStop : StateOf(taken, count + 1, true);
                    step.at = static_cast<std::uint8_t>(8 * count + c);
                    step.placing = 1;
                    step.rowDone = last ? 1 : 0;
                }
            }
        }
    }
    return steps;
}

// With size and N as constants the table and bounds fold into the code. Redraws
// and row ends are table data rather than jumps, because a jump on a random draw
// mispredicts about every other time; what is left per draw is the mix, one
// look-up and the clash mask.
template <int Size, int Numbers> std::uint64_t FillFixed(TPuzzle &aPuzzle, TRandom &random)
{
    static_assert(8 * Numbers <= 64 && Size <= 8);
    static constexpr std::array<TStep, 1024 * 8> kSteps = MakeSteps<Size, Numbers>();
    // A copy keeps the state in a register instead of behind the reference.
    TRandom local = random;
    std::array<int, Size * Numbers + 1> columnOf{}; // [row * Numbers + number - 1]
    std::uint64_t attempts = 0;
    for (;;) {
        ++attempts;
        unsigned state = 0;
        std::uint64_t holding = 0; // bit 8 * (n - 1) + c: number n is in column c
        int k = 0;
        int r = 0;
        do {
            const int c = local.Draw(Size);
            const TStep &step = kSteps[state * 8 + static_cast<unsigned>(c)];
            // A clash finds the bit already set, so setting it again changes nothing.
            const auto clash = static_cast<unsigned>(holding >> step.at) & step.placing;
            holding |= std::uint64_t{step.placing} << step.at;
            columnOf[k] = c;
            k += step.placing;
            r += step.rowDone & (clash ^ 1u);
            state = clash ? step.clashed : step.next;
        } while (state != kStop && r != Size);
        if (r == Size)
            break;
        // Every row after the failed one is empty: one draw per number, values unused.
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
