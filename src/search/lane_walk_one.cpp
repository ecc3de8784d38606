// The lane kernel in one lane of plain C++, the same step as the vector kernels
// with a bool for a mask: the tests' oracle for them, beside attempt::Step.
#include <cstdint>

#define TALLIMO_LANE_TARGET
#include "lane_kernel.h"

namespace tallimo {
namespace {

// Each operation gives for one lane what the vector versions give for every lane, so the shared
// step runs unchanged on plain integers.
struct TOneLane {
    using V = std::uint32_t;
    using M = bool;
    static constexpr int kWidth = 1;
    static constexpr int kGroups = 1;
    using TOutputs = std::uint64_t;

    static V Splat(std::uint32_t x) { return x; }
    static V Add(V a, V b) { return a + b; }
    static V Or(V a, V b) { return a | b; }
    // A C++ shift by 32 or more is undefined, while the vector shift gives 0 there, so the test
    // keeps the two equal.
    static V ShiftLeft(V a, V count) { return count < 32 ? a << count : 0; }
    static V ShiftLeft5(V a) { return a << 5; }
    static V LaneIndex() { return 0; }

    static M All() { return true; }
    static M And(M a, M b) { return a && b; }
    static M AndNot(M a, M b) { return a && !b; }
    static M Or(M a, M b) { return a || b; }
    static bool Any(M m) { return m; }
    static bool Bit(M m, int /*lane*/) { return m; }

    static M Equal(V a, V b) { return a == b; }
    // Signed, as the vector comparisons are: 0xFFFFFFFF counts as -1 and is less than 0.
    static M Less(V a, V b) { return static_cast<std::int32_t>(a) < static_cast<std::int32_t>(b); }
    static M TestZero(V a, V b) { return (a & b) == 0; }
    static M EqualIn(M m, V a, V b) { return m && Equal(a, b); }
    static M LessIn(M m, V a, V b) { return m && Less(a, b); }
    static M NotLessIn(M m, V a, V b) { return m && !Less(a, b); }
    static M TestZeroIn(M m, V a, V b) { return m && TestZero(a, b); }
    static M TestNonZeroIn(M m, V a, V b) { return m && !TestZero(a, b); }

    static V Select(M m, V yes, V no) { return m ? yes : no; }
    static V AddWhere(M m, V a, V b) { return m ? a + b : a; }
    static V AddOneWhere(M m, V a) { return m ? a + 1 : a; }
    static V OrWhere(M m, V a, V b) { return m ? a | b : a; }
    static V ZeroWhere(M m, V a) { return m ? 0 : a; }

    // The store happens whatever the mask, so out needs room for a value even when the count
    // returned is 0.
    static int Compress(M m, V v, std::uint32_t *out)
    {
        *out = v;
        return m ? 1 : 0;
    }

    static std::uint32_t Get(V v, int /*lane*/) { return v; }
    static void Set(V &v, int /*lane*/, std::uint32_t x) { v = x; }
    static void SetOutput(TOutputs &o, int /*lane*/, std::uint64_t x) { o = x; }

    template <int Size> static bool Draw(TOutputs state, V at, V &high, V &low)
    {
        // Two positions share an output: at 6 and at 7 both mix the state three gammas on.
        const std::uint64_t z = TSplitMix64::Mix(state + std::uint64_t{at >> 1} * TRandom::kGamma);
        // The column is the product's upper 32 bits: with Size 6, a half of 0x80000000 gives
        // 0x300000000, so column 3.
        const std::uint64_t upper = (z >> 32) * Size;
        const std::uint64_t lower = (z & 0xFFFFFFFFU) * Size;
        high = static_cast<V>(upper >> 32);
        low = static_cast<V>(lower >> 32);
        // Tests the exact threshold, where the vector kernels flag any low half below 8, so they
        // may report true more often. The columns are written either way.
        return (upper & 0xFFFFFFFFU) < kThreshold<Size> || (lower & 0xFFFFFFFFU) < kThreshold<Size>;
    }
};

} // namespace

TLaneWalk OneLaneWalk()
{
    return {TLaneKernel::kScalar, 1, &WalkLanes<TOneLane>};
}

} // namespace tallimo
