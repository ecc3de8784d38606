/*
 * Checks the lane kernels' chunk walks against two references with the same signature:
 * attempt::Step run one attempt at a time, and the kernel's step in a single lane. A test picks a
 * TLaneWalk and a reference, and two shared drivers walk adjacent chunks with it, then compare
 * lane by lane through ExpectSameWalk. Positions are counted in draws from the base source, so
 * lane k of a call starting at chunk first covers the draws from (first + k) * chunkDraws. The
 * fixture forces a kernel before the body asks for ChosenLaneWalk() and puts the former one back
 * afterwards.
 */
#include "attempt_walk.h"
#include "chunk_walk.h"
#include "fill_cases.h"
#include "lane_walk.h"
#include "random.h"
#include "rejecting_seed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tallimo;

namespace {

// The chunk walk as attempt::Step gives it, one attempt after the other, every
// start recorded, and after a failure on past the end as far as the overlap goes:
// the measure for the lanes.
struct TPlainWalk {
    std::vector<std::uint64_t> starts;
    // The first attempt start at or after the chunk's end. It stays 0 when an attempt in the chunk
    // succeeds, and past stays empty then.
    std::uint64_t exit = 0;
    bool success = false;
    std::vector<std::uint64_t> past;
    bool pastSuccess = false;
};

TPlainWalk PlainWalk(int size, int numbers, const TRandom &base, std::uint64_t begin,
                     std::uint64_t end)
{
    TPlainWalk plain;
    WithFixedCase(size, numbers, [&]<int Size, int Numbers>() {
        TRandom random = base;
        random.Skip(begin);
        std::uint64_t at = begin;
        for (;;) {
            plain.starts.push_back(at);
            if (attempt::Step<Size, Numbers>(random)) {
                plain.success = true;
                return;
            }
            // Measured from the untouched base, so positions are absolute in the stream and not
            // relative to begin.
            at = TRandom::DrawsBetween(base.State(), random.State());
            // An attempt that starts before end is run to its finish: with end 194, one that
            // starts at 190 and takes 12 draws gives exit 202.
            if (at >= end) {
                plain.exit = at;
                break;
            }
        }
        for (at = plain.exit;;) {
            // Recorded before the limit is tested, so past opens with exit itself and, without a
            // success, closes with the first start at or beyond the overlap.
            plain.past.push_back(at);
            if (at >= plain.exit + kOverlapDraws<Size, Numbers>)
                return;
            if (attempt::Step<Size, Numbers>(random)) {
                plain.pastSuccess = true;
                return;
            }
            at = TRandom::DrawsBetween(base.State(), random.State());
        }
    });
    return plain;
}

TChunkWalk StepWalk(int size, int numbers, const TRandom &base, std::uint64_t begin,
                    std::uint64_t end)
{
    const TPlainWalk plain = PlainWalk(size, numbers, base, begin, end);
    TChunkWalk walk;
    // Counts all attempts, while starts below keeps no more than the first kRecorded of them.
    walk.attempts = plain.starts.size();
    for (std::size_t k = 0; k < kRecorded && k < plain.starts.size(); ++k)
        walk.starts[k] = plain.starts[k];
    walk.success = plain.success;
    // The walk stops at its first success, so the last recorded start is the successful one.
    walk.successAt = plain.success ? plain.starts.back() : 0;
    walk.exit = plain.exit;
    for (const std::uint64_t at : plain.past)
        walk.past.at(walk.pastCount++) = at;
    walk.pastSuccess = plain.pastSuccess;
    return walk;
}

// The lane kernel's own step in one lane of plain C++.
TChunkWalk OracleWalk(int size, int numbers, const TRandom &base, std::uint64_t begin,
                      std::uint64_t end)
{
    const std::uint64_t draws = end - begin;
    TChunkWalk walk;
    // The kernel takes a chunk index, so begin must be a multiple of the chunk length: 291 to 388
    // is 97 draws, index 3.
    EXPECT_TRUE(OneLaneWalk().walk(size, numbers, base, draws, begin / draws, 1, &walk, nullptr));
    return walk;
}

using TReference = TChunkWalk (*)(int size, int numbers, const TRandom &base, std::uint64_t begin,
                                  std::uint64_t end);

void ExpectSameWalk(const TChunkWalk &got, const TChunkWalk &want, const std::string &where)
{
    // A failed ASSERT leaves this function but not its caller, so the remaining lanes are still
    // compared.
    ASSERT_EQ(got.attempts, want.attempts) << where;
    ASSERT_EQ(got.success, want.success) << where;
    // successAt is compared after a success and exit after a failure; the other field may hold
    // anything.
    if (want.success)
        ASSERT_EQ(got.successAt, want.successAt) << where;
    else
        ASSERT_EQ(got.exit, want.exit) << where;
    for (std::size_t k = 0; k < kRecorded && k < want.attempts; ++k)
        ASSERT_EQ(got.starts[k], want.starts[k]) << where << ", start " << k;
    ASSERT_EQ(got.pastCount, want.pastCount) << where;
    ASSERT_EQ(got.pastSuccess, want.pastSuccess) << where;
    for (std::size_t k = 0; k < want.pastCount; ++k)
        ASSERT_EQ(got.past[k], want.past[k]) << where << ", past the end " << k;
}

struct TWalkCase {
    int size, numbers;
    std::uint64_t chunkDraws;
};

// Every case, with chunks shorter than an attempt up to thousands of attempts, a
// full set of lanes and fewer, from either half of an output and far into the stream.
void ExpectWalksOfEveryCase(const TLaneWalk &lanes, TReference reference)
{
    std::vector<TWalkCase> cases;
    for (const TFillCase &c : kFillCases) {
        for (const std::uint64_t draws :
             {std::uint64_t{5}, std::uint64_t{97}, std::uint64_t{4096}, std::uint64_t{60000}})
            cases.push_back({c.size, c.numbers, draws});
    }
    for (const TWalkCase &t : cases) {
        for (const std::uint64_t skip : {0, 1}) {
            // From chunk 2^33 even chunks of 5 draws begin beyond 2^32, so a position cut to 32
            // bits would show.
            for (const std::uint64_t first :
                 {std::uint64_t{0}, std::uint64_t{3}, std::uint64_t{1} << 33}) {
                TRandom base(static_cast<std::uint64_t>(t.size * 100 + t.numbers) + first);
                base.Skip(skip);
                // One lane fewer than the full set tests a partly filled call; a one-lane walk
                // just runs twice with count 1.
                for (const std::size_t count :
                     {lanes.lanes, lanes.lanes > 1 ? lanes.lanes - 1 : 1}) {
                    std::vector<TChunkWalk> walks(count);
                    ASSERT_TRUE(lanes.walk(t.size, t.numbers, base, t.chunkDraws, first, count,
                                           walks.data(), nullptr));
                    for (std::size_t k = 0; k < count; ++k) {
                        // With first 3 and chunks of 97, lane 2 covers the draws from 485 up to
                        // 582.
                        const std::uint64_t begin = (first + k) * t.chunkDraws;
                        const std::string where =
                            std::to_string(t.size) + "/" + std::to_string(t.numbers) +
                            " chunks of " + std::to_string(t.chunkDraws) + " from " +
                            std::to_string(first) + " skip " + std::to_string(skip) + " lane " +
                            std::to_string(k) + " of " + std::to_string(count);
                        ExpectSameWalk(
                            walks[k],
                            reference(t.size, t.numbers, base, begin, begin + t.chunkDraws), where);
                    }
                }
            }
        }
    }
}

// A raw value the bounded draw rejects, planted at every seventh draw of the lanes'
// chunks: each lane that meets one takes the source's own replacement, at the same
// position. (Size 4 never rejects: 2^32 is a multiple of 4.)
void ExpectWalksWithRejectedDraws(const TLaneWalk &lanes, TReference reference)
{
    constexpr std::uint64_t kChunk = 97;
    for (const TFillCase &c : kFillCases) {
        if (c.size == 4)
            continue;
        // Each pass plants one value under its own seed. As 97 is not a multiple of 7, the offset
        // shifts from lane to lane: 91 is offset 91 of lane 0, 98 is offset 1 of lane 1.
        for (std::uint64_t at = 0; at < kChunk * lanes.lanes; at += 7) {
            const TRandom base(SeedRejectingAt(at));
            std::vector<TChunkWalk> walks(lanes.lanes);
            ASSERT_TRUE(lanes.walk(c.size, c.numbers, base, kChunk, 0, walks.size(), walks.data(),
                                   nullptr));
            for (std::size_t k = 0; k < walks.size(); ++k) {
                const std::uint64_t begin = k * kChunk;
                ExpectSameWalk(walks[k], reference(c.size, c.numbers, base, begin, begin + kChunk),
                               std::to_string(c.size) + "/" + std::to_string(c.numbers) +
                                   " rejection at " + std::to_string(at) + ", lane " +
                                   std::to_string(k));
            }
        }
    }
}

class LaneWalk : public testing::TestWithParam<TLaneKernel> {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown still runs.
        if (!KernelAvailable(GetParam()))
            GTEST_SKIP() << "this CPU has no " << KernelName(GetParam()) << " kernel";
        previous_ = ForceKernel(GetParam());
        ASSERT_EQ(ChosenLaneWalk().kernel, GetParam());
    }
    void TearDown() override
    {
        // After a skip previous_ was never taken from ForceKernel, and restoring it would force
        // kScalar on later tests.
        if (KernelAvailable(GetParam()))
            ForceKernel(previous_);
    }

private:
    TLaneKernel previous_ = TLaneKernel::kScalar;
};

