#include "search_pool.h"

#include "chain_commit.h"
#include "chunk_walk.h"
#include "fill_cases.h"
#include "generator.h"
#include "lane_walk.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tallimo {

// The attempt count is geometric, so a search that has not succeeded yet expects
// as many attempts as at its start: if going wide pays at all, it pays from the
// first attempt.
std::optional<TSearchTuning> DefaultTuning(int size, int numbers)
{
    const TFillCase *fillCase = FindFillCase(size, numbers);
    if (fillCase == nullptr || fillCase->wideChunkDraws == 0)
        return std::nullopt;
    // Lanes walk many chunks per thread at once, so they take shorter ones: the
    // chunks in flight stay a small part of the search.
    const std::uint64_t laneDraws = LaneChunkDraws(*fillCase, ChosenLaneWalk().kernel, true);
    if (laneDraws == 0)
        return TSearchTuning{fillCase->wideChunkDraws, 0, false};
    return TSearchTuning{laneDraws, 0, true, fillCase->wideLaneWorkers, fillCase->wideChunkDraws};
}

namespace {

// The tuning as a search of `workers` takes it.
TSearchTuning ForWorkers(const TSearchTuning &tuning, unsigned workers)
{
    if (!tuning.inLanes || workers <= tuning.laneWorkers)
        return tuning;
    TSearchTuning plain = tuning;
    plain.inLanes = false;
    if (tuning.plainChunkDraws != 0)
        plain.chunkDraws = tuning.plainChunkDraws;
    return plain;
}

} // namespace

bool StartThread(std::thread &thread, std::function<void()> run)
{
    try {
        thread = std::thread(std::move(run));
        return true;
    } catch (const std::system_error &) {
        return false; // EAGAIN: out of threads or of a pids limit
    }
}

namespace {

// Chunks a worker may run ahead of the commit, per worker, so a slow chunk does
// not stall the others at once.
constexpr std::size_t kSlotsPerWorker = 8;

constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// One search's state, its slots included. Its workers hold it, so a thread that wakes
// late into a search that has ended still works on that search's state and drops
// what it found, while the pool goes on with the next one. Marked: what the pool's
// mutex guards; the commit belongs to the committer of the moment, which
// `committing` makes one thread at a time.
struct TSearch {
    TSearch(int size, int numbers, const TRandom &random, const TSearchTuning &tuning)
        : size(size), numbers(numbers),
          // Chunks too long for the lanes' positions take the scalar walk.
          lanes(tuning.inLanes && tuning.chunkDraws < kLaneLongestChunk
                    ? ChosenLaneWalk()
                    : LaneWalkOf(TLaneKernel::kScalar)),
          base(random), chunkDraws(std::max<std::uint64_t>(tuning.chunkDraws, 1)),
          commit(size, numbers, random, tuning.chunkDraws)
    {
    }

    // Set before the threads wake, read-only during the search.
    int size;
    int numbers;
    TLaneWalk lanes; // each worker takes as many chunks at once as it has lanes
    TRandom base;
    std::uint64_t chunkDraws;
    std::uint64_t overtaken = 1;
    unsigned threads = 0; // of the pool's threads, those with an index below it take part

    std::atomic<bool> stop{false}; // set under the mutex once the answer is known
    std::atomic<std::uint64_t> nextChunk{0};
    std::atomic<std::uint64_t> committed{0}; // chunks before it are committed; under the mutex
    bool committing = false;                 // mutex
    std::uint64_t stealing = kNone;          // mutex: committed without its walk
    std::uint64_t readyCount = 0;            // mutex: walked, not yet committed
    bool found = false;                      // mutex
    std::vector<std::uint64_t> ready;        // mutex: per slot, the chunk walked into it
    // mutex: per slot, a chunk walked whose walk could not be written into it, which
    // is committed without its walk as soon as it is next.
    std::vector<std::uint64_t> lost;
    // Per slot, the chunk whose walk is being written into it, if any: the thread that
    // claimed it writes it outside the lock, and the committer reads it once `ready`.
    std::vector<std::atomic<std::uint64_t>> writers;
    std::vector<TChunkWalk> slots; // written by the thread that claimed it in `writers`

