// The lane kernel with AVX2: eight 32-bit lanes a vector, masks as vectors of
// all-ones or all-zero lanes, and the 64-bit multiplies of the mix built from
// 32-bit ones. Two vectors a thread: their state spills from AVX2's sixteen
// registers, but the second vector's work hides the first's latency (46.8 M attempts
// a second against 37.9 M with one on 6 x 6, N = 4; three measured the same as two).
#include "lane_kernels.h"

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>

#define TALLIMO_LANE_TARGET __attribute__((target("avx2")))
#include "lane_kernel.h"

namespace tallimo {
namespace {

// Per 8-bit mask, the lanes it selects moved to the front, in order.
constexpr std::array<std::array<std::int32_t, 8>, 256> MakeCompressTable()
{
    std::array<std::array<std::int32_t, 8>, 256> table{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        int k = 0;
        for (int lane = 0; lane < 8; ++lane)
            if (((mask >> lane) & 1U) != 0)
                table[mask][static_cast<std::size_t>(k++)] = lane;
    }
    return table;
}
alignas(32) constexpr std::array<std::array<std::int32_t, 8>, 256> kCompress = MakeCompressTable();

struct TAvx2 {
    using V = __m256i;
    using M = __m256i;
    static constexpr int kWidth = 8;
    static constexpr int kGroups = 2;

    // The state of the output before each lane's first, four lanes a vector, each
    // in the 64 bits whose low half is the lane's or the lane's before it: so a
    // lane's column is where its product's upper half is, or one shift from it.
    struct TOutputs {
        __m256i even; // lanes 0, 2, 4, 6
        __m256i odd;  // lanes 1, 3, 5, 7
    };

    TALLIMO_LANE_INLINE static V Splat(std::uint32_t x)
    {
        return _mm256_set1_epi32(static_cast<int>(x));
    }
    TALLIMO_LANE_INLINE static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
    TALLIMO_LANE_INLINE static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    TALLIMO_LANE_INLINE static V ShiftLeft(V a, V count) { return _mm256_sllv_epi32(a, count); }
    TALLIMO_LANE_INLINE static V ShiftLeft5(V a) { return _mm256_slli_epi32(a, 5); }
    TALLIMO_LANE_INLINE static V LaneIndex() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }

    // A mask lane is all ones (-1) or zero, as the comparisons give them.
    TALLIMO_LANE_INLINE static M All() { return _mm256_set1_epi32(-1); }
    TALLIMO_LANE_INLINE static M And(M a, M b) { return _mm256_and_si256(a, b); }
    TALLIMO_LANE_INLINE static M AndNot(M a, M b) { return _mm256_andnot_si256(b, a); }
    TALLIMO_LANE_INLINE static bool Any(M m) { return _mm256_testz_si256(m, m) == 0; }
    TALLIMO_LANE_INLINE static bool Bit(M m, int lane) { return Get(m, lane) != 0; }

