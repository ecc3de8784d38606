#include "generator.h"
#include "kernel_scope.h"
#include "random.h"
#include "search_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace tallimo;

namespace {

// The machine's CPUs: the search library asks the system nothing itself.
unsigned MachineCpus()
{
    return std::max(std::thread::hardware_concurrency(), 1U);
}

TPuzzle Filled(std::int32_t value)
{
    TPuzzle puzzle;
    for (auto &row : puzzle)
        row.fill(value);
    return puzzle;
}

// Per size and N: how many seeds, and the chunk sizes to cut the stream into, down
// to shorter than one attempt (s * N draws at least) where the sizes allow it.
// Every seed starts once on an output's high half and once on its low half.
struct EqualityCase {
    int size, numbers;
    int seeds;
    std::vector<std::uint64_t> chunkDraws;
};

void PrintTo(const EqualityCase &t, std::ostream *out)
{
    *out << t.size << "/" << t.numbers;
}

using TEqualityParam = std::tuple<EqualityCase, TLaneKernel>;

std::string CaseName(const testing::TestParamInfo<TEqualityParam> &info)
{
    const EqualityCase &t = std::get<0>(info.param);
    return "Size" + std::to_string(t.size) + "N" + std::to_string(t.numbers) + "_" +
           KernelName(std::get<1>(info.param));
}

class SearchPoolEquality : public testing::TestWithParam<TEqualityParam> {};

// Thread counts 1, 2, 3 and the hardware's; each chunk size, and the tuning New uses;
// the threads walking in the lanes of each kernel the CPU has (one worker: the
// caller's thread in lanes).
TEST_P(SearchPoolEquality, GivesTheSingleThreadResult)
{
    const auto &[t, kernel] = GetParam();
    const TKernelScope scope(kernel);
    SKIP_WITHOUT_KERNEL(scope, kernel);
    std::vector<std::unique_ptr<TSearchPool>> pools;
    for (const unsigned threads : {1U, 2U, 3U, MachineCpus()})
        pools.push_back(std::make_unique<TSearchPool>(threads));
    std::vector<TSearchTuning> tunings;
    for (const std::uint64_t draws : t.chunkDraws)
        tunings.push_back({draws});
    if (const auto tuning = DefaultTuning(t.size, t.numbers))
        tunings.push_back(*tuning);

    for (int seed = 1; seed <= t.seeds; ++seed) {
        for (const std::uint64_t half : {0, 1}) {
            TRandom start(static_cast<std::uint64_t>(seed) * 6151 + 17);
            start.Skip(half);
            TRandom single = start;
            TPuzzle want = Filled(77);
            std::uint64_t attempts = 0;
            {
                const TKernelScope plain(TLaneKernel::kScalar);
                attempts = FillPuzzle(want, t.numbers, t.size, single);
            }
            for (const auto &pool : pools) {
                for (const TSearchTuning &tuning : tunings) {
                    const std::string where =
                        "seed " + std::to_string(seed) + " half " + std::to_string(half) + ", " +
                        std::to_string(pool->Stats().workers) + " workers, chunks of " +
                        std::to_string(tuning.chunkDraws);
                    TRandom random = start;
                    TPuzzle got = Filled(77);
                    ASSERT_EQ(pool->Fill(got, t.numbers, t.size, random, tuning), attempts)
                        << where;
                    ASSERT_EQ(got, want) << where;
                    ASSERT_EQ(random.State(), single.State()) << where;
                }
            }
        }
    }
}

// 6 x 6, N = 4 takes about 0.4 s per single-thread puzzle: one seed.
INSTANTIATE_TEST_SUITE_P(EveryLevelsSizeAndN, SearchPoolEquality,
                         testing::Combine(testing::Values(EqualityCase{4, 2, 30, {1, 3, 16, 100}},
                                                          EqualityCase{4, 3, 20, {2, 11, 200}},
                                                          EqualityCase{5, 2, 20, {3, 50, 1000}},
                                                          EqualityCase{5, 3, 6, {7, 300, 5000}},
                                                          EqualityCase{5, 4, 3, {500, 20000}},
                                                          EqualityCase{6, 2, 10, {5, 200, 3000}},
                                                          EqualityCase{6, 3, 3, {2000, 50000}},
                                                          EqualityCase{6, 4, 1, {1 << 14}}),
                                          testing::ValuesIn(kLaneKernels)),
                         CaseName);

// The search addresses draws by their distance from its start; from either half of
// an output, over odd and even counts.
TEST(TRandom, DrawsBetweenCountsTheDrawsTaken)
{
    for (std::uint64_t start = 0; start < 3; ++start) {
        for (std::uint64_t draws = 0; draws < 9; ++draws) {
            TRandom from(777);
            from.Skip(start);
            TRandom drawn = from, skipped = from;
            for (std::uint64_t k = 0; k < draws; ++k)
                drawn.Draw(6);
            skipped.Skip(draws);
            EXPECT_EQ(TRandom::DrawsBetween(from.State(), drawn.State()), draws) << start;
            EXPECT_EQ(TRandom::DrawsBetween(from.State(), skipped.State()), draws) << start;
        }
    }
}

// Twenty puzzles in a row from one source, through the pool and single-threaded.
void ExpectSameSequence(TSearchPool &pool, int size, int numbers, std::uint64_t seed,
                        const TSearchTuning &tuning)
{
    TRandom random(seed), single = random;
    for (int puzzle = 0; puzzle < 20; ++puzzle) {
        TPuzzle got{}, want{};
        const std::uint64_t attempts = FillPuzzle(want, numbers, size, single);
        ASSERT_EQ(pool.Fill(got, numbers, size, random, tuning), attempts) << "puzzle " << puzzle;
        ASSERT_EQ(got, want) << "puzzle " << puzzle;
        ASSERT_EQ(random.State(), single.State()) << "puzzle " << puzzle;
    }
}

// Told to commit a chunk without its walk as soon as one later chunk is walked, the
// committers may do so all the time; which chunks, the scheduler decides, and any
// choice must give the same puzzles (chain_commit_test.cpp has every path without
// threads).
TEST(SearchPool, GivesTheSameSequenceWhenEveryChunkMayBeTaken)
{
    TSearchPool pool(3);
    ExpectSameSequence(pool, 5, 2, 505, {6, 1});
    ExpectSameSequence(pool, 4, 3, 404, {4});
    EXPECT_EQ(pool.Stats().searches, 40U);
}

// New through the pool: a sequence of puzzles per level from one source, as a run
// of the game takes them (the draw of N, the pool's fill, the sums), against
// GeneratePuzzle on one thread.
TEST(SearchPool, NewGivesGeneratePuzzlesSequenceForEveryLevel)
{
    TSearchPool pool(MachineCpus());
    for (int size = 4; size <= 6; ++size) {
        for (int level = 1; level <= 2; ++level) {
            const int puzzles = size == 6 && level == 2 ? 3 : 20;
            TRandom wide(static_cast<std::uint64_t>(size * 10 + level)), single = wide;
            for (int k = 0; k < puzzles; ++k) {
                TPuzzle got{}, want{};
                std::int32_t gotNumbers = 0, wantNumbers = 0;
                gotNumbers = DrawNumbers(size, level, wide);
                pool.Fill(got, gotNumbers, size, wide);
                ComputeSums(got, size);
                GeneratePuzzle(want, wantNumbers, size, level, single);
                const std::string where = std::to_string(size) + "/L" + std::to_string(level) +
                                          " puzzle " + std::to_string(k);
                ASSERT_EQ(gotNumbers, wantNumbers) << where;
                ASSERT_EQ(got, want) << where;
                ASSERT_EQ(wide.State(), single.State()) << where;
            }
        }
    }
}

// A pool asked for `cpus` workers whose thread starter refuses every thread after
// the first `allowed`; then the starter allows all, and the next puzzles may use
// the threads that start then.
struct StartCase {
    const char *name;
    unsigned cpus;
    unsigned allowed;
    unsigned threads;      // started after the first puzzles
    unsigned threadsLater; // once every start succeeds
};

class SearchPoolStart : public testing::TestWithParam<StartCase> {};

TEST_P(SearchPoolStart, EveryNewCompletesWithTheThreadsThatStart)
{
    const StartCase &t = GetParam();
    unsigned allowed = t.allowed;
    unsigned tried = 0;
    TSearchPoolSetup setup;
    setup.cpus = [&] { return t.cpus; };
    setup.startThread = [&](std::thread &thread, std::function<void()> run) {
        ++tried;
        if (allowed == 0)
            return false;
        --allowed;
        return StartThread(thread, std::move(run));
    };
    TSearchPool pool(setup);
    ExpectSameSequence(pool, 5, 3, 77, {64});
    EXPECT_EQ(pool.Stats().threads, t.threads);
    EXPECT_EQ(pool.Stats().searches, t.threads > 0 ? 20U : 0U);
    if (t.threads > 0) {
        EXPECT_EQ(pool.Stats().workers, t.threads + 1);
    }

    allowed = std::numeric_limits<unsigned>::max();
    const unsigned triedBefore = tried;
    ExpectSameSequence(pool, 5, 3, 78, {64});
    EXPECT_EQ(pool.Stats().threads, t.threadsLater);
    if (t.threadsLater > 0) {
        EXPECT_EQ(pool.Stats().workers, t.threadsLater + 1);
    }
    // A refused start is tried again once, at the next search, not at every one.
    EXPECT_EQ(tried - triedBefore, t.threadsLater - t.threads);
}

INSTANTIATE_TEST_SUITE_P(
    RefusedAfterK, SearchPoolStart,
    testing::Values(StartCase{"OneCpuStartsNone", 1, 8, 0, 0}, StartCase{"NoneStarts", 4, 0, 0, 3},
                    StartCase{"OneStarts", 4, 1, 1, 3}, StartCase{"TwoStart", 4, 2, 2, 3},
                    StartCase{"AllStart", 4, 3, 3, 3}),
    [](const testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

// A search goes as wide as the CPU count says at its start, with the threads that
// are already there.
TEST(SearchPool, FollowsTheCpuCountOfEachSearch)
{
    unsigned cpus = 4;
    TSearchPool pool(TSearchPoolSetup{[&] { return cpus; }, StartThread});
    ExpectSameSequence(pool, 5, 3, 91, {64});
    EXPECT_EQ(pool.Stats().workers, 4U);
    cpus = 2;
    ExpectSameSequence(pool, 5, 3, 92, {64});
    EXPECT_EQ(pool.Stats().workers, 2U);
    EXPECT_EQ(pool.Stats().threads, 3U);
    cpus = 1;
    const std::uint64_t searches = pool.Stats().searches;
    ExpectSameSequence(pool, 5, 3, 93, {64});
    EXPECT_EQ(pool.Stats().searches, searches);
}

// The threads that really walk chunks, not the count the pool reports: with three
// threads started ahead, a search given 2 CPUs walks on its caller and one thread.
// The counts rise, so a thread that walks late in an earlier search was allowed in
// the later one too.
TEST(SearchPool, WalksOnNoMoreThreadsThanTheCpusGiven)
{
    unsigned cpus = 4;
    std::mutex mutex;
    std::set<std::thread::id> walked; // pool threads only; the caller's is one more
    TSearchPoolSetup setup;
    setup.cpus = [&] { return cpus; };
    setup.beforeChunks = [&] {
        const std::lock_guard lock(mutex);
        walked.insert(std::this_thread::get_id());
    };
    TSearchPool pool(setup);
    pool.StartThreads();
    ASSERT_EQ(pool.Stats().threads, 3U);
    for (const unsigned given : {1U, 2U, 3U}) {
        cpus = given;
        ExpectSameSequence(pool, 5, 3, 90 + given, {64});
        const std::lock_guard lock(mutex);
        EXPECT_LE(walked.size(), given - 1) << given << " CPUs";
    }
}

// Threads started ahead of any search are the ones the first wide search uses; one
// CPU starts none.
TEST(SearchPool, StartsItsThreadsAheadOfTheFirstSearch)
{
    unsigned cpus = 1;
    TSearchPool pool(TSearchPoolSetup{[&] { return cpus; }, StartThread});
    pool.StartThreads();
    EXPECT_EQ(pool.Stats().threads, 0U);
    cpus = 4;
    pool.StartThreads();
    EXPECT_EQ(pool.Stats().threads, 3U);
    EXPECT_EQ(pool.Stats().searches, 0U);
    ExpectSameSequence(pool, 5, 3, 94, {64});
    EXPECT_EQ(pool.Stats().threads, 3U);
    EXPECT_EQ(pool.Stats().workers, 4U);
}

// Holds the first pool thread that takes a chunk until released, as a debugger or
// a starved machine would.
class TParking {
public:
    void Park()
    {
        std::unique_lock lock(mutex_);
        if (parked_)
            return;
        parked_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
    }
    bool Parked()
    {
        const std::lock_guard lock(mutex_);
        return parked_;
    }
    void Release()
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool parked_ = false;
    bool released_ = false;
};

struct ParkCase {
    const char *name;
    unsigned cpus;
    std::uint64_t overtaken;
    bool whileWriting = false; // parked while it writes a walk into a slot, else before a walk
};

class SearchPoolParked : public testing::TestWithParam<ParkCase> {};

// Puzzles until a thread is parked inside a chunk, or while it writes a walk into a
// slot that later chunks share, then more while it stays parked: each completes
// with the single-thread result, the one it was parked in and the ones after it.
// Waiting for it would hang, so they run apart and are given a minute; the thread is
// released in any case, for the pool to end.
TEST_P(SearchPoolParked, DelaysNoNew)
{
    const ParkCase &t = GetParam();
    TParking parking;
    TSearchPoolSetup setup;
    setup.cpus = [&] { return t.cpus; };
    (t.whileWriting ? setup.beforeWrite : setup.beforeChunks) = [&] { parking.Park(); };
    TSearchPool pool(setup);
    const TSearchTuning tuning{64, t.overtaken};

    auto run = std::async(std::launch::async, [&] {
        TRandom random(606), single = random;
        int after = 0;
        for (int puzzle = 0; puzzle < 500 && after < 5; ++puzzle) {
            if (parking.Parked())
                ++after;
            TPuzzle got{}, want{};
            const std::uint64_t attempts = FillPuzzle(want, 3, 5, single);
            EXPECT_EQ(pool.Fill(got, 3, 5, random, tuning), attempts) << "puzzle " << puzzle;
            EXPECT_EQ(got, want) << "puzzle " << puzzle;
            EXPECT_EQ(random.State(), single.State()) << "puzzle " << puzzle;
        }
        return after;
    });
    const bool done = run.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    parking.Release();
    ASSERT_TRUE(done) << "a New waited for the parked thread";
    EXPECT_EQ(run.get(), 5) << "no thread was parked";
}

INSTANTIATE_TEST_SUITE_P(InsideAChunk, SearchPoolParked,
                         testing::Values(ParkCase{"OneThread", 2, 0},
                                         ParkCase{"ThreeThreads", 4, 0},
                                         ParkCase{"OvertakenBeyondTheSlots", 4,
                                                  std::numeric_limits<std::uint64_t>::max()},
                                         ParkCase{"WhileWriting", 3, 0, true}),
                         [](const testing::TestParamInfo<ParkCase> &info) {
                             return std::string(info.param.name);
                         });

// Between searches the workers wait on a condition variable: a pool that spun
// would burn its threads' CPU time while the game waits for the player.
double ClockSecondsDuringSleep()
{
    const std::clock_t before = std::clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
}

TEST(SearchPool, UsesNoCpuBetweenSearches)
{
    // Windows' C runtime counts wall time in std::clock, so it cannot tell here.
    if (ClockSecondsDuringSleep() > 0.1)
        GTEST_SKIP() << "std::clock does not measure processor time on this system";
    TSearchPool pool(4);
    TRandom random(5);
    TPuzzle puzzle{};
    pool.Fill(puzzle, 3, 6, random, {1 << 14});
    ASSERT_EQ(pool.Stats().searches, 1U);
    // Three spinning threads would take about 0.9 s.
    EXPECT_LT(ClockSecondsDuringSleep(), 0.1);
}

} // namespace
