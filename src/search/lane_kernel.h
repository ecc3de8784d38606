// The lane walk's kernel for one instruction set (lane_walk.h says what it does).
// Not a header of its own: lane_walk_avx2.cpp and lane_walk_avx512.cpp each include
// it once, having defined
//   TALLIMO_LANE_TARGET  the instruction set, as the target attribute names it
//   TALLIMO_LANE_BYTES   the width of a vector
//   TALLIMO_LANE_GROUPS  the vectors walked side by side, to hide each one's latency
//   TALLIMO_LANE_ANY(m)  true if any lane of the mask m is set
//   TALLIMO_LANE_MULTIPLY64  whether the instruction set multiplies 64-bit lanes
//   TALLIMO_LANE_MULTIPLY32(a, b)  the low halves of 64-bit lanes multiplied
//   TALLIMO_LANE_PAIRS   whether a step takes both draws of an output
//   TALLIMO_LANE_WALK, TALLIMO_LANE_COUNT  the names of the two entry points.
// Everything here but the entry point has internal linkage and the kernel is
// compiled with the target attribute, never a flag for the whole file, so no
// function built with the wider instructions can stand in for a plain one at link
// time: the program runs on any x86-64 and reaches this code only where the CPU
// has what it needs.
//
// A lane is one attempt chain, walked one draw per step with the board as bit
// masks. Every lane does the same work each step and selects by masks what it
// keeps, so nothing jumps on a drawn value and no table is gathered from.

#include "chunk_walk.h"
#include "fill_cases.h"
#include "lane_kernels.h"
#include "random.h"

