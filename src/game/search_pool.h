#pragma once

// New's attempt search spread over the cores, with exactly the result of the
// single-thread FillPuzzle: the same board, attempt count and end position.
//
// The random source addresses any draw position at once, so the stream ahead of
// the search is cut into chunks of draws and every worker walks the next chunk as
// if an attempt started at its first draw, recording the attempt starts it passes.
// Chunks are committed in stream order: the true chain of attempt starts enters a
// chunk, is walked on by the committer until it stands exactly on a start the
// worker recorded, and from there the worker's chain is the true one (its count,
// where it left the chunk, its success). Chains that never meet are walked to the
// chunk's end by the committer. The first true success is replayed as FillPuzzle
// replays it, which writes the board and leaves the source where it would be.

#include "puzzle.h"
#include "random.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tallimo {

struct TSearchTuning {
    std::uint64_t chunkDraws; // of the stream per chunk; at least 1
    // Chunks walked past one still being walked, after which the committer walks
    // that one itself; 0 for four times the pool's threads.
    std::uint64_t overtaken = 0;
};

// For the size and N that the levels use; none where New stays on the caller's thread.
std::optional<TSearchTuning> DefaultTuning(int size, int numbers);

// What the searches of one pool did, counted by the committers.
struct TSearchStats {
    std::uint64_t searches = 0;    // that went wide
    std::uint64_t chunks = 0;      // committed
    std::uint64_t ownAttempts = 0; // walked by a committer before the chains met
    std::uint64_t unmet = 0;       // chunks whose chains never met
    std::uint64_t stolen = 0;      // chunks committed without their walk
};

// Made once; its threads start at the first search that goes wide and sleep
// between searches. One worker is FillPuzzle itself, with no thread at all.
class TSearchPool {
public:
    // Workers that search, the caller's thread included.
    explicit TSearchPool(unsigned workers = HardwareWorkers());
    ~TSearchPool();
    TSearchPool(const TSearchPool &) = delete;
    TSearchPool &operator=(const TSearchPool &) = delete;
    TSearchPool(TSearchPool &&) = delete;
    TSearchPool &operator=(TSearchPool &&) = delete;

    static unsigned HardwareWorkers();
    unsigned Workers() const { return workers_; }

    // FillPuzzle's contract and result. Calls from several threads take turns.
    std::uint64_t Fill(TPuzzle &aPuzzle, int numbers, int size, TRandom &random);
    std::uint64_t Fill(TPuzzle &aPuzzle, int numbers, int size, TRandom &random,
                       const TSearchTuning &tuning);

    TSearchStats Stats() const;

private:
    class TImpl;
    unsigned workers_;
    std::unique_ptr<TImpl> impl_; // none for one worker
};

// GeneratePuzzle with the fill searched by the pool: the same draws and puzzle.
void GeneratePuzzle(TPuzzle &aPuzzle, std::int32_t &iNumbers, int size, int level, TRandom &random,
                    TSearchPool &pool);

} // namespace tallimo