    TChainCommit commit; // the committer's
};

} // namespace

// The caller's thread works as one of the workers, so a search has one thread
// fewer than workers.
class TSearchPool::TImpl {
public:
    explicit TImpl(TSearchPoolSetup setup) : setup_(std::move(setup)) {}
    ~TImpl();
    TImpl(const TImpl &) = delete;
    TImpl &operator=(const TImpl &) = delete;
    TImpl(TImpl &&) = delete;
    TImpl &operator=(TImpl &&) = delete;

    // The search from random's position: its commit once found, none where the search
    // cannot go wide (one CPU, or no thread would start).
    std::shared_ptr<const TSearch> Search(int size, int numbers, const TRandom &random,
                                          const TSearchTuning &tuning);

    void StartAhead()
    {
        const std::lock_guard call(callMutex_);
        StartThreads(Cpus() - 1);
    }

    TSearchStats Stats()
    {
        const std::lock_guard lock(mutex_);
        return stats_;
    }

private:
    unsigned Cpus() const { return setup_.cpus ? std::max(setup_.cpus(), 1U) : 1U; }
    unsigned StartThreads(unsigned wanted);
    void Run(unsigned index);
    void Work(TSearch &search, bool poolThread);
    bool TakeChunks(TSearch &search, std::uint64_t &first);
    static bool Claim(TSearch &search, std::uint64_t chunk);
    static void Release(TSearch &search, std::uint64_t chunk);
    std::uint64_t Write(TSearch &search, std::uint64_t first, const TChunkWalk *walks,
                        bool poolThread);
    void Finish(TSearch &search, std::uint64_t first, const TChunkWalk *walks, bool poolThread);
    void CommitReady(TSearch &search, std::unique_lock<std::mutex> &lock);

    const TSearchPoolSetup setup_;
    std::mutex callMutex_;             // one search at a time
    std::vector<std::thread> threads_; // callMutex_

    // A thread waiting for a search, or for the pool to close.
    struct TSleeper {
        std::condition_variable wake;
        bool waiting = false;
    };
    void WakeFrom(unsigned node, unsigned threads, std::vector<std::condition_variable *> &wakes);
    static void Wake(const std::vector<std::condition_variable *> &wakes);

    std::mutex mutex_;
    std::deque<TSleeper> sleepers_;    // mutex_: one per thread, by index
    std::condition_variable changed_;  // a slot freed, the answer found
    bool closing_ = false;             // mutex_
    std::shared_ptr<TSearch> current_; // mutex_: none between searches
    // mutex_: the search before, whose slots the next one takes over once no thread
    // holds it: filling them anew took a fifth of a 6 x 6, N = 3 New.
    std::shared_ptr<TSearch> previous_;
    std::uint64_t generation_ = 0; // mutex_: counts searches
    TSearchStats stats_;           // mutex_
};

TSearchPool::TImpl::~TImpl()
{
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        for (TSleeper &sleeper : sleepers_)
            sleeper.wake.notify_one();
    }
    for (std::thread &thread : threads_)
        thread.join();
}

// Starts threads up to `wanted` where fewer run, as many as the system allows now:
// the count it has, which a later search tries to raise again.
unsigned TSearchPool::TImpl::StartThreads(unsigned wanted)
{
    threads_.reserve(wanted);
    while (threads_.size() < wanted) {
        const auto index = static_cast<unsigned>(threads_.size());
        {
            const std::lock_guard lock(mutex_);
            sleepers_.emplace_back();
        }
        std::thread thread;
        if (!setup_.startThread(thread, [this, index] { Run(index); })) {
            const std::lock_guard lock(mutex_);
            sleepers_.pop_back();
            break;
        }
        threads_.push_back(std::move(thread));
    }
    const std::lock_guard lock(mutex_);
    stats_.threads = static_cast<unsigned>(threads_.size());
    return std::min(wanted, stats_.threads);
}

