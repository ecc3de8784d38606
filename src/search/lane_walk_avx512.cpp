// The lane kernel with AVX-512: sixteen 32-bit lanes a vector, two vectors walked
// side by side to hide each one's latency, masks in mask registers, so that a
// select or a masked add is one instruction, and the 64-bit multiply that AVX2
// lacks.
// GCC 12's AVX-512 intrinsics start their unused operand as `__Y = __Y`, which its
// own uninitialised-use check then reports (GCC bug 105593) once inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "lane_kernels.h"

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>

#define TALLIMO_LANE_TARGET __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#include "lane_kernel.h"

namespace tallimo {
namespace {

struct TAvx512 {
    using V = __m512i;
    using M = __mmask16;
    static constexpr int kWidth = 16;
    static constexpr int kGroups = 2;

    // The state of the output before each lane's first, eight lanes a vector, each
    // in the 64 bits whose low half is the lane's or the lane's before it: so a
    // lane's column is where its product's upper half is, or one shift from it.
    struct TOutputs {
        __m512i even; // lanes 0, 2, .. 14
        __m512i odd;  // lanes 1, 3, .. 15
    };

    TALLIMO_LANE_INLINE static V Splat(std::uint32_t x)
    {
        return _mm512_set1_epi32(static_cast<int>(x));
    }
    TALLIMO_LANE_INLINE static V Add(V a, V b) { return _mm512_add_epi32(a, b); }
    TALLIMO_LANE_INLINE static V Or(V a, V b) { return _mm512_or_si512(a, b); }
    TALLIMO_LANE_INLINE static V ShiftLeft(V a, V count) { return _mm512_sllv_epi32(a, count); }
    TALLIMO_LANE_INLINE static V ShiftLeft5(V a) { return _mm512_slli_epi32(a, 5); }
    TALLIMO_LANE_INLINE static V LaneIndex()
    {
        return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }

    TALLIMO_LANE_INLINE static M All() { return 0xFFFF; }
    TALLIMO_LANE_INLINE static M And(M a, M b) { return a & b; }
    TALLIMO_LANE_INLINE static M AndNot(M a, M b) { return a & static_cast<M>(~b); }
    TALLIMO_LANE_INLINE static M Or(M a, M b) { return a | b; }
    TALLIMO_LANE_INLINE static bool Any(M m) { return m != 0; }
    TALLIMO_LANE_INLINE static bool Bit(M m, int lane) { return ((m >> lane) & 1U) != 0; }

    TALLIMO_LANE_INLINE static M Equal(V a, V b) { return _mm512_cmpeq_epi32_mask(a, b); }
    TALLIMO_LANE_INLINE static M TestZero(V a, V b) { return _mm512_testn_epi32_mask(a, b); }
    // The comparisons of the lanes in m alone, in one instruction.
    TALLIMO_LANE_INLINE static M EqualIn(M m, V a, V b)
    {
        return _mm512_mask_cmpeq_epi32_mask(m, a, b);
    }
    TALLIMO_LANE_INLINE static M LessIn(M m, V a, V b)
    {
        return _mm512_mask_cmplt_epi32_mask(m, a, b);
    }
    TALLIMO_LANE_INLINE static M NotLessIn(M m, V a, V b)
    {
        return _mm512_mask_cmpge_epi32_mask(m, a, b);
    }
    TALLIMO_LANE_INLINE static M TestZeroIn(M m, V a, V b)
    {
        return _mm512_mask_testn_epi32_mask(m, a, b);
    }
    TALLIMO_LANE_INLINE static M TestNonZeroIn(M m, V a, V b)
    {
        return _mm512_mask_test_epi32_mask(m, a, b);
    }

    TALLIMO_LANE_INLINE static V Select(M m, V yes, V no)
    {
        return _mm512_mask_blend_epi32(m, no, yes);
    }
    TALLIMO_LANE_INLINE static V AddWhere(M m, V a, V b)
    {
        return _mm512_mask_add_epi32(a, m, a, b);
    }
    TALLIMO_LANE_INLINE static V AddOneWhere(M m, V a) { return AddWhere(m, a, Splat(1)); }
    TALLIMO_LANE_INLINE static V OrWhere(M m, V a, V b) { return _mm512_mask_or_epi32(a, m, a, b); }
    TALLIMO_LANE_INLINE static V ZeroWhere(M m, V a)
    {
        return _mm512_mask_mov_epi32(a, m, _mm512_setzero_si512());
    }

