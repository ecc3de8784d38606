#include "search_pool.h"

#include "attempt_walk.h"
#include "fill_cases.h"
#include "generator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tallimo {

namespace {

// The chains meet after a few attempts (about 16 on 6 x 6, N = 4), so the first
// starts of a chunk are all the commit needs; beyond them it walks on itself.
constexpr std::size_t kRecorded = 256;

// How often a worker looks at the stop flag inside a chunk, in attempts: about
// 50 microseconds of work.
constexpr std::uint64_t kStopCheck = 1024;

// Chunks a worker may run ahead of the commit, per worker, so a slow chunk does
// not stall the others at once.
constexpr std::size_t kSlotsPerWorker = 8;

// One chunk walked from its first draw. Positions are counted in draws from the
// search's first draw.
struct TChunkWalk {
    std::array<std::uint64_t, kRecorded> starts{}; // of the first attempts
    std::uint64_t attempts = 0;                    // that start inside the chunk
    std::uint64_t exit = 0;                        // the first start past the chunk
    std::uint64_t successAt = 0;                   // the start of the successful attempt
    bool success = false;
};

// Walks attempts from the chunk's first draw as if one started there, recording
// their starts, until one starts past the chunk or one succeeds. False if the
// search stopped meanwhile.
template <int Size, int Numbers>
bool WalkChunk(const TRandom &base, std::uint64_t begin, std::uint64_t end, TChunkWalk &walk,
               const std::atomic<bool> &stop)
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
        if (attempts % kStopCheck == 0 && stop.load(std::memory_order_relaxed))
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

// The steps of one size and N, compiled with both as constants.
struct TCase {
    bool (*walkChunk)(const TRandom &, std::uint64_t, std::uint64_t, TChunkWalk &,
                      const std::atomic<bool> &);
    bool (*step)(TRandom &);
    void (*replay)(TPuzzle &, TRandom &);
};

template <int Size, int Numbers>
constexpr TCase kCase = {&WalkChunk<Size, Numbers>, &attempt::Step<Size, Numbers>,
                         &attempt::Replay<Size, Numbers>};

const TCase *FindCase(int size, int numbers)
{
    const TCase *found = nullptr;
    WithFixedCase(size, numbers, [&]<int Size, int Numbers>() { found = &kCase<Size, Numbers>; });
    return found;
}

} // namespace

// The attempt count is geometric, so a search that has not succeeded yet expects
// as many attempts as at its start: if going wide pays at all, it pays from the
// first attempt.
std::optional<TSearchTuning> DefaultTuning(int size, int numbers)
{
    const TFillCase *fillCase = FindFillCase(size, numbers);
    if (fillCase == nullptr || fillCase->wideChunkDraws == 0)
        return std::nullopt;
    return TSearchTuning{fillCase->wideChunkDraws};
}

unsigned HardwareCpus()
{
    return std::max(std::thread::hardware_concurrency(), 1U);
}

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

constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// One search's state. Its workers hold it, so a thread that wakes late into a
// search that has ended still works on that search's state and drops what it
// found, while the pool goes on with the next one. Marked: what the pool's mutex
// guards; the true chain belongs to the committer of the moment, which
// `committing` makes one thread at a time.
struct TSearch {
    // Set before the threads wake, read-only during the search.
    const TCase *kase = nullptr;
    TRandom base;
    std::uint64_t chunkDraws = 1;
    std::uint64_t overtaken = 1;
    std::size_t slotCount = 1;
    unsigned threads = 0; // of the pool's threads, those with an index below it take part

    std::atomic<bool> stop{false}; // set under the mutex once the answer is known
    std::atomic<std::uint64_t> nextChunk{0};
    std::atomic<std::uint64_t> committed{0}; // chunks before it are committed; under the mutex
    bool committing = false;                 // mutex
    std::uint64_t stealing = kNone;          // mutex: committed without its walk
    std::uint64_t readyCount = 0;            // mutex: walked, not yet committed
    bool found = false;                      // mutex

    // The true chain, the committer's.
    TRandom trueChain;
    std::uint64_t trueAt = 0; // its next attempt start
    std::uint64_t attempts = 0;
    std::uint64_t foundAt = 0;
    TSearchStats counted; // this search's, added to the pool's at its end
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

    // From random, the first attempt start of the search: the attempts up to and
    // including the first success; random is left at that success's first draw.
    // None where the search cannot go wide: one CPU, or no thread would start.
    std::optional<std::uint64_t> Search(const TCase &kase, TRandom &random,
                                        const TSearchTuning &tuning);

