#pragma once

// One chunk of New's draw stream walked as if an attempt started at its first draw.
// The walks of many chunks are taken at once, by threads, plain workers or SIMD lanes,
// and joined to the true chain in stream order by TChainCommit (chain_commit.h).

#include "attempt_walk.h"
#include "random.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tallimo {

// The chains meet after a few attempts (about 16 on 6 x 6, N = 4, never seen past a
// few hundred), so the first starts of a chunk are all a commit needs; beyond them it
// walks on itself.
inline constexpr std::size_t kRecorded = 256;

// Positions are counted in draws from the search's first draw (the `base` position).
struct TChunkWalk {
    std::array<std::uint64_t, kRecorded> starts{}; // of the first attempts, in order
    std::uint64_t attempts = 0;                    // that start inside the chunk
    std::uint64_t exit = 0;                        // after a failure: the first start past it
    std::uint64_t successAt = 0;                   // after a success: its first draw
    bool success = false;
};

// How often a walk looks at the stop flag, in attempts: about 50 microseconds.
inline constexpr std::uint64_t kStopCheck = 1024;

// Walks attempts from draw `begin` of `base`, recording their starts, until one starts
// at or past `end` or one succeeds. The start after the last attempt is never
// recorded: past the chunk it is not the chunk's, and after a success the chain has
// ended. False if `stop` was seen set meanwhile.
template <int Size, int Numbers>
bool WalkChunk(const TRandom &base, std::uint64_t begin, std::uint64_t end, TChunkWalk &walk,
               const std::atomic<bool> *stop = nullptr)
{
    const TRandom::TPosition origin = base.State();
    TRandom local = base;
    local.Skip(begin);
    std::array<std::uint64_t, kRecorded> starts{};
    std::uint64_t attempts = 0;
    std::uint64_t at = begin;
    for (;;) {
        if (attempts < kRecorded)
            starts[attempts] = at;
        ++attempts;
        if (stop != nullptr && attempts % kStopCheck == 0 && stop->load(std::memory_order_relaxed))
            return false;
        if (attempt::Step<Size, Numbers>(local)) {
            walk.success = true;
            walk.successAt = at;
            break;
        }
        at = TRandom::DrawsBetween(origin, local.State());
        if (at >= end) {
            walk.success = false;
            walk.exit = at;
            break;
        }
    }
    walk.starts = starts;
    walk.attempts = attempts;
    return true;
}

// The same for a size and N known at run time, one of kFillCases.
void WalkChunk(int size, int numbers, const TRandom &base, std::uint64_t begin, std::uint64_t end,
               TChunkWalk &walk);

} // namespace tallimo
