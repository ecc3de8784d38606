#include "generator.h"
#include "attempt_walk.h"
#include "chain_commit.h"
#include "chunk_walk.h"
#include "fill_cases.h"
#include "lane_walk.h"

#include <algorithm>
#include <vector>

namespace tallimo {

namespace {

constexpr bool EveryLevelHasItsCase()
{
    for (int size = 4; size <= kMaxSize; ++size) {
        for (int level = 1; level <= 2; ++level) {
            const TNumberRange range = NumberRange(size, level);
            for (int numbers = range.low; numbers <= range.high; ++numbers) {
                // Fields, not FindFillCase's pointer: the sanitizers' checks make a
                // pointer comparison no constant expression.
                const bool listed =
                    std::any_of(kFillCases.begin(), kFillCases.end(), [&](const TFillCase &c) {
                        return c.size == size && c.numbers == numbers;
                    });
                if (!listed)
                    return false;
            }
        }
    }
    return true;
}
static_assert(EveryLevelHasItsCase(), "a level draws a size and N that kFillCases lacks");

// With size and N as constants the tables and bounds fold into the code. Only the
// one successful attempt in millions is written out, by replaying it.
// Not inlined: its loop then starts at an aligned function of its own, wherever the
// code around FillPuzzle grows.
template <int Size, int Numbers>
[[gnu::noinline]] std::uint64_t FillFixed(TPuzzle &aPuzzle, TRandom &random)
{
    // A copy keeps the state in a register instead of behind the reference.
    TRandom local = random;
    std::uint64_t attempts = 0;
    for (;;) {
        ++attempts;
        const TRandom start = local;
        if (attempt::Step<Size, Numbers>(local)) {
            local = start;
            attempt::Replay<Size, Numbers>(aPuzzle, local);
            break;
        }
    }
    random = local;
    return attempts;
}

// The same search with chunks of the stream walked in the lanes of `lanes`, batch
// after batch, and committed in stream order: the same result, draw for draw.
std::uint64_t FillInLanes(TPuzzle &aPuzzle, int numbers, int size, TRandom &random,
                          const TLaneWalk &lanes, std::uint64_t chunkDraws)
{
    TChainCommit commit(size, numbers, random, chunkDraws);
    std::vector<TChunkWalk> walks(lanes.lanes);
    for (;;) {
        lanes.walk(size, numbers, random, chunkDraws, commit.Committed(), walks.size(),
                   walks.data(), nullptr);
        for (const TChunkWalk &walk : walks) {
            if (commit.Commit(&walk))
                return commit.Finish(aPuzzle, random);
        }
    }
}

} // namespace

std::uint64_t FillPuzzle(TPuzzle &aPuzzle, int numbers, int size, TRandom &random)
{
    assert(size >= 4 && size <= kMaxSize);
    assert(numbers >= 1 && numbers <= size);
    // Every size and N a level draws has its case: the static_assert above.
    const TFillCase *fillCase = FindFillCase(size, numbers);
    const TLaneChunks noLanes{0, 0};
    const TLaneChunks &laneChunks = fillCase != nullptr ? fillCase->laneChunkDraws : noLanes;
    if (laneChunks.avx2 != 0 || laneChunks.avx512 != 0) {
        const TLaneWalk lanes = ChosenLaneWalk();
        const std::uint64_t chunkDraws = LaneChunkDraws(*fillCase, lanes.kernel, false);
        if (chunkDraws != 0)
            return FillInLanes(aPuzzle, numbers, size, random, lanes, chunkDraws);
    }
    std::uint64_t attempts = 0;
    [[maybe_unused]] const bool fixed = WithFixedCase(size, numbers, [&]<int Size, int Numbers>() {
        attempts = FillFixed<Size, Numbers>(aPuzzle, random);
    });
    assert(fixed);
    return attempts;
}

} // namespace tallimo
