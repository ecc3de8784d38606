#pragma once

// One attempt of the fill for a size and N known at compile time, walked two draws
// at a time. FillPuzzle's single-thread loop and the search over many threads
// (search_pool.h) take their attempts from here, so both take the same draws.

#include "puzzle.h"
#include "random.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace tallimo::attempt {

// The attempt is walked two draws at a time through a table made at compile time.
// Its index is the current row's taken columns and the two drawn columns; its entry
// says which numbers the two draws place where (as bits of the per-number column
// masks), which columns of the row are taken afterwards and whether the row was
// completed. Redraws and row ends are table data rather than jumps, because a jump
// on a random draw mispredicts about every other time, and a pair costs one look-up
// instead of two rounds of bit arithmetic.
struct TPairStep {
    std::uint32_t placed; // bit 8 * (n - 1) + c: the pair places number n in column c
    std::uint8_t next;    // the row's taken columns after the pair; 0 once it is complete
    std::uint8_t rows;    // 1 when the pair completes a row
    std::uint8_t next1;   // the same after the first draw alone
    std::uint8_t rows1;
};

template <int Size> constexpr int PairIndex(unsigned taken, unsigned c1, unsigned c2)
{
    return static_cast<int>((taken * Size + c1) * Size + c2);
}

// Entries for every taken set and two drawn columns.
template <int Size> constexpr std::size_t PairStepCount()
{
    const auto size = static_cast<std::size_t>(Size);
    return (std::size_t{1} << Size) * size * size;
}

template <int Size> inline constexpr std::size_t kPairSteps = PairStepCount<Size>();

template <int Size, int Numbers> constexpr std::array<TPairStep, kPairSteps<Size>> MakePairSteps()
{
    std::array<TPairStep, kPairSteps<Size>> steps{};
    for (unsigned taken = 0; taken < (1U << Size); ++taken) {
        if (std::popcount(taken) >= Numbers)
            continue; // a complete row starts over empty, so it is never looked up
        for (unsigned c1 = 0; c1 < Size; ++c1) {
            for (unsigned c2 = 0; c2 < Size; ++c2) {
                TPairStep step{0, 0, 0, 0, 0};
                unsigned row = taken;
                const auto draw = [&](unsigned c) {
                    if ((row >> c) & 1U)
                        return; // a redraw
                    step.placed |= 1U << (8 * std::popcount(row) + c);
                    row |= 1U << c;
                    if (std::popcount(row) == Numbers) {
                        row = 0;
                        ++step.rows;
                    }
                };
                draw(c1);
                step.next1 = static_cast<std::uint8_t>(row);
                step.rows1 = step.rows;
                draw(c2);
                step.next = static_cast<std::uint8_t>(row);
                steps[PairIndex<Size>(taken, c1, c2)] = step;
            }
        }
    }
    return steps;
}

// 8 * the count of columns in a row's taken set: where the next number's column
// mask starts.
constexpr std::array<std::uint8_t, 64> MakeNumberAt()
{
    std::array<std::uint8_t, 64> at{};
    for (unsigned taken = 0; taken < 64; ++taken)
        at[taken] = static_cast<std::uint8_t>(8 * std::popcount(taken));
    return at;
}

// One copy of each table, shared by the walk and the end of a failed attempt.
template <int Size, int Numbers>
inline constexpr std::array<TPairStep, kPairSteps<Size>>
    kPairStepTable = MakePairSteps<Size, Numbers>();
inline constexpr std::array<std::uint8_t, 64> kNumberAt = MakeNumberAt();

// A successful attempt again, from its first draw, writing what it places. It takes
// the same draws as the search did, so the random source ends where it would have.
template <int Size, int Numbers> inline void Replay(TPuzzle &aPuzzle, TRandom &random)
{
    for (int r = 0; r < Size; ++r) {
        for (int c = 0; c < Size; ++c)
            aPuzzle[r][c] = 0;
        unsigned taken = 0;
        for (int n = 1; n <= Numbers; ++n) {
            int c = 0;
            do {
                c = random.Draw(Size);
            } while ((taken >> c) & 1U);
            taken |= 1U << c;
            aPuzzle[r][c] = n;
        }
    }
}

