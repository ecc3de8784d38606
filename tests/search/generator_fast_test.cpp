#include "generator.h"
#include "generator_reference.h"
#include "kernel_scope.h"
#include "random.h"
#include "rejecting_seed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace tallimo;

namespace {

struct SizeAndNumbers {
    int size, numbers;
};

std::string Name(SizeAndNumbers t)
{
    return std::to_string(t.size) + "/" + std::to_string(t.numbers);
}

// Every size and N the levels use; the reference needs about 1 s per 6/4 puzzle.
struct EquivalenceCase {
    SizeAndNumbers dims;
    int seeds;
};
const EquivalenceCase kEquivalence[] = {{{4, 2}, 200}, {{4, 3}, 200}, {{5, 2}, 200}, {{5, 3}, 50},
                                        {{5, 4}, 6},   {{6, 2}, 100}, {{6, 3}, 6},   {{6, 4}, 2}};

// The fill on the caller's thread walks chunks in lanes where the case and kernel
// say so, and one attempt after the other elsewhere: each path the CPU has.
class FillPuzzleEveryKernel : public testing::TestWithParam<TLaneKernel> {};
class GeneratePuzzleEveryKernel : public testing::TestWithParam<TLaneKernel> {};

TEST_P(FillPuzzleEveryKernel, MatchesTheReferenceDrawForDraw)
{
    const TKernelScope scope(GetParam());
    SKIP_WITHOUT_KERNEL(scope, GetParam());
    for (const auto &[dims, seeds] : kEquivalence) {
        for (int seed = 1; seed <= seeds; ++seed) {
            TRandom fast(static_cast<std::uint64_t>(seed) * 104729);
            TRandom plain = fast;
            TPuzzle a, b;
            for (auto &row : a)
                row.fill(77);
            b = a;
            const std::uint64_t attempts = FillPuzzle(a, dims.numbers, dims.size, fast);
            const std::uint64_t expected = FillPuzzleReference(b, dims.numbers, dims.size, plain);
            ASSERT_EQ(a, b) << Name(dims) << " seed " << seed;
            ASSERT_EQ(attempts, expected) << Name(dims) << " seed " << seed;
            ASSERT_EQ(fast.State(), plain.State()) << Name(dims) << " seed " << seed;
        }
    }
}

TEST_P(GeneratePuzzleEveryKernel, MatchesTheReferenceForEveryLevel)
{
    const TKernelScope scope(GetParam());
    SKIP_WITHOUT_KERNEL(scope, GetParam());
    for (int size = 4; size <= 6; ++size) {
        for (int level = 1; level <= 2; ++level) {
            // Per N the fill is compared above; here the draw of N and the sums.
            const int seeds = size == 6 ? (level == 2 ? 2 : 10) : (level == 2 ? 10 : 30);
            for (int seed = 1; seed <= seeds; ++seed) {
                TRandom fast(static_cast<std::uint64_t>(seed) * 7919 + 3), plain = fast;
                TPuzzle a{}, b{};
                std::int32_t numbersA = 0, numbersB = 0;
                GeneratePuzzle(a, numbersA, size, level, fast);
                GeneratePuzzleReference(b, numbersB, size, level, plain);
                const std::string where = std::to_string(size) + "/L" + std::to_string(level) +
                                          " seed " + std::to_string(seed);
                ASSERT_EQ(numbersA, numbersB) << where;
                ASSERT_EQ(a, b) << where;
                ASSERT_EQ(fast.State(), plain.State()) << where;
            }
        }
    }
}

// A source without Skip: production takes its generic path and draws every value.
class TCountingRandom {
public:
    explicit TCountingRandom(std::uint64_t seed) : random_(seed) {}
    int Draw(int n)
    {
        ++draws_;
        return random_.Draw(n);
    }
    std::uint64_t Draws() const { return draws_; }

private:
    TRandom random_;
    std::uint64_t draws_ = 0;
};

TEST(FillPuzzle, SkipsExactlyTheDrawsTheProcedureTakes)
{
    for (const SizeAndNumbers dims :
         {SizeAndNumbers{4, 2}, {4, 3}, {5, 2}, {5, 3}, {6, 2}, {6, 3}}) {
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            TCountingRandom generic(seed), plain(seed);
            TRandom fast(seed);
            TPuzzle a{}, b{}, c{};
            FillPuzzle(a, dims.numbers, dims.size, generic);
            FillPuzzleReference(b, dims.numbers, dims.size, plain);
            FillPuzzle(c, dims.numbers, dims.size, fast);
            ASSERT_EQ(generic.Draws(), plain.Draws()) << Name(dims) << " seed " << seed;
            ASSERT_EQ(a, b) << Name(dims) << " seed " << seed;
            ASSERT_EQ(c, b) << Name(dims) << " seed " << seed;
            TRandom skipped(seed);
            skipped.Skip(plain.Draws());
            ASSERT_EQ(fast.State(), skipped.State()) << Name(dims) << " seed " << seed;
        }
    }
}

