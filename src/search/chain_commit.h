#pragma once

// The true chain of attempt starts through chunks of the draw stream, joined to the
// chunks' walks in stream order. A chunk's walk started at the chunk's first draw as
// if an attempt began there; the true chain enters the chunk somewhere else, so it is
// followed on here until it stands exactly on a start the walk recorded, and from
// there the walk's chain is the true one: its count, where it left the chunk, its
// success. The walk that the true chain joined went on past its chunk's end, so the
// true chain's next starts are known from it: where they meet the next walk's is a
// merge of the two sorted lists. Only beyond what a walk knows, or for a chunk with
// no walk, is the true chain walked here. The first
// true success is replayed as FillPuzzle replays it, which writes the board and leaves
// the source where it would be: so any set of walks gives FillPuzzle's result.
//
// Plain data and no threads: the search pool, the web's plain workers and the SIMD
// lanes all feed it.

#include "chunk_walk.h"
#include "puzzle.h"
#include "random.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tallimo {

struct TCommitCounts {
    std::uint64_t chunks = 0;      // committed
    std::uint64_t ownAttempts = 0; // walked here before the chains met
    std::uint64_t unmet = 0;       // chunks whose chains never met
    std::uint64_t stolen = 0;      // chunks committed without their walk
};

class TChainCommit {
public:
    // Chunk k is the draws [k * chunkDraws, (k + 1) * chunkDraws) from base. The size
    // and N must be one of kFillCases.
    TChainCommit(int size, int numbers, const TRandom &base, std::uint64_t chunkDraws);

    // Commits chunk Committed() with its walk, or without one (nullptr): true once the
    // search has succeeded, after which it takes no more.
    bool Commit(const TChunkWalk *walk);

    std::uint64_t Committed() const { return committed_; }
    bool Found() const { return found_; }
    std::uint64_t Attempts() const { return attempts_; } // the success included
    std::uint64_t FoundAt() const { return foundAt_; }   // the success's first draw
    const TCommitCounts &Counts() const { return counts_; }

    // Once found: writes the success into aPuzzle and leaves `random` where FillPuzzle
    // leaves it; returns the attempts.
    std::uint64_t Finish(TPuzzle &aPuzzle, TRandom &random) const;

private:
    enum class TKnown { kUnknown, kFailed, kSucceeded };
    void Join(const TChunkWalk &walk);
    TKnown Known();

    bool (*step_)(TRandom &) = nullptr;
    void (*replay_)(TPuzzle &, TRandom &) = nullptr;
    TRandom base_;
    std::uint64_t chunkDraws_;
    TRandom chain_;            // at trueAt_, unless it is known_[knownAt_]
    std::uint64_t trueAt_ = 0; // the chain's next attempt start
    // The true chain's starts from the walk it joined last, past that walk's chunk.
    std::array<std::uint64_t, kOverlap + 1> known_{};
    std::size_t knownCount_ = 0;
    std::size_t knownAt_ = 0; // known_[knownAt_] is trueAt_, while below knownCount_
    bool knownSuccess_ = false;
    std::uint64_t committed_ = 0;
    std::uint64_t attempts_ = 0;
    std::uint64_t foundAt_ = 0;
    bool found_ = false;
    TCommitCounts counts_;
};

} // namespace tallimo