TEST_P(LaneWalk, WalksWhatStepWalks)
{
    ExpectWalksOfEveryCase(ChosenLaneWalk(), &StepWalk);
}

TEST_P(LaneWalk, TakesTheSourcesDrawForARejectedValue)
{
    ExpectWalksWithRejectedDraws(ChosenLaneWalk(), &StepWalk);
}

// Lane for lane the kernel's step in plain C++: a fault in one instruction set's
// traits shows as a difference from the same step, not only from attempt::Step.
TEST_P(LaneWalk, WalksWhatTheOneLaneStepWalks)
{
    // Both sides run under the forced kernel, but OracleWalk calls OneLaneWalk() directly and does
    // not go through the chosen one.
    ExpectWalksOfEveryCase(ChosenLaneWalk(), &OracleWalk);
    ExpectWalksWithRejectedDraws(ChosenLaneWalk(), &OracleWalk);
}

// The oracle itself against attempt::Step.
TEST(OneLaneWalk, WalksWhatStepWalks)
{
    // Needs no fixture, since it does not depend on which kernel is chosen.
    ExpectWalksOfEveryCase(OneLaneWalk(), &StepWalk);
    ExpectWalksWithRejectedDraws(OneLaneWalk(), &StepWalk);
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, LaneWalk, testing::ValuesIn(kLaneKernels),
                         [](const testing::TestParamInfo<TLaneKernel> &info) {
                             // Becomes part of the test's name, so KernelName must give distinct
                             // names of letters, digits and underscores.
                             return std::string(KernelName(info.param));
                         });

} // namespace