// Where a walk over an attempt's pairs stopped: the board before the last pair,
// which either clashed or completed the last row.
struct TWalk {
    std::uint32_t holding = 0; // bit 8 * (n - 1) + c: number n is in column c
    unsigned taken = 0;        // the columns of this row that hold a number
    unsigned row = 0;
    unsigned c1 = 0;
    unsigned c2 = 0;
    int index = 0;
};

template <int Size, int Numbers> inline TWalk WalkPairs(TRandom &random)
{
    constexpr const auto &kSteps = kPairStepTable<Size, Numbers>;
    TWalk walk;
    for (;;) {
        random.DrawTwo(Size, walk.c1, walk.c2);
        walk.index = PairIndex<Size>(walk.taken, walk.c1, walk.c2);
        const TPairStep &step = kSteps[walk.index];
        if (walk.holding & step.placed)
            return walk;
        walk.holding |= step.placed;
        walk.taken = step.next;
        walk.row += step.rows;
        if (walk.row == Size)
            return walk;
    }
}

// After a clash in the walk's last pair: true if the attempt succeeded after all,
// otherwise takes the rest of the failed attempt's draws.
template <int Size, int Numbers> inline bool FinishAttempt(const TWalk &walk, TRandom &random)
{
    constexpr const auto &kSteps = kPairStepTable<Size, Numbers>;

    // Which draw of the pair clashed decides where the rest starts. A first draw
    // that places a number is alone in that number's byte of the masks. The second
    // may clash only because the first completed the last row, and then the
    // attempt has succeeded. Selects rather than jumps: which draw clashed is a
    // coin toss.
    const TPairStep &step = kSteps[walk.index];
    const unsigned taken = walk.taken;
    const std::uint32_t firstByte = ((taken >> walk.c1) & 1U) ? 0U : 0xFFU << kNumberAt[taken];
    const bool firstClashed = (walk.holding & step.placed & firstByte) != 0;
    const unsigned failedRow = walk.row + (firstClashed ? 0U : step.rows1);
    if (failedRow == Size)
        return true;
    const unsigned failedTaken = firstClashed ? taken : step.next1;

    // Nothing more is placed. The rest of the failed row still redraws the columns
    // placed before the clash; every later row is empty, so it takes exactly one
    // draw per number whatever the values. After a clash on the first draw, the
    // second is the rest's first, or else the first of the later draws. The count
    // is arithmetic, so the loop's jump mispredicts once.
    unsigned left = Numbers - 1 - kNumberAt[failedTaken] / 8U;
    const unsigned pending = firstClashed ? 1U : 0U;
    const unsigned hasLeft = left != 0 ? 1U : 0U;
    left -= pending & hasLeft & ((~failedTaken >> walk.c2) & 1U);
    while (left != 0)
        left -= ((failedTaken >> random.Draw(Size)) & 1U) ^ 1U;
    // With no later rows a pending draw was the next attempt's first.
    const std::uint64_t later = static_cast<std::uint64_t>(Numbers) * (Size - 1 - failedRow);
    if (pending & (hasLeft ^ 1U)) {
        if (later == 0)
            random.Back();
        else
            random.Skip(later - 1);
    } else {
        random.Skip(later);
    }
    return false;
}

// One whole attempt from its first draw: true if it succeeded. After a failure the
// source stands at the next attempt's first draw; after a success it may stand one
// draw past the attempt's end, so a success is replayed from its start.
template <int Size, int Numbers> inline bool Step(TRandom &random)
{
    const TWalk walk = WalkPairs<Size, Numbers>(random);
    return walk.row == Size || FinishAttempt<Size, Numbers>(walk, random);
}

} // namespace tallimo::attempt