#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace tallimo {
namespace {

// The walk in 32-bit lanes, twice as many as 64-bit ones: positions count from the
// lane's chunk, which is far shorter than 2^31 draws. Only the mix takes 64 bits, in
// two vectors.
using TLanes = std::uint32_t __attribute__((vector_size(TALLIMO_LANE_BYTES)));
using TSignedLanes = std::int32_t __attribute__((vector_size(TALLIMO_LANE_BYTES)));
using TWide = std::uint64_t __attribute__((vector_size(TALLIMO_LANE_BYTES)));

constexpr int kWidth = TALLIMO_LANE_BYTES / 4;
constexpr int kWide = kWidth / 2;
constexpr std::size_t kGroups = TALLIMO_LANE_GROUPS;
constexpr int kLanes = kWidth * static_cast<int>(kGroups);

#define TALLIMO_LANE_INLINE                                                                        \
    [[gnu::always_inline]] inline __attribute__((target(TALLIMO_LANE_TARGET)))

// Masks are all ones or all zeros per lane, as the vector comparisons give them.
TALLIMO_LANE_INLINE TLanes Mask(TSignedLanes comparison)
{
    return reinterpret_cast<TLanes &>(comparison);
}

TALLIMO_LANE_INLINE TSignedLanes Signed(TLanes lanes)
{
    return reinterpret_cast<TSignedLanes &>(lanes);
}

TALLIMO_LANE_INLINE TLanes Select(TLanes mask, TLanes yes, TLanes no)
{
    return (yes & mask) | (no & ~mask);
}

constexpr std::uint64_t kLow32 = 0xFFFFFFFFULL;

// The low 32 bits of a and b multiplied, lane by lane, into 64 bits.
TALLIMO_LANE_INLINE TWide Multiply32(TWide a, TWide b)
{
    return TALLIMO_LANE_MULTIPLY32(a, b);
}

// z * c mod 2^64. Without a 64-bit multiply in the instruction set the compiler
// builds one from shifts and adds for a constant; three 32-bit multiplies are far
// fewer.
TALLIMO_LANE_INLINE TWide Multiply(TWide z, std::uint64_t c)
{
    if constexpr (TALLIMO_LANE_MULTIPLY64) {
        return z * c;
    } else {
        const TWide low = TWide{} + (c & kLow32);
        const TWide high = TWide{} + (c >> 32);
        const TWide cross = Multiply32(z >> 32, low) + Multiply32(z, high);
        return Multiply32(z, low) + (cross << 32);
    }
}

// The same for z below 2^32.
TALLIMO_LANE_INLINE TWide MultiplySmall(TWide z, std::uint64_t c)
{
    if constexpr (TALLIMO_LANE_MULTIPLY64)
        return z * c;
    else
        return Multiply32(z, TWide{} + (c & kLow32)) + (Multiply32(z, TWide{} + (c >> 32)) << 32);
}

// TSplitMix64::Mix, lane by lane.
TALLIMO_LANE_INLINE TWide Mix(TWide z)
{
    z = Multiply(z ^ (z >> 30), 0xBF58476D1CE4E5B9ULL);
    z = Multiply(z ^ (z >> 27), 0x94D049BB133111EBULL);
    return z ^ (z >> 31);
}

// A raw value that the bounded draw rejects (below 1e-9 of them) is drawn by the
// source itself, which takes its replacement from the side stream.
[[gnu::noinline, gnu::cold]] std::uint64_t ExactProduct(const TRandom &base, std::uint64_t draw,
                                                        int size)
{
    TRandom random = base;
    random.Skip(draw);
    return static_cast<std::uint64_t>(random.Draw(size)) << 32;
}

// The lanes of one vector. Each walks its chunk's attempts with the board as masks:
// the columns of each number (bit 8 * n + c), this row's columns, where the next
// number's byte starts, the row; after a clash, the numbers of the failed row still
// to draw. Positions are halves of outputs from the output before the chunk's
// (`output`): even ones the high half.
struct TLaneState {
    TWide outputLow, outputHigh; // the state before the chunk's first output, per lane
    TLanes at;                   // the next draw
    TLanes end;                  // the chunk's end
    TLanes start;                // of the current attempt
    TLanes holding;
    TLanes taken;
    TLanes shift;
    TLanes row;
    TLanes left;
    TLanes failed;
    TLanes attempts; // ended inside the chunk, and the success
    TLanes active;   // still walking its chunk; at and start stay once it stops
    TLanes succeeded;
};

using THalf = std::uint32_t __attribute__((vector_size(TALLIMO_LANE_BYTES / 2)));

template <int From, std::size_t... I>
TALLIMO_LANE_INLINE TWide Widen(TLanes lanes, std::index_sequence<I...> /*lanes*/)
{
    return __builtin_convertvector(__builtin_shufflevector(lanes, lanes, (From + I)...), TWide);
}

// Lanes From .. From + kWide - 1, as 64 bits each.
template <int From> TALLIMO_LANE_INLINE TWide Widen(TLanes lanes)
{
    return Widen<From>(lanes, std::make_index_sequence<kWide>{});
}

template <std::size_t... I>
TALLIMO_LANE_INLINE TLanes Narrow(TWide low, TWide high, std::index_sequence<I...> /*lanes*/)
{
    return __builtin_shufflevector(__builtin_convertvector(low, THalf),
                                   __builtin_convertvector(high, THalf), I...);
}

// The low 32 bits of each lane of both, in order.
TALLIMO_LANE_INLINE TLanes Narrow(TWide low, TWide high)
{
    return Narrow(low, high, std::make_index_sequence<kWidth>{});
}

// The columns of both halves of the output each lane's position `at` lies in: the
// high half's draw at the even position, the low half's at the odd one.
struct TColumns {
    TLanes high;
    TLanes low;
};

template <int Size>
TALLIMO_LANE_INLINE TColumns DrawColumns(const TLaneState &s, const TRandom &base,
                                         const std::uint64_t *firstDraw)
{
    constexpr std::uint64_t kBound = Size;
    // Lemire's threshold, as TBasicRandom::Bounded computes it in 32 bits.
    constexpr std::uint64_t kThreshold = (0x100000000ULL - kBound) % kBound;
    static_assert(kThreshold < 8);
    constexpr std::uint64_t kLow = 0xFFFFFFFFULL;
    const TLanes outputs = s.at >> 1;
    const std::array<TWide, 2> k{Widen<0>(outputs), Widen<kWide>(outputs)};
    const TWide bound = TWide{} + kBound;
    std::array<std::array<TWide, 2>, 2> products{}; // [half][lanes]: high, then low
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const TWide steps = MultiplySmall(k[h], TRandom::kGamma);
        const TWide z = Mix((h == 0 ? s.outputLow : s.outputHigh) + steps);
        const TWide high = Multiply32(z >> 32, bound);
        const TWide low = Multiply32(z, bound);
        products[0][h] = high;
        products[1][h] = low;
        if constexpr (kThreshold != 0) {
            // Rejected low halves are below the bound, at most 8: one equality test
            // finds every candidate, since an unsigned 64-bit comparison costs AVX2
            // several instructions.
            constexpr std::uint64_t kCandidate = kLow & ~std::uint64_t{7};
            const auto candidates =
                ((products[0][h] & kCandidate) == 0) | ((products[1][h] & kCandidate) == 0);
            if (TALLIMO_LANE_ANY(candidates)) [[unlikely]] {
                for (int half = 0; half < 2; ++half) {
                    for (int w = 0; w < kWide; ++w) {
                        const int lane = h * kWide + w;
                        const std::uint64_t draw = firstDraw[lane] + (s.at[lane] & ~1U) + half;
                        if ((products[half][h][w] & kLow) < kThreshold)
                            products[half][h][w] = ExactProduct(base, draw, Size);
                    }
                }
            }
        }
    }
    return {Narrow(products[0][0] >> 32, products[0][1] >> 32),
            Narrow(products[1][0] >> 32, products[1][1] >> 32)};
}

