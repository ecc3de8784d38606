#include "chain_commit.h"
#include "chunk_walk.h"
#include "generator.h"
#include "random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace tallimo;

namespace {

// Which chunks come with their walk: every one, none (each thread fell behind), or
// every other one.
enum class TWalks { All, None, EveryOther };

struct CommitCase {
    const char *name;
    int size, numbers;
    std::uint64_t chunkDraws;
    TWalks walks;
    int seeds;
};

class ChainCommit : public testing::TestWithParam<CommitCase> {};

// Chunks committed in order, walked or not, give FillPuzzle's board, attempt count and
// end position, from both halves of an output.
TEST_P(ChainCommit, GivesTheSingleThreadResult)
{
    const CommitCase &t = GetParam();
    TCommitCounts total;
    std::uint64_t allAttempts = 0;
    for (int seed = 1; seed <= t.seeds; ++seed) {
        for (const std::uint64_t half : {0, 1}) {
            TRandom start(static_cast<std::uint64_t>(seed) * 7919 + 3);
            start.Skip(half);
            TRandom single = start;
            TPuzzle want{};
            const std::uint64_t attempts = FillPuzzle(want, t.numbers, t.size, single);

            TChainCommit commit(t.size, t.numbers, start, t.chunkDraws);
            for (std::uint64_t chunk = 0; !commit.Found(); ++chunk) {
                ASSERT_EQ(commit.Committed(), chunk);
                const bool walked =
                    t.walks == TWalks::All || (t.walks == TWalks::EveryOther && chunk % 2 == 0);
                TChunkWalk walk;
                if (walked)
                    WalkChunk(t.size, t.numbers, start, chunk * t.chunkDraws,
                              (chunk + 1) * t.chunkDraws, walk);
                commit.Commit(walked ? &walk : nullptr);
            }
            TRandom random = start;
            TPuzzle got{};
            const std::string where =
                "seed " + std::to_string(seed) + " half " + std::to_string(half);
            ASSERT_EQ(commit.Finish(got, random), attempts) << where;
            ASSERT_EQ(got, want) << where;
            ASSERT_EQ(random.State(), single.State()) << where;
            const TCommitCounts &counts = commit.Counts();
            total.chunks += counts.chunks;
            total.ownAttempts += counts.ownAttempts;
            total.unmet += counts.unmet;
            total.stolen += counts.stolen;
            allAttempts += attempts;
        }
    }
    // Which path ran is part of what each case is for.
    switch (t.walks) {
    case TWalks::None:
        EXPECT_EQ(total.stolen, total.chunks);
        EXPECT_EQ(total.ownAttempts, allAttempts);
        break;
    case TWalks::All:
        EXPECT_EQ(total.stolen, 0U);
        if (t.chunkDraws == 1) {
            EXPECT_EQ(total.ownAttempts, 0U); // every start is a chunk's first draw
        } else if (t.chunkDraws < static_cast<std::uint64_t>(t.size * t.numbers)) {
            EXPECT_GT(total.unmet, 0U); // a chunk shorter than an attempt rarely holds a start
        } else {
            EXPECT_LT(total.ownAttempts, allAttempts); // the walks did the work
        }
        break;
    case TWalks::EveryOther:
        EXPECT_GT(total.stolen, 0U);
        EXPECT_LT(total.stolen, total.chunks);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ChunksAndWalks, ChainCommit,
    testing::Values(CommitCase{"ShorterThanAnAttempt", 4, 3, 5, TWalks::All, 20},
                    CommitCase{"OneDraw", 4, 2, 1, TWalks::All, 20},
                    CommitCase{"Walked", 5, 3, 300, TWalks::All, 10},
                    CommitCase{"NoneWalked", 5, 3, 300, TWalks::None, 10},
                    CommitCase{"EveryOtherWalked", 5, 4, 4096, TWalks::EveryOther, 2},
                    CommitCase{"LongChunks", 6, 3, 32768, TWalks::All, 2},
                    CommitCase{"OneChunkHoldsTheSearch", 4, 3, 1 << 30, TWalks::All, 5}),
    [](const testing::TestParamInfo<CommitCase> &info) { return std::string(info.param.name); });

// The merge of a commit: the true chain starts on chunk 0's walk, which goes on past
// its end, so the commit of chunk 1 knows the true chain's starts there without a
// walk. Where the two chains meet inside what chunk 0's walk knows, the commit walks
// nothing; where they meet one start past it (the walk cut short there), it walks
// the one attempt between; where they never meet inside chunk 1, the known starts
// carry the true chain through it. Each case takes the first seed whose walks meet
// as it asks, then commits on to the success, which must be FillPuzzle's.
enum class TMeet { InsideTheOverlap, JustPastIt, Never };

struct MergeCase {
    const char *name;
    TMeet meet;
    std::uint64_t chunkDraws;
    std::uint64_t ownAttempts; // walked by the commit of chunk 1
    std::uint64_t unmet;
};

class ChainCommitMerge : public testing::TestWithParam<MergeCase> {};

// Where in chunk 0's starts past its end the true chain meets chunk 1's walk, if it
// does inside chunk 1.
std::optional<std::size_t> MeetingAt(const TChunkWalk &first, const TChunkWalk &second,
                                     std::uint64_t end)
{
    const auto *starts = second.starts.begin();
    const auto *last = starts + std::min<std::uint64_t>(second.attempts, kRecorded);
    for (std::size_t k = 0; k < first.pastCount && first.past[k] < end; ++k)
        if (std::find(starts, last, first.past[k]) != last)
            return k;
    return std::nullopt;
}

TEST_P(ChainCommitMerge, KnowsTheTrueChainFromThePreviousWalk)
{
    const MergeCase &t = GetParam();
    constexpr int kSize = 5;
    constexpr int kNumbers = 3;
    for (std::uint64_t seed = 1; seed <= 500; ++seed) {
        const TRandom start(seed * 104729);
        TChunkWalk first;
        TChunkWalk second;
        WalkChunk(kSize, kNumbers, start, 0, t.chunkDraws, first);
        WalkChunk(kSize, kNumbers, start, t.chunkDraws, 2 * t.chunkDraws, second);
        if (first.success || first.pastSuccess || first.exit >= 2 * t.chunkDraws)
            continue; // the true chain must stop in chunk 1
        const std::optional<std::size_t> meet = MeetingAt(first, second, 2 * t.chunkDraws);
        if (t.meet == TMeet::Never ? meet.has_value() : !meet || *meet == 0)
            continue;
        if (t.meet == TMeet::JustPastIt)
            first.pastCount = *meet; // the last start it knows is the one before

        TRandom single = start;
        TPuzzle want{};
        const std::uint64_t attempts = FillPuzzle(want, kNumbers, kSize, single);
        TChainCommit commit(kSize, kNumbers, start, t.chunkDraws);
        ASSERT_FALSE(commit.Commit(&first));
        const TCommitCounts before = commit.Counts();
        const bool found = commit.Commit(&second);
        EXPECT_EQ(commit.Counts().ownAttempts - before.ownAttempts, t.ownAttempts);
        EXPECT_EQ(commit.Counts().unmet - before.unmet, t.unmet);
        for (std::uint64_t chunk = 2; !found && !commit.Found(); ++chunk) {
            TChunkWalk walk;
            WalkChunk(kSize, kNumbers, start, chunk * t.chunkDraws, (chunk + 1) * t.chunkDraws,
                      walk);
            commit.Commit(&walk);
        }
        TRandom random = start;
        TPuzzle got{};
        ASSERT_EQ(commit.Finish(got, random), attempts) << "seed " << seed;
        ASSERT_EQ(got, want) << "seed " << seed;
        ASSERT_EQ(random.State(), single.State()) << "seed " << seed;
        return;
    }
    FAIL() << "no seed gave walks that meet as the case asks";
}

INSTANTIATE_TEST_SUITE_P(
    Meetings, ChainCommitMerge,
    testing::Values(MergeCase{"InsideTheOverlap", TMeet::InsideTheOverlap, 300, 0, 0},
                    MergeCase{"JustPastIt", TMeet::JustPastIt, 300, 1, 0},
                    MergeCase{"Never", TMeet::Never, 40, 0, 1}),
    [](const testing::TestParamInfo<MergeCase> &info) { return std::string(info.param.name); });

// A walk records only the starts of attempts inside its chunk, from its first draw
// on: never the start that follows its last attempt, which is no start of the chunk's.
TEST(WalkChunk, RecordsTheStartsInsideTheChunkOnly)
{
    const TRandom base(99);
    for (const std::uint64_t begin : {0U, 7U, 1000U}) {
        for (const std::uint64_t draws : {1U, 40U, 5000U}) {
            TChunkWalk walk;
            WalkChunk(5, 3, base, begin, begin + draws, walk);
            const std::string where = std::to_string(begin) + "+" + std::to_string(draws);
            ASSERT_GT(walk.attempts, 0U) << where;
            const std::uint64_t recorded = std::min<std::uint64_t>(walk.attempts, kRecorded);
            EXPECT_EQ(walk.starts[0], begin) << where;
            for (std::uint64_t k = 1; k < recorded; ++k)
                EXPECT_LT(walk.starts[k - 1], walk.starts[k]) << where;
            EXPECT_LT(walk.starts[recorded - 1], begin + draws) << where;
            if (walk.success) {
                if (walk.attempts <= kRecorded) {
                    EXPECT_EQ(walk.successAt, walk.starts[recorded - 1]) << where;
                }
            } else {
                EXPECT_GE(walk.exit, begin + draws) << where;
            }
        }
    }
}

// A source rebuilt from a position goes on as the original does, from either half.
TEST(TRandom, AtAPositionGoesOnAsTheSource)
{
    for (const std::uint64_t skip : {0U, 1U, 2U, 5U}) {
        TRandom random(4711);
        random.Skip(skip);
        TRandom copy = TRandom::At(random.State());
        for (int k = 0; k < 9; ++k)
            ASSERT_EQ(copy.Draw(6), random.Draw(6)) << skip << " draw " << k;
    }
}

} // namespace