    TSearchStats Stats()
    {
        const std::lock_guard lock(mutex_);
        return stats_;
    }

private:
    unsigned StartThreads(unsigned wanted);
    void Run(unsigned index);
    void Work(TSearch &search, bool poolThread);
    bool TakeChunk(TSearch &search, std::uint64_t &chunk);
    void Finish(TSearch &search, std::uint64_t chunk, const TChunkWalk &walk);
    bool Commit(TSearch &search, std::uint64_t chunk, const TChunkWalk *walk);

    const TSearchPoolSetup setup_;
    std::mutex callMutex_;             // one search at a time
    std::vector<std::thread> threads_; // callMutex_

    std::mutex mutex_;
    std::condition_variable wake_;     // for the threads: a search began, or the pool closes
    std::condition_variable changed_;  // a slot freed, the answer found
    bool closing_ = false;             // mutex_
    std::shared_ptr<TSearch> current_; // mutex_: none between searches
    std::uint64_t generation_ = 0;     // mutex_: counts searches
    TSearchStats stats_;               // mutex_

    // Only the current search's workers touch these, and only under mutex_ while it
    // has not found its answer (or as its committer), so the next search reuses them.
    std::vector<std::uint64_t> ready_; // per slot, the chunk walked into it
    std::vector<TChunkWalk> slots_;
};

TSearchPool::TImpl::~TImpl()
{
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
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
        std::thread thread;
        if (!setup_.startThread(thread, [this, index] { Run(index); }))
            break;
        threads_.push_back(std::move(thread));
    }
    const std::lock_guard lock(mutex_);
    stats_.threads = static_cast<unsigned>(threads_.size());
    return std::min(wanted, stats_.threads);
}

void TSearchPool::TImpl::Run(unsigned index)
{
    std::unique_lock lock(mutex_);
    std::uint64_t seen = 0;
    for (;;) {
        wake_.wait(lock, [&] {
            return closing_ || (current_ && generation_ != seen && index < current_->threads);
        });
        if (closing_)
            return;
        seen = generation_;
        const std::shared_ptr<TSearch> search = current_;
        lock.unlock();
        Work(*search, true);
        lock.lock();
    }
}

// Waits for no thread: one still inside a chunk of an earlier search (or not
// running at all on a busy machine) finds that search ended and leaves it.
std::optional<std::uint64_t> TSearchPool::TImpl::Search(const TCase &kase, TRandom &random,
                                                        const TSearchTuning &tuning)
{
    const std::lock_guard call(callMutex_);
    const unsigned cpus = std::max(setup_.cpus(), 1U);
    const unsigned threads = StartThreads(cpus - 1);
    if (threads == 0)
        return std::nullopt;

    const auto search = std::make_shared<TSearch>();
    const unsigned workers = threads + 1;
    search->kase = &kase;
    search->base = random;
    search->chunkDraws = std::max<std::uint64_t>(tuning.chunkDraws, 1);
    search->slotCount = kSlotsPerWorker * workers;
    // Up to `threads` chunks may belong to paused threads; the rest of the slots
    // must be able to hold `overtaken` walked chunks, or the steal never comes.
    const std::uint64_t mostOvertaken = search->slotCount - threads;
    search->overtaken = std::min(
        tuning.overtaken != 0 ? tuning.overtaken : 4 * std::uint64_t{threads}, mostOvertaken);
    search->threads = threads;
    search->trueChain = random;
    search->counted.searches = 1;
    {
        const std::lock_guard lock(mutex_);
        slots_.resize(search->slotCount);
        ready_.assign(search->slotCount, kNone);
        stats_.workers = workers;
        current_ = search;
        ++generation_;
    }
    wake_.notify_all();
    Work(*search, false);

    // Work returns once it has seen `stop`, which the committer set under mutex_
    // after the answer: this lock comes after that one, so the answer is seen.
    const std::lock_guard lock(mutex_);
    assert(search->found);
    current_.reset();
    stats_.searches += search->counted.searches;
    stats_.chunks += search->counted.chunks;
    stats_.ownAttempts += search->counted.ownAttempts;
    stats_.unmet += search->counted.unmet;
    stats_.stolen += search->counted.stolen;
    random = search->base;
    random.Skip(search->foundAt);
    return search->attempts;
}

// Takes chunks until the answer is known. The walk goes to a buffer of the
// thread's own: a slow thread's chunk may be committed without it meanwhile.
void TSearchPool::TImpl::Work(TSearch &search, bool poolThread)
{
    TChunkWalk walk;
    std::uint64_t chunk = 0;
    while (TakeChunk(search, chunk)) {
        if (poolThread && setup_.beforeChunk)
            setup_.beforeChunk();
        const std::uint64_t begin = chunk * search.chunkDraws;
        if (!search.kase->walkChunk(search.base, begin, begin + search.chunkDraws, walk,
                                    search.stop))
            return;
        Finish(search, chunk, walk);
    }
}

