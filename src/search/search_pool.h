#pragma once

// New's attempt search spread over the cores, with exactly the result of the
// single-thread FillPuzzle: the same board, attempt count and end position.
//
// The random source addresses any draw position at once, so the stream ahead of
// the search is cut into chunks of draws and every worker walks the next chunks as
// if an attempt started at each one's first draw (chunk_walk.h), as many side by side
// as its lanes hold (lane_walk.h). Chunks are committed in
// stream order by one worker at a time, through TChainCommit (chain_commit.h).
//
// No thread paused in a chunk's walk is waited for. A chunk behind which `overtaken`
// walked chunks wait is committed without its walk, the committer walking the true
// chain through it; and each search has state of its own, so a thread that wakes late
// inside a search that has ended drops what it found and holds up no later search.
// A thread paused while it commits still holds up the search it commits for.

#include "puzzle.h"
#include "random.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace tallimo {

struct TSearchTuning {
    std::uint64_t chunkDraws; // of the stream per chunk; at least 1
    // Chunks walked and waiting behind one still being walked, after which the
    // committer walks that one itself: its thread has likely been paused. 0 for four
    // batches of lanes per thread of the search. Kept to the slots a search holds
    // beside one batch per thread, or the search would wait for a paused thread after
    // all.
    std::uint64_t overtaken = 0;
    // Each thread walks a batch of chunks in the lanes of the kernel chosen for this
    // CPU (lane_walk.h), or else one chunk at a time.
    bool inLanes = true;
    // With more workers than this, one chunk at a time, of plainChunkDraws (if not 0).
    unsigned laneWorkers = std::numeric_limits<unsigned>::max();
    std::uint64_t plainChunkDraws = 0;
};

// For the size and N that the levels use; none where New stays on the caller's thread.
std::optional<TSearchTuning> DefaultTuning(int size, int numbers);

// The CPUs this process may use now. Asked at every search that goes wide, since
// affinity and quotas can change while the game runs.
using TCpuCount = std::function<unsigned()>;

// Starts `thread` running `run`: false where the system refuses a thread.
using TThreadStart = std::function<bool(std::thread &thread, std::function<void()> run)>;

bool StartThread(std::thread &thread, std::function<void()> run);

// Called by a pool thread before each batch of chunks it walks, or once it holds a
// slot to write a batch's walks into: empty in the game. Tests hold a thread there,
// as a debugger or a starved machine would, or count the threads that really walked.
using TChunkHook = std::function<void()>;

// Whoever builds the pool says how many CPUs it may use: the search asks nothing of
// the system itself. No count is one CPU.
struct TSearchPoolSetup {
    TSearchPoolSetup() = default;
    explicit TSearchPoolSetup(TCpuCount cpus, TThreadStart startThread = StartThread)
        : cpus(std::move(cpus)), startThread(std::move(startThread))
    {
    }

    TCpuCount cpus;
    TThreadStart startThread = StartThread;
    TChunkHook beforeChunks;
    TChunkHook beforeWrite; // on a pool thread, before it writes a batch's walks
};

// What the searches of one pool did, counted by the committers.
struct TSearchStats {
    std::uint64_t searches = 0;    // that went wide
    std::uint64_t chunks = 0;      // committed
    std::uint64_t ownAttempts = 0; // walked by a committer before the chains met
    std::uint64_t unmet = 0;       // chunks whose chains never met
    std::uint64_t stolen = 0;      // chunks committed without their walk
    unsigned workers = 1;          // in the last search that went wide, the caller included
    unsigned threads = 0;          // started so far
};

// Made once; its threads start when a search first needs them and sleep between
// searches. A search uses as many workers as the process has CPUs, its caller's
// thread included; one CPU, or no thread that would start, is FillPuzzle itself.
// A thread the system refuses is tried again at a later search.
class TSearchPool {
public:
    explicit TSearchPool(TSearchPoolSetup setup);
    // As many workers as given, whatever the machine has.
    explicit TSearchPool(unsigned workers);
    // Waits for the threads, also for one paused inside a search that has ended.
    ~TSearchPool();
    TSearchPool(const TSearchPool &) = delete;
    TSearchPool &operator=(const TSearchPool &) = delete;
    TSearchPool(TSearchPool &&) = delete;
    TSearchPool &operator=(TSearchPool &&) = delete;

    // FillPuzzle's contract and result. Calls from several threads take turns.
    std::uint64_t Fill(TPuzzle &aPuzzle, int numbers, int size, TRandom &random);
    std::uint64_t Fill(TPuzzle &aPuzzle, int numbers, int size, TRandom &random,
                       const TSearchTuning &tuning);

    // Starts the threads that a search going wide now would use, without searching:
    // where a thread takes long to start (a browser makes a worker for it), the
    // first wide search then finds it running.
    void StartThreads();

    TSearchStats Stats() const;

private:
    class TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace tallimo
