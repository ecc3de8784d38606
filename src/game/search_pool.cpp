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
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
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

// The caller's thread works as one of the workers, so the pool has one thread
// fewer. Everything the mutex guards is marked; the true chain belongs to the
// committer of the moment, which `committing_` makes one thread at a time.
class TSearchPool::TImpl {
public:
    explicit TImpl(unsigned threads) : threadCount_(threads) {}
    ~TImpl();
    TImpl(const TImpl &) = delete;
    TImpl &operator=(const TImpl &) = delete;
    TImpl(TImpl &&) = delete;
    TImpl &operator=(TImpl &&) = delete;

    // From random, the first attempt start of the search: the attempts up to and
    // including the first success; random is left at that success's first draw.
    std::uint64_t Search(const TCase &kase, TRandom &random, const TSearchTuning &tuning);

    TSearchStats Stats()
    {
        const std::lock_guard lock(mutex_);
        return stats_;
    }

private:
    static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

    void Start();
    void Run();
    void Work();
    bool TakeChunk(std::uint64_t &chunk);
    void Finish(std::uint64_t chunk, const TChunkWalk &walk);
    bool Commit(std::uint64_t chunk, const TChunkWalk *walk);

    const unsigned threadCount_;
    std::mutex callMutex_; // one search at a time
    std::vector<std::thread> threads_;

    std::mutex mutex_;
    std::condition_variable wake_;    // for the threads: a search began, or the pool closes
    std::condition_variable changed_; // a slot freed, the answer found, a worker left
    std::atomic<bool> stop_{false};   // set under mutex_ once the answer is known
    bool closing_ = false;            // mutex_
    bool searching_ = false;          // mutex_
    std::uint64_t generation_ = 0;    // mutex_: counts searches
    unsigned active_ = 0;             // mutex_: threads inside a search
    std::atomic<std::uint64_t> nextChunk_{0};
    std::atomic<std::uint64_t> committed_{0}; // chunks before it are committed; under mutex_
    bool committing_ = false;                 // mutex_
    std::uint64_t stealing_ = kNone;          // mutex_: committed without its walk
    std::vector<std::uint64_t> ready_;        // mutex_: per slot, the chunk walked into it
    std::uint64_t readyCount_ = 0;            // mutex_: walked, not yet committed
    std::vector<TChunkWalk> slots_;           // mutex_, or the committer's while it commits
    TSearchStats stats_;                      // mutex_

    // Set by the caller before the threads wake, read-only during the search.
    const TCase *case_ = nullptr;
    TRandom base_;
    std::uint64_t chunkDraws_ = 1;
    std::uint64_t overtaken_ = 1;

    // The true chain, the committer's.
    TRandom true_;
    std::uint64_t trueAt_ = 0; // its next attempt start
    std::uint64_t attempts_ = 0;
    bool found_ = false; // mutex_
    std::uint64_t foundAt_ = 0;
    TSearchStats counted_; // this search's, added to stats_ at its end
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

void TSearchPool::TImpl::Start()
{
    const std::size_t slots = kSlotsPerWorker * (threadCount_ + 1);
    slots_.resize(slots);
    ready_.assign(slots, kNone);
    threads_.reserve(threadCount_);
    for (unsigned k = 0; k < threadCount_; ++k)
        threads_.emplace_back([this] { Run(); });
}

void TSearchPool::TImpl::Run()
{
    std::unique_lock lock(mutex_);
    std::uint64_t seen = 0;
    for (;;) {
        wake_.wait(lock, [&] { return closing_ || (searching_ && generation_ != seen); });
        if (closing_)
            return;
        seen = generation_;
        ++active_;
        lock.unlock();
        Work();
        lock.lock();
        --active_;
        changed_.notify_all();
    }
}

// The answer does not wait for threads that are still inside their last chunk (or
// not running at all on a busy machine); the next search waits for them instead.
std::uint64_t TSearchPool::TImpl::Search(const TCase &kase, TRandom &random,
                                         const TSearchTuning &tuning)
{
    const std::lock_guard call(callMutex_);
    if (threads_.empty())
        Start();
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return active_ == 0; });
        case_ = &kase;
        base_ = random;
        chunkDraws_ = std::max<std::uint64_t>(tuning.chunkDraws, 1);
        overtaken_ = tuning.overtaken != 0 ? tuning.overtaken : 4 * std::uint64_t{threadCount_};
        true_ = random;
        trueAt_ = 0;
        attempts_ = 0;
        found_ = false;
        foundAt_ = 0;
        counted_ = {1, 0, 0, 0, 0};
        nextChunk_ = 0;
        committed_ = 0;
        committing_ = false;
        stealing_ = kNone;
        std::fill(ready_.begin(), ready_.end(), kNone);
        readyCount_ = 0;
        stop_ = false;
        searching_ = true;
        ++generation_;
    }
    wake_.notify_all();
    Work();

    const std::lock_guard lock(mutex_);
    searching_ = false;
    stats_.searches += counted_.searches;
    stats_.chunks += counted_.chunks;
    stats_.ownAttempts += counted_.ownAttempts;
    stats_.unmet += counted_.unmet;
    stats_.stolen += counted_.stolen;
    random = base_;
    random.Skip(foundAt_);
    return attempts_;
}