void TSearchPool::TImpl::Run(unsigned index)
{
    std::unique_lock lock(mutex_);
    TSleeper &sleeper = sleepers_[index];
    std::uint64_t seen = 0;
    for (;;) {
        sleeper.waiting = true;
        sleeper.wake.wait(lock, [&] {
            return closing_ || (current_ && generation_ != seen && index < current_->threads);
        });
        sleeper.waiting = false;
        if (closing_)
            return;
        seen = generation_;
        const std::shared_ptr<TSearch> search = current_;
        std::vector<std::condition_variable *> wakes;
        WakeFrom(index + 1, search->threads, wakes);
        lock.unlock();
        Wake(wakes);
        Work(*search, true);
        lock.lock();
    }
}

// The threads of a search wake each other as a tree: the caller is node 0 and
// thread j node j + 1, and each wakes the two below it, so that no thread pays for
// every wake-up (a system call; 14 of them took the caller 140 microseconds of a New
// on a virtual machine, before it walked). A thread still busy in a search before
// cannot wake its own: they are woken for it. Under mutex_, which the wake-ups
// themselves are not: the sleepers stay where they are.
void TSearchPool::TImpl::WakeFrom(unsigned node, unsigned threads,
                                  std::vector<std::condition_variable *> &wakes)
{
    for (unsigned child = 2 * node + 1; child <= 2 * node + 2 && child <= threads; ++child) {
        TSleeper &sleeper = sleepers_[child - 1];
        if (sleeper.waiting)
            wakes.push_back(&sleeper.wake);
        else
            WakeFrom(child, threads, wakes);
    }
}

void TSearchPool::TImpl::Wake(const std::vector<std::condition_variable *> &wakes)
{
    for (std::condition_variable *wake : wakes)
        wake->notify_one();
}

// Waits for no thread: one still inside a chunk of an earlier search (or not
// running at all on a busy machine) finds that search ended and leaves it.
std::shared_ptr<const TSearch> TSearchPool::TImpl::Search(int size, int numbers,
                                                          const TRandom &random,
                                                          const TSearchTuning &tuning)
{
    const std::lock_guard call(callMutex_);
    const unsigned cpus = Cpus();
    const unsigned threads = StartThreads(cpus - 1);
    if (threads == 0)
        return nullptr;

    const unsigned workers = threads + 1;
    const auto search =
        std::make_shared<TSearch>(size, numbers, random, ForWorkers(tuning, workers));
    const std::size_t lanes = search->lanes.lanes;
    const std::size_t slotCount = std::max(kSlotsPerWorker, 2 * lanes) * std::size_t{workers};
    {
        // A thread drops its search under the lock, so no thread holds a search
        // that only previous_ holds, nor takes it again.
        const std::lock_guard lock(mutex_);
        if (previous_ && previous_.use_count() == 1)
            search->slots = std::move(previous_->slots);
        previous_.reset();
    }
    // The walks the slots may hold still are overwritten before they are read.
    search->slots.resize(slotCount);
    search->ready.assign(slotCount, kNone);
    search->lost.assign(slotCount, kNone);
    search->writers = std::vector<std::atomic<std::uint64_t>>(slotCount);
    for (std::atomic<std::uint64_t> &writer : search->writers)
        writer.store(kNone, std::memory_order_relaxed);
    // Up to `threads` batches of chunks may belong to paused threads; the rest of the
    // slots must be able to hold `overtaken` walked chunks, or the steal never comes.
    const std::uint64_t mostOvertaken = slotCount - threads * lanes;
    // A thread's chunks come in batches of its lanes, so as many wait at once.
    search->overtaken =
        std::min(tuning.overtaken != 0 ? tuning.overtaken : 4 * std::uint64_t{threads} * lanes,
                 mostOvertaken);
    search->threads = threads;
    std::vector<std::condition_variable *> wakes;
    {
        const std::lock_guard lock(mutex_);
        stats_.workers = workers;
        current_ = search;
        ++generation_;
        WakeFrom(0, threads, wakes);
    }
    Wake(wakes);
    Work(*search, false);

    // Work returns once it has seen `stop`, which the committer set under mutex_
    // after the answer: this lock comes after that one, so the answer is seen.
    const std::lock_guard lock(mutex_);
    assert(search->found);
    current_.reset();
    previous_ = search;
    const TCommitCounts &counts = search->commit.Counts();
    ++stats_.searches;
    stats_.chunks += counts.chunks;
    stats_.ownAttempts += counts.ownAttempts;
    stats_.unmet += counts.unmet;
    stats_.stolen += counts.stolen;
    return search;
}