// One draw of the lanes where `valid`, at their position `at`; the others keep
// their state.
template <int Size, int Numbers, bool Record>
TALLIMO_LANE_INLINE void Advance(TLaneState &s, TLanes column, TLanes valid,
                                 std::uint32_t *const *log)
{
    const TLanes columnBit = (TLanes{} + 1) << column;
    const TLanes free = Mask((s.taken & columnBit) == 0) & valid;
    const TLanes bit = columnBit << s.shift;

    // A free column places the number unless the number stands in it already.
    const TLanes tryPlace = free & ~s.failed;
    const TLanes clash = tryPlace & Mask((s.holding & bit) != 0);
    const TLanes place = tryPlace ^ clash;
    s.holding |= bit & place;
    s.taken |= columnBit & place;
    s.shift += 8 & place;
    const TLanes rowDone = Mask(s.shift == 8 * Numbers);
    s.taken &= ~rowDone;
    s.shift &= ~rowDone;
    s.row -= rowDone;
    const TLanes success = rowDone & Mask(s.row == Size) & s.active;

    // After a clash nothing is placed; the rest of the row still redraws the columns
    // placed before it, and every later row takes one draw per number.
    s.left += free & s.failed;
    s.left = Select(clash, TLanes{} + (Numbers - 1) - (s.shift >> 3), s.left);
    s.failed |= clash;
    const TLanes ends = s.failed & Mask(s.left == 0);
    const TLanes ended = ends & s.active;
    s.at += (1 + ((Numbers * (Size - 1) - Numbers * s.row) & ends)) & s.active & valid;
    s.attempts -= ended | success;
    s.start = Select(ended, s.at, s.start);
    if constexpr (Record) {
        // Every step stores each lane's current start at its count, the same value
        // again until an attempt ends: no jump on whether one did. Counts past the
        // log store into its last place, which is not read.
        const TLanes slot = Select(Mask(Signed(s.attempts) < static_cast<int>(kRecorded)),
                                   s.attempts, TLanes{} + kRecorded);
#pragma GCC unroll 16
        for (int w = 0; w < kWidth; ++w)
            log[w][slot[w]] = s.start[w];
    }
    // The start after a lane's last attempt, past its chunk or after its success, is
    // no start of the walk: the lane stops there and it is not recorded (the log
    // stores it one place past the last attempt counted).
    const TLanes exits = ended & Mask(Signed(s.at) >= Signed(s.end));
    s.succeeded |= success;
    s.active &= ~(exits | success);
    s.holding &= ~ends;
    s.taken &= ~ends;
    s.shift &= ~ends;
    s.row &= ~ends;
    s.failed &= ~ends;
}

// Each output serves two draws: a lane at an even position takes the high half's,
// and then (with TALLIMO_LANE_PAIRS) the low half's if the first left it at the
// next position (an attempt's end may skip draws); a lane at an odd position takes
// the low half's alone. The second draw halves the mix per draw but doubles the
// rest of a step's work: it pays where the mix is dear.
template <int Size, int Numbers, bool Record>
TALLIMO_LANE_INLINE void Step(TLaneState &s, const TRandom &base, const std::uint64_t *firstDraw,
                              std::uint32_t *const *log)
{
    const TColumns columns = DrawColumns<Size>(s, base, firstDraw);
    const TLanes before = s.at;
    const TLanes even = Mask((before & 1) == 0);
    Advance<Size, Numbers, Record>(s, Select(even, columns.high, columns.low), ~TLanes{}, log);
    if constexpr (TALLIMO_LANE_PAIRS)
        Advance<Size, Numbers, Record>(s, columns.low, even & Mask(s.at == before + 1), log);
}

constexpr std::uint64_t kLongestChunk = kLaneLongestChunk;

using TLog = std::array<std::array<std::uint32_t, kRecorded + 1>, kLanes>;

