#pragma once

// New's search over the page's plain workers, where the page has no shared memory:
// the game's worker hands chunks of the draw stream to walkers (web_walker.cpp) by
// messages and commits their records here, in stream order, as the native pool does.
// The result is draw for draw the single-thread fill's.

#include "chain_commit.h"
#include "puzzle.h"
#include "random.h"

#include <emscripten/val.h>

#include <cstdint>
#include <optional>

namespace tallimo::web {

// A chunk's record as the walkers send it: attempts, exit, successAt, success,
// pastCount and pastSuccess, then the first starts, as many as were recorded, then the
// starts of the walk past the chunk's end (chunk_walk.h), which let the commit merge
// instead of walking. Draw positions within one search stay far below 2^53, so
// doubles hold them exactly.
inline constexpr int kRecordHead = 6;

// Draws per chunk handed out by message; none where New stays on the game's worker.
std::optional<std::uint64_t> MessageChunkDraws(int size, int numbers);

class TPlainSearch {
public:
    TPlainSearch(int size, int numbers, const TRandom &random, std::uint64_t chunkDraws);

    // What a walker needs: size, numbers, the first draw's position (its state as two
    // 32-bit halves) and the chunk's length.
    emscripten::val Request() const;
    // The next chunk, with a walker's record or without one (null); true once found.
    bool Commit(const emscripten::val &record);
    std::uint64_t Finish(TPuzzle &aPuzzle, TRandom &random) const
    {
        return commit_.Finish(aPuzzle, random);
    }

private:
    int size_;
    int numbers_;
    TRandom::TPosition base_;
    std::uint64_t chunkDraws_;
    TChainCommit commit_;
};

} // namespace tallimo::web