// Takes chunks, a batch for the lanes at a time, until the answer is known. The
// walks go to a buffer of the thread's own and from there into the slots, outside
// the lock: a slow thread's chunk may be committed without its walk meanwhile, and
// its slot handed on to a later chunk.
void TSearchPool::TImpl::Work(TSearch &search, bool poolThread)
{
    std::vector<TChunkWalk> walks(search.lanes.lanes);
    std::uint64_t first = 0;
    while (TakeChunks(search, first)) {
        if (poolThread && setup_.beforeChunks)
            setup_.beforeChunks();
        if (!search.lanes.walk(search.size, search.numbers, search.base, search.chunkDraws, first,
                               walks.size(), walks.data(), &search.stop))
            return;
        Finish(search, first, walks.data(), poolThread);
    }
}

// The chunk's slot for the caller to write into, unless another thread writes into
// it still or the chunk is committed: then the slot may hold the walk of a later
// chunk, which the commit has yet to read. The acquire pairs with the last writer's
// release, so a chunk that its thread took after this one's commit is seen committed.
bool TSearchPool::TImpl::Claim(TSearch &search, std::uint64_t chunk)
{
    std::atomic<std::uint64_t> &writer = search.writers[chunk % search.writers.size()];
    std::uint64_t none = kNone;
    if (!writer.compare_exchange_strong(none, chunk, std::memory_order_acquire,
                                        std::memory_order_relaxed))
        return false;
    if (chunk >= search.committed.load(std::memory_order_acquire))
        return true;
    writer.store(kNone, std::memory_order_release);
    return false;
}

void TSearchPool::TImpl::Release(TSearch &search, std::uint64_t chunk)
{
    search.writers[chunk % search.writers.size()].store(kNone, std::memory_order_release);
}

// Without the lock unless the chunk's slot is still taken: at a chunk every few
// microseconds for the small cases, the lock would be the bottleneck.
bool TSearchPool::TImpl::TakeChunks(TSearch &search, std::uint64_t &first)
{
    if (search.stop.load(std::memory_order_relaxed))
        return false;
    const std::size_t lanes = search.lanes.lanes;
    first = search.nextChunk.fetch_add(lanes, std::memory_order_relaxed);
    const std::uint64_t last = first + lanes - 1;
    const std::size_t slotCount = search.slots.size();
    // Acquire: the committer's reads of the slots before them come first.
    if (last < search.committed.load(std::memory_order_acquire) + slotCount)
        return true;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return search.stop || last < search.committed + slotCount; });
    return !search.stop;
}

// Writes the walks into the slots of the chunks that are not committed and that no
// other thread writes into: bit k of the result for chunk first + k.
std::uint64_t TSearchPool::TImpl::Write(TSearch &search, std::uint64_t first,
                                        const TChunkWalk *walks, bool poolThread)
{
    std::uint64_t written = 0;
    for (std::size_t k = 0; k < search.lanes.lanes; ++k) {
        const std::uint64_t chunk = first + k;
        if (!Claim(search, chunk))
            continue;
        if (written == 0 && poolThread && setup_.beforeWrite)
            setup_.beforeWrite();
        search.slots[chunk % search.slots.size()] = walks[k];
        written |= std::uint64_t{1} << k;
    }
    return written;
}

