#include "random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace tallimo;

namespace {

// SplitMix64 with a quarter of its outputs zeroed, chosen by the state alone: the
// zero raw values are rejected by every bound that is not a power of two, so the
// side stream must supply those draws, and still at their positions.
struct TZeroAQuarter {
    static constexpr std::uint64_t kGamma = TSplitMix64::kGamma;
    static std::uint64_t Mix(std::uint64_t z) { return z >> 62 == 0 ? 0 : TSplitMix64::Mix(z); }
};

// Every output zero: each draw of a rejecting bound comes from the side stream.
struct TAllZero {
    static constexpr std::uint64_t kGamma = TSplitMix64::kGamma;
    static std::uint64_t Mix(std::uint64_t /*z*/) { return 0; }
};

// The contract's operations on one kind of source, so that the cases below run as
// a table over sources.
struct TSource {
    std::string name;
    bool rejectsOnly; // uniform only for bounds that reject a zero raw value
    std::function<std::vector<int>(std::uint64_t seed, const std::vector<int> &bounds,
                                   std::uint64_t skip)>
        draws; // the draws after `skip` positions, one per bound
    std::function<bool(std::uint64_t seed)> positionsHold;
};

template <class TMix>
std::vector<int> Draws(std::uint64_t seed, const std::vector<int> &bounds, std::uint64_t skip)
{
    TBasicRandom<TMix> random(seed);
    random.Skip(skip);
    std::vector<int> values;
    values.reserve(bounds.size());
    for (const int bound : bounds)
        values.push_back(random.Draw(bound));
    return values;
}

// k draws of any bounds, Skip(k), and DrawTwo pairs all reach the same position,
// which DrawsBetween counts; one Back and the draw again repeats the last value.
template <class TMix> bool PositionsHold(std::uint64_t seed)
{
    using TR = TBasicRandom<TMix>;
    for (std::uint64_t start = 0; start < 9; ++start) {
        for (std::uint64_t k = 0; k < 13; ++k) {
            TR drawn(seed), skipped(seed), paired(seed);
            drawn.Skip(start);
            skipped.Skip(start);
            paired.Skip(start);
            const auto from = drawn.State();
            int last = -1;
            for (std::uint64_t i = 0; i < k; ++i)
                last = drawn.Draw(static_cast<int>(1 + (i * 5 + start) % 7)); // bounds 1 to 7
            skipped.Skip(k);
            for (std::uint64_t i = 0; i + 1 < k; i += 2) {
                unsigned a = 0, b = 0;
                paired.DrawTwo(6, a, b);
            }
            if (k % 2 != 0)
                paired.Draw(6);
            if (!(drawn.State() == skipped.State()) || !(paired.State() == skipped.State()) ||
                TR::DrawsBetween(from, skipped.State()) != k)
                return false;
            if (k == 0)
                continue;
            TR back = drawn;
            back.Back();
            if (back.Draw(static_cast<int>(1 + ((k - 1) * 5 + start) % 7)) != last ||
                !(back.State() == drawn.State()))
                return false;
        }
    }
    return true;
}

template <class TMix> TSource Source(std::string name, bool rejectsOnly)
{
    return {std::move(name), rejectsOnly, &Draws<TMix>, &PositionsHold<TMix>};
}

const std::vector<TSource> &Sources()
{
    static const std::vector<TSource> sources{Source<TSplitMix64>("SplitMix64", false),
                                              Source<TZeroAQuarter>("a quarter zero", true),
                                              Source<TAllZero>("all zero", true)};
    return sources;
}

bool Rejects(int bound)
{
    return (bound & (bound - 1)) != 0;
}

// Each bound's values over many draws: all in range and a chi-square far below a
// bias (mean df, standard deviation sqrt(2 df); eight of them never by chance).
TEST(DrawContract, EveryBoundIsUniform)
{
    const int bounds[] = {1, 2, 3, 5, 6, 7, 100, 65535, 65536};
    for (const TSource &source : Sources()) {
        for (const int bound : bounds) {
            if (source.rejectsOnly && !Rejects(bound))
                continue;
            const int cells = std::min(bound, 100);
            const int perCell = 400;
            const std::vector<int> values =
                source.draws(2024 + static_cast<std::uint64_t>(bound),
                             std::vector<int>(static_cast<std::size_t>(cells) * perCell, bound), 0);
            std::vector<int> counts(static_cast<std::size_t>(cells));
            bool inRange = true;
            for (const int v : values) {
                inRange = inRange && v >= 0 && v < bound;
                // Wide bounds in `cells` equal slices of their range.
                ++counts[static_cast<std::size_t>(static_cast<long long>(v < 0 ? 0 : v) * cells /
                                                  bound % cells)];
            }
            EXPECT_TRUE(inRange) << source.name << ", bound " << bound;
            if (cells == 1)
                continue;
            double chiSquare = 0;
            for (const int count : counts)
                chiSquare += (count - perCell) * double(count - perCell) / perCell;
            const double df = cells - 1;
            EXPECT_LT(chiSquare, df + 8 * std::sqrt(2 * df)) << source.name << ", bound " << bound;
        }
    }
}

// Draws at different positions are independent: pairs of consecutive draws of 6
// are uniform over all 36, from either half of an output.
TEST(DrawContract, ConsecutiveDrawsAreIndependent)
{
    for (const TSource &source : Sources()) {
        for (const std::uint64_t skip : {0, 1}) {
            const int perCell = 300;
            const std::vector<int> values =
                source.draws(77, std::vector<int>(36 * perCell * 2, 6), skip);
            std::vector<int> counts(36);
            for (std::size_t i = 0; i + 1 < values.size(); i += 2)
                ++counts[static_cast<std::size_t>(values[i] * 6 + values[i + 1])];
            double chiSquare = 0;
            for (const int count : counts)
                chiSquare += (count - perCell) * double(count - perCell) / perCell;
            EXPECT_LT(chiSquare, 35 + 8 * std::sqrt(70.0)) << source.name << ", skip " << skip;
        }
    }
}

TEST(DrawContract, PositionsAreCountedNotValued)
{
    for (const TSource &source : Sources())
        for (const std::uint64_t seed : {1ULL, 0xFFFFFFFFFFFFFFFFULL})
            EXPECT_TRUE(source.positionsHold(seed)) << source.name << ", seed " << seed;
}

// What comes after k skipped draws is what comes after k drawn ones, whatever
// the bounds of those.
TEST(DrawContract, SkipGivesTheDrawsThatFollow)
{
    for (const TSource &source : Sources()) {
        for (std::uint64_t k = 0; k < 11; ++k) {
            std::vector<int> bounds(k, 2);
            for (std::uint64_t i = 0; i < k; i += 3)
                bounds[i] = 6;
            const std::vector<int> tail(8, 6);
            std::vector<int> all = bounds;
            all.insert(all.end(), tail.begin(), tail.end());
            const std::vector<int> drawn = source.draws(99, all, 0);
            const std::vector<int> skipped = source.draws(99, tail, k);
            EXPECT_EQ(std::vector<int>(drawn.begin() + static_cast<long>(k), drawn.end()), skipped)
                << source.name << ", skip " << k;
        }
    }
}

} // namespace