TEST(TRandom, RejectedRawValueStillTakesOnePosition)
{
    for (const std::uint64_t position : {0, 1}) {
        TRandom random(SeedRejectingAt(position));
        random.Skip(position);
        EXPECT_EQ(random.Next32(), 0U) << "the crafted state is wrong";
        for (const int bound : {5, 6}) {
            TRandom drawn(SeedRejectingAt(position)), skipped = drawn;
            for (std::uint64_t k = 0; k <= position; ++k) {
                const int value = drawn.Draw(bound);
                EXPECT_GE(value, 0);
                EXPECT_LT(value, bound);
            }
            skipped.Skip(position + 1);
            EXPECT_EQ(drawn.State(), skipped.State()) << bound << " at " << position;
        }
    }
}

// Skip, Back and DrawTwo land where the same number of single draws does, from
// either half of an output.
TEST(TRandom, SkipBackAndPairsKeepThePosition)
{
    for (std::uint64_t start = 0; start < 4; ++start) {
        for (std::uint64_t draws = 0; draws < 7; ++draws) {
            TRandom drawn(12345), skipped(12345);
            drawn.Skip(start);
            skipped.Skip(start);
            int last = -1;
            for (std::uint64_t k = 0; k < draws; ++k)
                last = drawn.Draw(6);
            skipped.Skip(draws);
            ASSERT_EQ(drawn.State(), skipped.State()) << start << " + " << draws;
            if (draws == 0)
                continue;
            // One back and drawn again gives the last value and the same position.
            skipped.Back();
            ASSERT_EQ(skipped.Draw(6), last) << start << " + " << draws;
            ASSERT_EQ(skipped.State(), drawn.State()) << start << " + " << draws;
        }
        TRandom single(99), paired(99);
        single.Skip(start);
        paired.Skip(start);
        for (int k = 0; k < 5; ++k) {
            unsigned first = 0, second = 0;
            paired.DrawTwo(6, first, second);
            ASSERT_EQ(static_cast<int>(first), single.Draw(6)) << start;
            ASSERT_EQ(static_cast<int>(second), single.Draw(6)) << start;
            ASSERT_EQ(paired.State(), single.State()) << start;
        }
    }
}

