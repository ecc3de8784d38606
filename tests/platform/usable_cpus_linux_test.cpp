#include "generator.h"
#include "random.h"
#include "search_pool.h"
#include "usable_cpus.h"

#include <gtest/gtest.h>

#include <sched.h>

using namespace tallimo;

namespace {

// Sets the test thread's affinity for the test's length; threads it starts inherit it.
class TAffinity {
public:
    TAffinity() { valid_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0; }
    ~TAffinity() { sched_setaffinity(0, sizeof saved_, &saved_); }
    TAffinity(const TAffinity &) = delete;
    TAffinity &operator=(const TAffinity &) = delete;
    TAffinity(TAffinity &&) = delete;
    TAffinity &operator=(TAffinity &&) = delete;

    bool Valid() const { return valid_; }
    int Count() const { return CPU_COUNT(&saved_); }

    // The first `count` CPUs of the saved mask.
    bool Limit(int count) const
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, left = count; cpu < CPU_SETSIZE && left > 0; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &set);
                --left;
            }
        }
        return sched_setaffinity(0, sizeof set, &set) == 0;
    }

private:
    cpu_set_t saved_{};
    bool valid_ = false;
};

// With one CPU a wide New is the single-thread code: no thread, the same board.
TEST(UsableCpus, OneCpuOfAffinityStartsNoThread)
{
    TAffinity affinity;
    ASSERT_TRUE(affinity.Valid());
    const unsigned before = UsableCpus();
    EXPECT_LE(before, static_cast<unsigned>(affinity.Count()));
    ASSERT_TRUE(affinity.Limit(1));
    EXPECT_EQ(UsableCpus(), 1U);

    TSearchPool pool(TSearchPoolSetup{UsableCpus, StartThread});
    TRandom random(4242), single = random;
    for (int puzzle = 0; puzzle < 5; ++puzzle) {
        TPuzzle got{}, want{};
        const std::uint64_t attempts = FillPuzzle(want, 4, 5, single);
        ASSERT_EQ(pool.Fill(got, 4, 5, random), attempts);
        ASSERT_EQ(got, want);
        ASSERT_EQ(random.State(), single.State());
    }
    EXPECT_EQ(pool.Stats().threads, 0U);
    EXPECT_EQ(pool.Stats().searches, 0U);
}

// Two CPUs of affinity, where the machine has them: no more workers than that.
TEST(UsableCpus, FollowsTheAffinityMask)
{
    TAffinity affinity;
    ASSERT_TRUE(affinity.Valid());
    if (affinity.Count() < 2)
        GTEST_SKIP() << "one CPU only";
    ASSERT_TRUE(affinity.Limit(2));
    const unsigned cpus = UsableCpus();
    EXPECT_GE(cpus, 1U);
    EXPECT_LE(cpus, 2U);
    TSearchPool pool(TSearchPoolSetup{UsableCpus, StartThread});
    TRandom random(99);
    TPuzzle puzzle{};
    pool.Fill(puzzle, 4, 5, random);
    EXPECT_EQ(pool.Stats().workers, cpus);
}

} // namespace