// Steps every group `kCheck` times; false once no lane walks any more, or (with
// Record) once every walking lane has recorded all it may.
template <int Size, int Numbers, bool Record>
__attribute__((target(TALLIMO_LANE_TARGET))) bool Steps(std::array<TLaneState, kGroups> &walking,
                                                        const TRandom &base,
                                                        const std::uint64_t *firstDraw, TLog &log)
{
    constexpr int kCheck = 16;
    // A copy whose address is not taken: the log's stores cannot alias it, so the
    // lanes stay in registers.
    std::array<TLaneState, kGroups> lanes = walking;
    std::array<std::uint32_t *, kLanes> rows{};
    for (int l = 0; l < kLanes; ++l)
        rows[l] = log[l].data();
    for (int k = 0; k < kCheck; ++k) {
#pragma GCC unroll 8
        for (std::size_t g = 0; g < kGroups; ++g) {
            const std::size_t first = g * kWidth;
            Step<Size, Numbers, Record>(lanes[g], base, firstDraw + first, &rows[first]);
        }
    }
    TLanes going{};
#pragma GCC unroll 8
    for (std::size_t g = 0; g < kGroups; ++g) {
        const TLaneState &s = lanes[g];
        going |=
            Record ? s.active & Mask(Signed(s.attempts) < static_cast<int>(kRecorded)) : s.active;
    }
    walking = lanes;
    return TALLIMO_LANE_ANY(going);
}

template <int Size, int Numbers>
__attribute__((target(TALLIMO_LANE_TARGET))) bool
WalkFixed(const TRandom &base, std::uint64_t chunkDraws, std::uint64_t firstChunk,
          std::size_t count, TChunkWalk *walks, const std::atomic<bool> *stop)
{
    // Draw d of base is half (d + offset) % 2 of the output (d + offset) / 2 steps
    // after base's state: draw 0 is the low half waiting in base, or the next
    // output's high half.
    assert(count <= kLanes && chunkDraws < kLongestChunk);
    const TRandom::TPosition origin = base.State();
    const std::uint64_t offset = origin.hasLow ? 1 : 2;
    std::array<TLaneState, kGroups> lanes{};
    std::array<std::uint64_t, kLanes> firstDraw{}; // of base, less the lane's parity
    TLog log;
    for (int l = 0; l < kLanes; ++l) {
        const auto lane = static_cast<std::size_t>(l);
        const std::uint64_t begin = (firstChunk + (lane < count ? lane : 0)) * chunkDraws;
        const std::uint64_t half = begin + offset;
        const auto parity = static_cast<std::uint32_t>(half & 1);
        TLaneState &s = lanes[l / kWidth];
        const int w = l % kWidth;
        const std::uint64_t output = origin.state + (half >> 1) * TRandom::kGamma;
        if (w < kWide)
            s.outputLow[w] = output;
        else
            s.outputHigh[w - kWide] = output;
        firstDraw[l] = begin - parity;
        s.at[w] = parity;
        s.end[w] = static_cast<std::uint32_t>(parity + chunkDraws);
        s.start[w] = parity;
        s.active[w] = lane < count ? ~std::uint32_t{0} : 0;
        log[l][0] = parity;
    }
    while (Steps<Size, Numbers, true>(lanes, base, firstDraw.data(), log)) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return false;
    }
    for (std::uint64_t k = 0; Steps<Size, Numbers, false>(lanes, base, firstDraw.data(), log);
         ++k) {
        if (k % 64 == 0 && stop != nullptr && stop->load(std::memory_order_relaxed))
            return false;
    }
    for (std::size_t lane = 0; lane < count; ++lane) {
        const TLaneState &s = lanes[lane / kWidth];
        const std::size_t w = lane % kWidth;
        TChunkWalk &walk = walks[lane];
        const std::uint64_t from = firstDraw[lane];
        walk.attempts = s.attempts[w];
        walk.starts.fill(0);
        for (std::size_t k = 0; k < kRecorded && k < walk.attempts; ++k)
            walk.starts[k] = from + log[lane][k];
        walk.success = s.succeeded[w] != 0;
        walk.successAt = walk.success ? from + s.start[w] : 0;
        walk.exit = walk.success ? 0 : from + s.at[w];
    }
    return true;
}

} // namespace

std::size_t TALLIMO_LANE_COUNT()
{
    return kLanes;
}

bool TALLIMO_LANE_WALK(int size, int numbers, const TRandom &base, std::uint64_t chunkDraws,
                       std::uint64_t firstChunk, std::size_t count, TChunkWalk *walks,
                       const std::atomic<bool> *stop)
{
    bool walked = true;
    const bool known = WithFixedCase(size, numbers, [&]<int Size, int Numbers>() {
        walked = WalkFixed<Size, Numbers>(base, chunkDraws, firstChunk, count, walks, stop);
    });
    assert(known);
    return known && walked;
}

#undef TALLIMO_LANE_INLINE

} // namespace tallimo