// Takes chunks until the answer is known. The walk goes to a buffer of the
// thread's own: a slow thread's chunk may be committed without it meanwhile.
void TSearchPool::TImpl::Work()
{
    TChunkWalk walk;
    std::uint64_t chunk = 0;
    while (TakeChunk(chunk)) {
        const std::uint64_t begin = chunk * chunkDraws_;
        if (!case_->walkChunk(base_, begin, begin + chunkDraws_, walk, stop_))
            return;
        Finish(chunk, walk);
    }
}

// Without the lock unless the chunk's slot is still taken: at a chunk every few
// microseconds for the small cases, the lock would be the bottleneck.
bool TSearchPool::TImpl::TakeChunk(std::uint64_t &chunk)
{
    if (stop_.load(std::memory_order_relaxed))
        return false;
    chunk = nextChunk_.fetch_add(1, std::memory_order_relaxed);
    if (chunk < committed_.load(std::memory_order_relaxed) + slots_.size())
        return true;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stop_ || chunk < committed_ + slots_.size(); });
    return !stop_;
}

// Stores the walk and commits what is ready in stream order. A chunk that becomes
// ready while another thread commits is left to that thread, which looks for the
// next ready chunk under the same lock before it stops committing. A chunk that
// every other thread has overtaken four times is committed without its walk, by the
// committer walking the true chain through it: its thread is likely not running.
void TSearchPool::TImpl::Finish(std::uint64_t chunk, const TChunkWalk &walk)
{
    std::unique_lock lock(mutex_);
    if (found_ || chunk < committed_ || chunk == stealing_)
        return;
    slots_[chunk % slots_.size()] = walk;
    ready_[chunk % slots_.size()] = chunk;
    ++readyCount_;
    if (committing_)
        return;
    committing_ = true;
    while (!found_) {
        const std::uint64_t next = committed_;
        const bool walked = ready_[next % slots_.size()] == next;
        if (!walked && readyCount_ < overtaken_)
            break;
        if (walked) {
            ready_[next % slots_.size()] = kNone;
            --readyCount_;
        } else {
            stealing_ = next;
            ++counted_.stolen;
        }
        lock.unlock();
        const bool found = Commit(next, walked ? &slots_[next % slots_.size()] : nullptr);
        lock.lock();
        found_ = found;
        stealing_ = kNone;
        committed_.fetch_add(1, std::memory_order_relaxed);
        changed_.notify_all();
    }
    committing_ = false;
    if (found_) {
        stop_ = true;
        changed_.notify_all();
    }
}

// Follows the true chain through the chunk: walked on by itself until it stands on
// a start of the chunk's walk, which from there is the true chain. True once the
// chain has succeeded.
bool TSearchPool::TImpl::Commit(std::uint64_t chunk, const TChunkWalk *walk)
{
    ++counted_.chunks;
    const std::uint64_t end = (chunk + 1) * chunkDraws_;
    const bool entered = trueAt_ < end; // else an attempt of the chain spans the chunk
    const std::size_t recorded =
        walk != nullptr ? std::min<std::uint64_t>(walk->attempts, kRecorded) : 0;
    std::size_t j = 0;
    while (trueAt_ < end) {
        while (j < recorded && walk->starts[j] < trueAt_)
            ++j;
        if (j < recorded && walk->starts[j] == trueAt_) {
            attempts_ += walk->attempts - j;
            if (walk->success) {
                foundAt_ = walk->successAt;
                return true;
            }
            trueAt_ = walk->exit;
            true_ = base_;
            true_.Skip(trueAt_);
            return false;
        }
        ++attempts_;
        ++counted_.ownAttempts;
        if (case_->step(true_)) {
            foundAt_ = trueAt_;
            return true;
        }
        trueAt_ = TRandom::DrawsBetween(base_.State(), true_.State());
    }
    if (entered)
        ++counted_.unmet;
    return false;
}

TSearchPool::TSearchPool(unsigned workers) : workers_(std::max(workers, 1U))
{
    if (workers_ > 1)
        impl_ = std::make_unique<TImpl>(workers_ - 1);
}

TSearchPool::~TSearchPool() = default;

unsigned TSearchPool::HardwareWorkers()
{
    return std::max(std::thread::hardware_concurrency(), 1U);
}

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
    if (!impl_ || kase == nullptr)
        return FillPuzzle(aPuzzle, numbers, size, random);
    TRandom local = random;
    const std::uint64_t attempts = impl_->Search(*kase, local, tuning);
    kase->replay(aPuzzle, local);
    random = local;
    return attempts;
}

TSearchStats TSearchPool::Stats() const
{
    return impl_ ? impl_->Stats() : TSearchStats{};
}

void GeneratePuzzle(TPuzzle &aPuzzle, std::int32_t &iNumbers, int size, int level, TRandom &random,
                    TSearchPool &pool)
{
    iNumbers = DrawNumbers(size, level, random);
    pool.Fill(aPuzzle, iNumbers, size, random);
    ComputeSums(aPuzzle, size);
}

} // namespace tallimo