// A rejected raw value at every position of the first attempts, skipped or examined.
// (Size 4 never rejects: 2^32 is a multiple of 4.)
TEST_P(FillPuzzleEveryKernel, MatchesTheReferenceAroundARejectedDraw)
{
    const TKernelScope scope(GetParam());
    SKIP_WITHOUT_KERNEL(scope, GetParam());
    for (const auto &[dims, positions] :
         {std::pair{SizeAndNumbers{5, 3}, 80}, std::pair{SizeAndNumbers{6, 2}, 80},
          std::pair{SizeAndNumbers{5, 4}, 20}}) {
        for (std::uint64_t at = 0; at < static_cast<std::uint64_t>(positions); ++at) {
            TRandom fast(SeedRejectingAt(at)), plain = fast;
            TPuzzle a{}, b{};
            FillPuzzle(a, dims.numbers, dims.size, fast);
            FillPuzzleReference(b, dims.numbers, dims.size, plain);
            ASSERT_EQ(a, b) << Name(dims) << " rejection at draw " << at;
            ASSERT_EQ(fast.State(), plain.State()) << Name(dims) << " rejection at " << at;
        }
    }
}

// The attempt count is geometric with mean (s!/(s-N)!)^s / L(N, s). Bounds sit at
// about four standard deviations of the sampled mean, wider for the few 6/4 puzzles.
TEST(FillPuzzle, MeanAttemptsMatchTheLatinRectangleCount)
{
    struct Case {
        SizeAndNumbers dims;
        double expected;
        int puzzles;
        double low, high; // relative to expected
    };
    const Case cases[] = {
        {{4, 2}, 96, 2000, 0.9, 1.1},       {{4, 3}, 576, 2000, 0.9, 1.1},
        {{5, 2}, 606.06, 1000, 0.85, 1.15}, {{5, 3}, 11.7e3, 1000, 0.85, 1.15},
        {{5, 4}, 154e3, 150, 0.65, 1.4},    {{6, 2}, 3.8e3, 1000, 0.85, 1.15},
        {{6, 3}, 195e3, 150, 0.65, 1.4},    {{6, 4}, 7.7e6, 10, 0.3, 2.4},
    };
    for (const Case &t : cases) {
        TRandom random(0x7A11u + static_cast<std::uint64_t>(t.dims.size * 10 + t.dims.numbers));
        TPuzzle puzzle{};
        double total = 0;
        for (int i = 0; i < t.puzzles; ++i)
            total += static_cast<double>(FillPuzzle(puzzle, t.dims.numbers, t.dims.size, random));
        const double mean = total / t.puzzles;
        EXPECT_GT(mean, t.low * t.expected) << Name(t.dims);
        EXPECT_LT(mean, t.high * t.expected) << Name(t.dims);
    }
}

// On 4 x 4 every valid filling must come out, and about equally often: 216 of them
// for N = 2 and 576 for N = 3 (the N x 4 Latin rectangles).
TEST(FillPuzzle, FourByFourFillingsAreUniform)
{
    struct Case {
        int numbers;
        std::size_t fillings;
        int perFilling;
    };
    for (const Case &t : {Case{2, 216, 60}, Case{3, 576, 40}}) {
        TRandom random(4242 + static_cast<std::uint64_t>(t.numbers));
        std::map<TPuzzle, int> seen;
        const int puzzles = static_cast<int>(t.fillings) * t.perFilling;
        for (int i = 0; i < puzzles; ++i) {
            TPuzzle puzzle{};
            FillPuzzle(puzzle, t.numbers, 4, random);
            ++seen[puzzle];
        }
        ASSERT_EQ(seen.size(), t.fillings) << "N = " << t.numbers;
        double chiSquare = 0;
        for (const auto &[filling, count] : seen) {
            const double diff = count - t.perFilling;
            chiSquare += diff * diff / t.perFilling;
        }
        // Mean df, standard deviation sqrt(2 df); eight of them is far beyond chance.
        const double df = static_cast<double>(t.fillings - 1);
        EXPECT_LT(chiSquare, df + 8 * std::sqrt(2 * df)) << "N = " << t.numbers;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, FillPuzzleEveryKernel, testing::ValuesIn(kLaneKernels),
                         KernelCaseName);
INSTANTIATE_TEST_SUITE_P(EveryKernel, GeneratePuzzleEveryKernel, testing::ValuesIn(kLaneKernels),
                         KernelCaseName);

} // namespace