    // The compress into a register and a whole store: Zen 4 runs the compress to
    // memory as microcode.
    TALLIMO_LANE_INLINE static int Compress(M m, V v, std::uint32_t *out)
    {
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi32(m, v));
        return std::popcount(static_cast<unsigned>(m));
    }

    TALLIMO_LANE_INLINE static std::uint32_t Get(V v, int lane)
    {
        alignas(64) std::array<std::uint32_t, kWidth> lanes{};
        _mm512_store_si512(lanes.data(), v);
        return lanes[static_cast<std::size_t>(lane)];
    }
    TALLIMO_LANE_INLINE static void Set(V &v, int lane, std::uint32_t x)
    {
        v = _mm512_mask_set1_epi32(v, static_cast<M>(1U << lane), static_cast<int>(x));
    }
    TALLIMO_LANE_INLINE static void SetOutput(TOutputs &o, int lane, std::uint64_t x)
    {
        __m512i &half = lane % 2 == 0 ? o.even : o.odd;
        half = _mm512_mask_set1_epi64(half, static_cast<__mmask8>(1U << (lane / 2)),
                                      static_cast<long long>(x));
    }

    TALLIMO_LANE_INLINE static __m512i Mix(__m512i z)
    {
        z = _mm512_xor_si512(z, _mm512_srli_epi64(z, 30));
        z = _mm512_mullo_epi64(z, _mm512_set1_epi64(static_cast<long long>(0xBF58476D1CE4E5B9ULL)));
        z = _mm512_xor_si512(z, _mm512_srli_epi64(z, 27));
        z = _mm512_mullo_epi64(z, _mm512_set1_epi64(static_cast<long long>(0x94D049BB133111EBULL)));
        return _mm512_xor_si512(z, _mm512_srli_epi64(z, 31));
    }

    // The output of a lane's position p: the lane's state p / 2 gammas on, mixed.
    TALLIMO_LANE_INLINE static __m512i Output(__m512i state, __m512i k)
    {
        const __m512i gamma = _mm512_set1_epi64(static_cast<long long>(TRandom::kGamma));
        return Mix(_mm512_add_epi64(state, _mm512_mullo_epi64(k, gamma)));
    }

    // The columns of both halves of each lane's output (Lemire's multiply-shift: the
    // high 32 bits of raw * Size); true if a half may be rejected, whose low 32 bits
    // of the product are below the threshold. Rejected low halves are below 8, so
    // one test against the bits above finds every candidate.
    template <int Size>
    TALLIMO_LANE_INLINE static bool Draw(const TOutputs &o, V at, V &high, V &low)
    {
        const __m512i z0 = Output(o.even, _mm512_srli_epi64(_mm512_slli_epi64(at, 32), 33));
        const __m512i z1 = Output(o.odd, _mm512_srli_epi64(at, 33));
        const __m512i bound = _mm512_set1_epi64(Size);
        const __m512i high0 = _mm512_mul_epu32(_mm512_srli_epi64(z0, 32), bound);
        const __m512i high1 = _mm512_mul_epu32(_mm512_srli_epi64(z1, 32), bound);
        const __m512i low0 = _mm512_mul_epu32(z0, bound);
        const __m512i low1 = _mm512_mul_epu32(z1, bound);
        // The upper 32 bits of each product: the odd lanes' are in place.
        high = _mm512_mask_blend_epi32(0xAAAA, _mm512_srli_epi64(high0, 32), high1);
        low = _mm512_mask_blend_epi32(0xAAAA, _mm512_srli_epi64(low0, 32), low1);
        if constexpr (kThreshold<Size> == 0) {
            return false;
        } else {
            static_assert(kThreshold<Size> < 8);
            const __m512i above = _mm512_set1_epi64(0xFFFFFFF8LL);
            const auto candidates = static_cast<__mmask8>(
                _mm512_testn_epi64_mask(high0, above) | _mm512_testn_epi64_mask(high1, above) |
                _mm512_testn_epi64_mask(low0, above) | _mm512_testn_epi64_mask(low1, above));
            return candidates != 0;
        }
    }
};

} // namespace

std::size_t detail::LanesAvx512()
{
    return TKernel<TAvx512, 4, 2>::kLanes;
}

bool detail::WalkLanesAvx512(int size, int numbers, const TRandom &base, std::uint64_t chunkDraws,
                             std::uint64_t firstChunk, std::size_t count, TChunkWalk *walks,
                             const std::atomic<bool> *stop)
{
    return WalkLanes<TAvx512>(size, numbers, base, chunkDraws, firstChunk, count, walks, stop);
}

} // namespace tallimo