// Publishes the walks and commits what is ready in stream order. A walk that could
// not be written, since a thread paused while it wrote an earlier chunk's walk into
// the same slot, is lost. A chunk that becomes ready while another thread commits is
// left to that thread, which looks for the next ready chunk under the same lock
// before it stops committing.
void TSearchPool::TImpl::Finish(TSearch &search, std::uint64_t first, const TChunkWalk *walks,
                                bool poolThread)
{
    const std::size_t lanes = search.lanes.lanes;
    const std::size_t slotCount = search.slots.size();
    assert(lanes <= 64);
    const std::uint64_t written = Write(search, first, walks, poolThread);
    std::unique_lock lock(mutex_);
    for (std::size_t k = 0; k < lanes; ++k) {
        const std::uint64_t chunk = first + k;
        const bool wrote = ((written >> k) & 1U) != 0;
        if (wrote)
            Release(search, chunk);
        if (search.found || chunk < search.committed || chunk == search.stealing)
            continue; // a search that has ended, or committed without this walk
        if (wrote) {
            search.ready[chunk % slotCount] = chunk;
            ++search.readyCount;
        } else {
            search.lost[chunk % slotCount] = chunk;
        }
    }
    if (search.found || search.committing)
        return;
    search.committing = true;
    CommitReady(search, lock);
    search.committing = false;
    if (search.found) {
        search.stop = true;
        changed_.notify_all();
    }
}

// The walked chunks from the next one on are committed in one go, outside the lock,
// so that the threads that finish meanwhile need not wait for each. The fall-behind
// rule counts walked chunks waiting to be committed: once `overtaken` of them wait
// behind the next chunk, that one is committed without its walk, by the committer
// walking the true chain through it, since its thread is likely not running. A lost
// walk's chunk is committed so at once.
void TSearchPool::TImpl::CommitReady(TSearch &search, std::unique_lock<std::mutex> &lock)
{
    const std::size_t slotCount = search.slots.size();
    while (!search.found) {
        const std::uint64_t next = search.committed;
        std::uint64_t run = 0;
        while (run < slotCount && search.ready[(next + run) % slotCount] == next + run) {
            search.ready[(next + run) % slotCount] = kNone;
            ++run;
        }
        search.readyCount -= run;
        if (run == 0) {
            if (search.lost[next % slotCount] != next && search.readyCount < search.overtaken)
                return;
            search.lost[next % slotCount] = kNone;
            search.stealing = next;
        }
        // The slots stay this committer's until `committed` moves past them: no
        // worker may take chunk next + slotCount before that.
        lock.unlock();
        bool found = false;
        std::uint64_t done = 0;
        if (run == 0) {
            found = search.commit.Commit(nullptr);
            done = 1;
        }
        while (done < run && !found)
            found = search.commit.Commit(&search.slots[(next + done++) % slotCount]);
        lock.lock();
        search.found = found;
        search.stealing = kNone;
        search.committed.fetch_add(done, std::memory_order_release);
        changed_.notify_all();
    }
}

TSearchPool::TSearchPool(TSearchPoolSetup setup) : impl_(std::make_unique<TImpl>(std::move(setup)))
{
}

TSearchPool::TSearchPool(unsigned workers)
    : TSearchPool(TSearchPoolSetup{[workers] { return workers; }, StartThread})
{
}

TSearchPool::~TSearchPool() = default;

std::uint64_t TSearchPool::Fill(TPuzzle &aPuzzle, int numbers, int size, TRandom &random)
{
    const std::optional<TSearchTuning> tuning = DefaultTuning(size, numbers);
    if (!tuning)
        return FillPuzzle(aPuzzle, numbers, size, random);
    return Fill(aPuzzle, numbers, size, random, *tuning);
}

std::uint64_t TSearchPool::Fill(TPuzzle &aPuzzle, int numbers, int size, TRandom &random,
                                const TSearchTuning &tuning)
{
    assert(size >= 4 && size <= kMaxSize);
    assert(numbers >= 1 && numbers <= size);
    assert(FindFillCase(size, numbers) != nullptr); // every level's case is: generator.cpp
    const auto search = impl_->Search(size, numbers, random, tuning);
    if (!search)
        return FillPuzzle(aPuzzle, numbers, size, random);
    return search->commit.Finish(aPuzzle, random);
}

void TSearchPool::StartThreads()
{
    impl_->StartAhead();
}

TSearchStats TSearchPool::Stats() const
{
    return impl_->Stats();
}

} // namespace tallimo