// Without the lock unless the chunk's slot is still taken: at a chunk every few
// microseconds for the small cases, the lock would be the bottleneck.
bool TSearchPool::TImpl::TakeChunk(TSearch &search, std::uint64_t &chunk)
{
    if (search.stop.load(std::memory_order_relaxed))
        return false;
    chunk = search.nextChunk.fetch_add(1, std::memory_order_relaxed);
    if (chunk < search.committed.load(std::memory_order_relaxed) + search.slotCount)
        return true;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return search.stop || chunk < search.committed + search.slotCount; });
    return !search.stop;
}

// Stores the walk and commits what is ready in stream order. A chunk that becomes
// ready while another thread commits is left to that thread, which looks for the
// next ready chunk under the same lock before it stops committing. The fall-behind
// rule counts walked chunks waiting to be committed: once `overtaken` of them wait
// behind the next chunk, that one is committed without its walk, by the committer
// walking the true chain through it, since its thread is likely not running.
void TSearchPool::TImpl::Finish(TSearch &search, std::uint64_t chunk, const TChunkWalk &walk)
{
    std::unique_lock lock(mutex_);
    if (search.found || chunk < search.committed || chunk == search.stealing)
        return; // a search that has ended, or a chunk committed without this walk
    const std::size_t slotCount = search.slotCount;
    slots_[chunk % slotCount] = walk;
    ready_[chunk % slotCount] = chunk;
    ++search.readyCount;
    if (search.committing)
        return;
    search.committing = true;
    while (!search.found) {
        const std::uint64_t next = search.committed;
        const bool walked = ready_[next % slotCount] == next;
        if (!walked && search.readyCount < search.overtaken)
            break;
        if (walked) {
            ready_[next % slotCount] = kNone;
            --search.readyCount;
        } else {
            search.stealing = next;
            ++search.counted.stolen;
        }
        lock.unlock();
        const bool found = Commit(search, next, walked ? &slots_[next % slotCount] : nullptr);
        lock.lock();
        search.found = found;
        search.stealing = kNone;
        search.committed.fetch_add(1, std::memory_order_relaxed);
        changed_.notify_all();
    }
    search.committing = false;
    if (search.found) {
        search.stop = true;
        changed_.notify_all();
    }
}

// Follows the true chain through the chunk: walked on by itself until it stands on
// a start of the chunk's walk, which from there is the true chain. True once the
// chain has succeeded.
bool TSearchPool::TImpl::Commit(TSearch &search, std::uint64_t chunk, const TChunkWalk *walk)
{
    ++search.counted.chunks;
    const std::uint64_t end = (chunk + 1) * search.chunkDraws;
    const bool entered = search.trueAt < end; // else an attempt of the chain spans the chunk
    const std::size_t recorded =
        walk != nullptr ? std::min<std::uint64_t>(walk->attempts, kRecorded) : 0;
    std::size_t j = 0;
    while (search.trueAt < end) {
        while (j < recorded && walk->starts[j] < search.trueAt)
            ++j;
        if (j < recorded && walk->starts[j] == search.trueAt) {
            search.attempts += walk->attempts - j;
            if (walk->success) {
                search.foundAt = walk->successAt;
                return true;
            }
            search.trueAt = walk->exit;
            search.trueChain = search.base;
            search.trueChain.Skip(search.trueAt);
            return false;
        }
        ++search.attempts;
        ++search.counted.ownAttempts;
        if (search.kase->step(search.trueChain)) {
            search.foundAt = search.trueAt;
            return true;
        }
        search.trueAt = TRandom::DrawsBetween(search.base.State(), search.trueChain.State());
    }
    if (entered)
        ++search.counted.unmet;
    return false;
}

TSearchPool::TSearchPool(TSearchPoolSetup setup) : impl_(std::make_unique<TImpl>(std::move(setup)))
{
}

TSearchPool::TSearchPool(unsigned workers)
    : TSearchPool(TSearchPoolSetup{[workers] { return workers; }, StartThread, {}})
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
    const TCase *kase = FindCase(size, numbers);
    if (kase == nullptr)
        return FillPuzzle(aPuzzle, numbers, size, random);
    TRandom local = random;
    const std::optional<std::uint64_t> attempts = impl_->Search(*kase, local, tuning);
    if (!attempts)
        return FillPuzzle(aPuzzle, numbers, size, random);
    kase->replay(aPuzzle, local);
    random = local;
    return *attempts;
}

TSearchStats TSearchPool::Stats() const
{
    return impl_->Stats();
}

void GeneratePuzzle(TPuzzle &aPuzzle, std::int32_t &iNumbers, int size, int level, TRandom &random,
                    TSearchPool &pool)
{
    iNumbers = DrawNumbers(size, level, random);
    pool.Fill(aPuzzle, iNumbers, size, random);
    ComputeSums(aPuzzle, size);
}

} // namespace tallimo
