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

// Past its chunk's end a walk goes on for about kOverlap attempts, so that the next
// chunk's commit finds where the true chain meets that chunk's walk by merging two
// lists of starts, not by walking: kOverlap * N * s draws, as no attempt takes fewer
// than N * s.
inline constexpr std::size_t kOverlap = 64;

template <int Size, int Numbers>
inline constexpr std::uint64_t kOverlapDraws = kOverlap *Size *Numbers;

// Positions are counted in draws from the search's first draw (the `base` position).
struct TChunkWalk {
    std::array<std::uint64_t, kRecorded> starts{}; // of the first attempts, in order
    std::uint64_t attempts = 0;                    // that start inside the chunk
    std::uint64_t exit = 0;                        // after a failure: the first start past it
    std::uint64_t successAt = 0;                   // after a success: its first draw
    bool success = false;
    // After a failure, the walk past the end: the starts from `exit` on, every one's
    // attempt failed but the last's, which is past exit + kOverlapDraws and was not
    // walked, or which succeeded (pastSuccess). None from a walk that did not go on.
    std::array<std::uint64_t, kOverlap + 1> past{};
    std::uint64_t pastCount = 0;
    bool pastSuccess = false;
};

// How often a walk looks at the stop flag, in attempts: about 50 microseconds.
inline constexpr std::uint64_t kStopCheck = 1024;

// The walk past the chunk's end, from `local` at `exit`.
template <int Size, int Numbers>
void WalkPast(const TRandom::TPosition &origin, TRandom &local, std::uint64_t exit,
              TChunkWalk &walk)
{
    std::uint64_t at = exit;
    walk.pastCount = 0;
    walk.pastSuccess = false;
    for (;;) {
        walk.past[walk.pastCount++] = at;
        if (at >= exit + kOverlapDraws<Size, Numbers> || walk.pastCount == walk.past.size())
            return;
        if (attempt::Step<Size, Numbers>(local)) {
            walk.pastSuccess = true;
            return;
        }
        at = TRandom::DrawsBetween(origin, local.State());
    }
}

// Walks attempts from draw `begin` of `base`, recording their starts, until one starts
// at or past `end` or one succeeds; after a failure, on past the end (WalkPast). The start after
// the last attempt is never recorded: past the chunk it is not the chunk's, and after a success the
// chain has ended. False if `stop` was seen set meanwhile.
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
            WalkPast<Size, Numbers>(origin, local, at, walk);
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