    TALLIMO_LANE_INLINE static M Equal(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    TALLIMO_LANE_INLINE static M Less(V a, V b) { return _mm256_cmpgt_epi32(b, a); }
    TALLIMO_LANE_INLINE static M TestZero(V a, V b)
    {
        return _mm256_cmpeq_epi32(_mm256_and_si256(a, b), _mm256_setzero_si256());
    }
    TALLIMO_LANE_INLINE static M EqualIn(M m, V a, V b) { return And(m, Equal(a, b)); }
    TALLIMO_LANE_INLINE static M LessIn(M m, V a, V b) { return And(m, Less(a, b)); }
    TALLIMO_LANE_INLINE static M NotLessIn(M m, V a, V b) { return AndNot(m, Less(a, b)); }
    TALLIMO_LANE_INLINE static M TestZeroIn(M m, V a, V b) { return And(m, TestZero(a, b)); }
    TALLIMO_LANE_INLINE static M TestNonZeroIn(M m, V a, V b) { return AndNot(m, TestZero(a, b)); }

    TALLIMO_LANE_INLINE static V Select(M m, V yes, V no) { return _mm256_blendv_epi8(no, yes, m); }
    TALLIMO_LANE_INLINE static V AddWhere(M m, V a, V b)
    {
        return _mm256_add_epi32(a, _mm256_and_si256(b, m));
    }
    // A mask lane is -1 where it holds.
    TALLIMO_LANE_INLINE static V AddOneWhere(M m, V a) { return _mm256_sub_epi32(a, m); }
    TALLIMO_LANE_INLINE static V OrWhere(M m, V a, V b)
    {
        return _mm256_or_si256(a, _mm256_and_si256(b, m));
    }
    TALLIMO_LANE_INLINE static V ZeroWhere(M m, V a) { return _mm256_andnot_si256(m, a); }

    // A permute from the table and a whole store.
    TALLIMO_LANE_INLINE static int Compress(M m, V v, std::uint32_t *out)
    {
        const auto bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(m)));
        const __m256i order =
            _mm256_load_si256(reinterpret_cast<const __m256i *>(kCompress[bits].data()));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out),
                            _mm256_permutevar8x32_epi32(v, order));
        return std::popcount(bits);
    }

    TALLIMO_LANE_INLINE static std::uint32_t Get(V v, int lane)
    {
        alignas(32) std::array<std::uint32_t, kWidth> lanes{};
        _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.data()), v);
        return lanes[static_cast<std::size_t>(lane)];
    }
    TALLIMO_LANE_INLINE static void Set(V &v, int lane, std::uint32_t x)
    {
        alignas(32) std::array<std::uint32_t, kWidth> lanes{};
        _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.data()), v);
        lanes[static_cast<std::size_t>(lane)] = x;
        v = _mm256_load_si256(reinterpret_cast<const __m256i *>(lanes.data()));
    }
    TALLIMO_LANE_INLINE static void SetOutput(TOutputs &o, int lane, std::uint64_t x)
    {
        __m256i &half = lane % 2 == 0 ? o.even : o.odd;
        alignas(32) std::array<std::uint64_t, 4> lanes{};
        _mm256_store_si256(reinterpret_cast<__m256i *>(lanes.data()), half);
        lanes[static_cast<std::size_t>(lane / 2)] = x;
        half = _mm256_load_si256(reinterpret_cast<const __m256i *>(lanes.data()));
    }

    // z * c mod 2^64 from three 32-bit multiplies.
    TALLIMO_LANE_INLINE static __m256i Multiply(__m256i z, std::uint64_t c)
    {
        const __m256i low = _mm256_set1_epi64x(static_cast<long long>(c & 0xFFFFFFFFU));
        const __m256i high = _mm256_set1_epi64x(static_cast<long long>(c >> 32));
        const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(z, 32), low),
                                               _mm256_mul_epu32(z, high));
        return _mm256_add_epi64(_mm256_mul_epu32(z, low), _mm256_slli_epi64(cross, 32));
    }

    TALLIMO_LANE_INLINE static __m256i Mix(__m256i z)
    {
        z = Multiply(_mm256_xor_si256(z, _mm256_srli_epi64(z, 30)), 0xBF58476D1CE4E5B9ULL);
        z = Multiply(_mm256_xor_si256(z, _mm256_srli_epi64(z, 27)), 0x94D049BB133111EBULL);
        return _mm256_xor_si256(z, _mm256_srli_epi64(z, 31));
    }

    // The output of a lane's position p: the lane's state p / 2 gammas on, mixed.
    // p / 2 is below 2^32, so k * gamma takes two 32-bit multiplies.
    TALLIMO_LANE_INLINE static __m256i Output(__m256i state, __m256i k)
    {
        const __m256i low =
            _mm256_set1_epi64x(static_cast<long long>(TRandom::kGamma & 0xFFFFFFFFU));
        const __m256i high = _mm256_set1_epi64x(static_cast<long long>(TRandom::kGamma >> 32));
        const __m256i steps = _mm256_add_epi64(_mm256_mul_epu32(k, low),
                                               _mm256_slli_epi64(_mm256_mul_epu32(k, high), 32));
        return Mix(_mm256_add_epi64(state, steps));
    }

    // Each lane's column from the upper halves of the even and the odd lanes'
    // products.
    TALLIMO_LANE_INLINE static __m256i Columns(__m256i even, __m256i odd)
    {
        return _mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0xAA);
    }

    TALLIMO_LANE_INLINE static __m256i LowHalves(__m256i a, __m256i b)
    {
        return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b),
                                                     _MM_SHUFFLE(2, 0, 2, 0)));
    }

    // As TAvx512::Draw.
    template <int Size>
    TALLIMO_LANE_INLINE static bool Draw(const TOutputs &o, V at, V &high, V &low)
    {
        const __m256i kEven = _mm256_srli_epi64(_mm256_slli_epi64(at, 32), 33);
        const __m256i kOdd = _mm256_srli_epi64(at, 33);
        const __m256i z0 = Output(o.even, kEven);
        const __m256i z1 = Output(o.odd, kOdd);
        const __m256i bound = _mm256_set1_epi64x(Size);
        const __m256i high0 = _mm256_mul_epu32(_mm256_srli_epi64(z0, 32), bound);
        const __m256i high1 = _mm256_mul_epu32(_mm256_srli_epi64(z1, 32), bound);
        const __m256i low0 = _mm256_mul_epu32(z0, bound);
        const __m256i low1 = _mm256_mul_epu32(z1, bound);
        high = Columns(high0, high1);
        low = Columns(low0, low1);
        if constexpr (kThreshold<Size> == 0) {
            return false;
        } else {
            static_assert(kThreshold<Size> < 8);
            // The low halves of the four products, in any order: one is below the
            // threshold if their least is below 8.
            const __m256i lows0 = LowHalves(high0, high1);
            const __m256i lows1 = LowHalves(low0, low1);
            const __m256i least = _mm256_min_epu32(lows0, lows1);
            const __m256i below =
                _mm256_cmpeq_epi32(_mm256_min_epu32(least, _mm256_set1_epi32(7)), least);
            return _mm256_testz_si256(below, below) == 0;
        }
    }
};

} // namespace

std::size_t detail::LanesAvx2()
{
    return TKernel<TAvx2, 4, 2>::kLanes;
}

bool detail::WalkLanesAvx2(int size, int numbers, const TRandom &base, std::uint64_t chunkDraws,
                           std::uint64_t firstChunk, std::size_t count, TChunkWalk *walks,
                           const std::atomic<bool> *stop)
{
    return WalkLanes<TAvx2>(size, numbers, base, chunkDraws, firstChunk, count, walks, stop);
}

} // namespace tallimo
