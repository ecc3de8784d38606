// The lane walk's kernel, one template over an instruction-set traits type
// (lane_walk.h says what it does). Not a header of its own: lane_walk_avx512.cpp,
// lane_walk_avx2.cpp and lane_walk_one.cpp each define TALLIMO_LANE_TARGET (the
// target attribute of their instruction set, or nothing for plain C++) and their
// traits, include this once and instantiate WalkLanes with the traits. The traits
// give the types of a vector of 32-bit lanes (V) and of a mask of lanes (M, a
// mask register with AVX-512, a vector of all-ones or all-zero lanes with AVX2, a
// bool for the one-lane walk that is the tests' oracle) and the operations below.
//
// Everything here has internal linkage and every function carries the target
// attribute, never a flag for the whole file, so no function built with the wider
// instructions can stand in for a plain one at link time: the program runs on any
// x86-64 and reaches this code only where the CPU has what it needs.
//
// A lane is one attempt chain, walked with the board as bit masks: the columns of
// each number (bit 8 * n + c), this row's columns, where the next number's byte
// starts, the draws a failure skips. Every lane does the same work each draw and
// selects by masks what it keeps, so nothing jumps on a drawn value. Each
// SplitMix64 output serves two draws, its high half and then its low half, so the
// mix, the dearest part, is paid once per two draws. At its chunk's end a lane walks
// on past it for kOverlapDraws (chunk_walk.h), and is done after that or at a
// success: rare jumps, taken out of the loop.

#include "chunk_walk.h"
#include "lane_walk.h"
#include "random.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>

#ifndef TALLIMO_LANE_TARGET
#error "define TALLIMO_LANE_TARGET before including lane_kernel.h"
#endif

namespace tallimo {
namespace {

#define TALLIMO_LANE_INLINE [[gnu::always_inline]] inline TALLIMO_LANE_TARGET

// A recorded start packs the lane's index into the low 5 bits: positions in a
// lane's walk stay below 2^27, since its chunk is shorter than kLaneLongestChunk,
// it records kOverlapDraws past the end at most, and a lane that is done walks on
// no longer than the last lane still walking.
constexpr int kLaneBits = 5;
static_assert(kLaneLongestChunk <= (std::uint64_t{1} << 26));

// The rejection threshold of Lemire's bounded draw, as TBasicRandom::Bounded
// computes it in 32 bits: a raw value whose product's low half is below it is
// rejected (below 1e-9 of them).
template <int Size> constexpr std::uint32_t kThreshold = (0x100000000ULL - Size) % Size;

// A raw value that may have been rejected is drawn by the source itself, which takes
// its replacement from the side stream.
[[gnu::noinline, gnu::cold]] inline std::uint32_t ExactColumn(const TRandom &base,
                                                              std::uint64_t draw, int size)
{
    TRandom random = base;
    random.Skip(draw);
    return static_cast<std::uint32_t>(random.Draw(size));
}

template <class Isa, int Size, int Numbers> struct TKernel {
    using V = typename Isa::V;
    using M = typename Isa::M;
    static constexpr int kWidth = Isa::kWidth;
    static constexpr int kGroups = Isa::kGroups;
    static constexpr int kLanes = kWidth * kGroups;
    static_assert(kLanes <= (1 << kLaneBits));

    // The draws a failed attempt skips after its failed row: N for each later row,
    // one per number whatever the values.
    static constexpr std::uint32_t kSkip = Numbers * (Size - 1);

    // Each lane of a group walks its chunk's attempts. Positions (`at`, `start`,
    // `end`) count draws from the draw before the lane's chunk when the chunk starts
    // on an output's low half, else from its first draw: so an even position is
    // always a high half, and position p takes a half of the output whose state is
    // the lane's in `outputs` p / 2 gammas on (Isa::Draw mixes it). What changes at
    // every step is kept apart from what changes only where a lane stops, which is
    // read from memory, so that more of the state that changes stays in registers.
    struct TGroup {
        V at;       // the next draw
        V start;    // of the current attempt
        V holding;  // bit 8 * n + c: number n + 1 stands in column c
        V taken;    // this row's columns
        V shift;    // 8 * the numbers this row has drawn: where the next one's byte starts
        V skip;     // kSkip less N per completed row
        V attempts; // ended since the chunk's start, and the success
        M failed;   // the attempt clashed; it draws on to its row's end
    };

    struct TBounds {
        typename Isa::TOutputs outputs;
        V end;   // the chunk's end; the largest position once the lane has stopped
        V limit; // the count below which an attempt's end is recorded
    };

    struct TStops {
        M stops;   // the chunk's end or a success
        M success; // a success
    };

    struct TEnds {
        M ends;    // a failed attempt's end: `start` is the next one's
        M success; // a success
    };

    // One draw of every lane in `valid` (AllValid: of every lane) from its column;
    // the others keep their state. Where an attempt ends is left to the step: its
    // lanes draw no more in it.
    template <bool AllValid> TALLIMO_LANE_INLINE static TEnds Advance(TGroup &g, V column, M valid)
    {
        const V one = Isa::Splat(1);
        const V columnBit = Isa::ShiftLeft(one, column);
        const M free = AllValid ? Isa::TestZero(g.taken, columnBit)
                                : Isa::TestZeroIn(valid, g.taken, columnBit);
        // `shift` is at most 8 * (N - 1) here, since it is reset once it reaches
        // 8 * N: the number's bit stays within the 32 bits for every case.
        const V bit = Isa::ShiftLeft(columnBit, g.shift);

        // A free column draws the row's next number, and places it unless the number
        // stands in that column already (a clash) or the attempt has failed. After a
        // clash the rest of the row still draws its numbers, redrawing the columns
        // placed before it, so a row has drawn all N once its shift is 8 * N, whether
        // it failed or not: then a row is done, or a failed attempt ends. A lane that
        // is not valid this draw has a shift below 8 * N, since it is reset there.
        const M tryPlace = Isa::AndNot(free, g.failed);
        const M clash = Isa::TestNonZeroIn(tryPlace, g.holding, bit);
        const M place = Isa::AndNot(tryPlace, clash);
        g.holding = Isa::OrWhere(place, g.holding, bit);
        g.taken = Isa::OrWhere(place, g.taken, columnBit);
        g.shift = Isa::AddWhere(free, g.shift, Isa::Splat(8));
        g.failed = Isa::Or(g.failed, clash);
        const M full = Isa::Equal(g.shift, Isa::Splat(8 * Numbers));
        const M rowDone = Isa::AndNot(full, g.failed);
        const M ends = Isa::And(full, g.failed);
        g.taken = Isa::ZeroWhere(full, g.taken);
        g.shift = Isa::ZeroWhere(full, g.shift);
        // A row's end splits by `failed` into a done row and an attempt's end, so a
        // success never ends an attempt in the same draw.
        const M success = Isa::EqualIn(rowDone, g.skip, Isa::Splat(0));
        g.skip = Isa::AddWhere(rowDone, g.skip, Isa::Splat(0U - Numbers));
        return {ends, success};
    }

    TALLIMO_LANE_INLINE static V Select(M mask, V yes, V no) { return Isa::Select(mask, yes, no); }

    // Both draws of the output at each lane's position: a lane at an even position
    // takes the high half's and then the low half's unless its attempt ended at the
    // first; a lane at an odd position takes the low half's alone. Where an attempt
    // that ended at the first draw skips no draws (a failure in the last row, which
    // is seldom), the next step takes the low half alone, as at an odd position; so
    // the step ends at most one attempt a lane.
    //
    // So the ended attempts' lanes are set for the next attempt once a step, and
    // `start` after the step is where the attempt that ended in it was left: the
    // step counts, records and stops once. A lane that succeeded at the first draw
    // takes the second, unread: its board is full, so that draw clashes, but it
    // leaves `shift` at 8, below 8 * N as N is at least 2, so it neither ends an
    // attempt nor succeeds, and `start` keeps the success's.
    TALLIMO_LANE_INLINE static TStops Step(TGroup &g, const TBounds &bounds, V laneIds,
                                           const TRandom &base, const std::uint64_t *firstDraw,
                                           std::uint32_t *&log)
    {
        V high{};
        V low{};
        if (Isa::template Draw<Size>(bounds.outputs, g.at, high, low)) [[unlikely]] {
            const TColumns exact = ExactColumns(g.at, base, firstDraw);
            high = exact.high;
            low = exact.low;
        }
        const V before = g.at;
        const M even = Isa::TestZero(before, Isa::Splat(1));
        const TEnds first = Advance<true>(g, Select(even, high, low), Isa::All());
        const M second = Isa::AndNot(even, first.ends);
        const TEnds next = Advance<false>(g, low, second);
        const M ends = Isa::Or(first.ends, next.ends);
        const M success = Isa::Or(first.success, next.success);
        // An attempt's end skips its later rows.
        g.at = Isa::AddOneWhere(second, Isa::Add(before, Isa::Splat(1)));
        g.at = Isa::AddWhere(ends, g.at, g.skip);
        g.start = Select(ends, g.at, g.start);
        g.holding = Isa::ZeroWhere(ends, g.holding);
        g.skip = Select(ends, Isa::Splat(kSkip), g.skip);
        g.failed = Isa::AndNot(g.failed, ends);
        g.attempts = Isa::AddOneWhere(Isa::Or(ends, success), g.attempts);

        // The log: packed by the instruction set's compress (or a permute table),
        // so its stores do not depend on which lanes ended. The start after the
        // last attempt is appended too, one place past the attempts counted, and
        // not read.
        const M record = Isa::LessIn(ends, g.attempts, bounds.limit);
        log += Isa::Compress(record, Isa::Or(Isa::ShiftLeft5(g.start), laneIds), log);
        const M exits = Isa::NotLessIn(ends, g.start, bounds.end);
        return {Isa::Or(exits, success), success};
    }

    struct TColumns {
        V high;
        V low;
    };

    // Both halves of every lane's output, drawn again by the source. Taken by value,
    // so that no lane's state has its address taken.
    [[gnu::noinline, gnu::cold]] TALLIMO_LANE_TARGET static TColumns
    ExactColumns(V at, const TRandom &base, const std::uint64_t *firstDraw)
    {
        TColumns columns{};
        for (int w = 0; w < kWidth; ++w) {
            const std::uint64_t draw = firstDraw[w] + (Isa::Get(at, w) & ~1U);
            Isa::Set(columns.high, w, ExactColumn(base, draw, Size));
            Isa::Set(columns.low, w, ExactColumn(base, draw + 1, Size));
        }
        return columns;
    }

    // Where each lane is: in its chunk, walking past its end, or done (and then
    // walking on, unread and unrecorded, until every lane is done).
    enum class TPhase : std::uint8_t { kChunk, kPast, kDone };

    // The lanes in `stops`: at their chunk's end they go on past it for
    // kOverlapDraws, recording every start; at a success, or once past that, they
    // are done and their `end` becomes the largest position.
    [[gnu::noinline]] TALLIMO_LANE_TARGET static void Stopped(const TGroup g, TBounds &bounds,
                                                              TStops stops, int group,
                                                              const std::uint64_t *firstDraw,
                                                              std::array<TPhase, kLanes> &phase,
                                                              int &left, TChunkWalk *walks)
    {
        for (int w = 0; w < kWidth; ++w) {
            const int lane = group * kWidth + w;
            const auto l = static_cast<std::size_t>(lane);
            if (!Isa::Bit(stops.stops, w) || phase[l] == TPhase::kDone)
                continue;
            TChunkWalk &walk = walks[lane];
            const std::uint32_t attempts = Isa::Get(g.attempts, w);
            const std::uint32_t start = Isa::Get(g.start, w);
            const bool success = Isa::Bit(stops.success, w);
            if (phase[l] == TPhase::kChunk) {
                walk.attempts = attempts;
                walk.success = success;
                walk.successAt = success ? firstDraw[lane] + start : 0;
                walk.exit = success ? 0 : firstDraw[lane] + start;
                walk.pastCount = 0;
                walk.pastSuccess = false;
                if (!success) {
                    phase[l] = TPhase::kPast;
                    walk.past[0] = walk.exit;
                    Isa::Set(bounds.end, w,
                             start + static_cast<std::uint32_t>(kOverlapDraws<Size, Numbers>));
                    // No more than kOverlap attempts fit in the draws past the end.
                    Isa::Set(bounds.limit, w, attempts + static_cast<std::uint32_t>(kOverlap) + 1);
                    continue;
                }
            } else {
                // The start past the overlap is recorded, the successful one was.
                walk.pastSuccess = success;
                walk.pastCount = attempts - walk.attempts + (success ? 0 : 1);
            }
            phase[l] = TPhase::kDone;
            --left;
            Isa::Set(bounds.end, w, 0x7FFFFFFFU);
            Isa::Set(bounds.limit, w, 0);
        }
    }

    // The log holds every lane's records in order: each lane's own in the order it
    // made them.
    static void Unpack(const std::uint32_t *log, const std::uint32_t *logEnd, std::size_t count,
                       const std::uint64_t *firstDraw, TChunkWalk *walks)
    {
        std::array<std::size_t, kLanes> recorded{};
        for (std::size_t lane = 0; lane < count; ++lane)
            walks[lane].starts.fill(0);
        for (; log != logEnd; ++log) {
            const std::uint32_t lane = *log & ((1U << kLaneBits) - 1);
            if (lane >= count)
                continue;
            TChunkWalk &walk = walks[lane];
            const std::uint64_t at = firstDraw[lane] + (*log >> kLaneBits);
            const std::size_t inside = std::min<std::uint64_t>(walk.attempts, kRecorded);
            std::size_t &k = recorded[lane];
            if (k < inside) {
                walk.starts[k++] = at;
                continue;
            }
            // Past the end: its first start, the exit, is recorded only where the
            // chunk's attempts fit the log.
            const std::size_t past = k++ - inside + (walk.attempts < kRecorded ? 0 : 1);
            assert(past < walk.pastCount && (past > 0 || at == walk.exit));
            walk.past[past] = at;
        }
    }

    // At most kRecorded records per lane, and a whole vector stored past the last.
    static constexpr std::size_t kLogSize = kLanes * (kRecorded + kOverlap + 1) + kWidth;

    TALLIMO_LANE_TARGET static bool Walk(const TRandom &base, std::uint64_t chunkDraws,
                                         std::uint64_t firstChunk, std::size_t count,
                                         TChunkWalk *walks, const std::atomic<bool> *stop)
    {
        // Draw d of base is half (d + offset) % 2 of the output (d + offset) / 2 steps
        // after base's state: draw 0 is the low half waiting in base, or the next
        // output's high half.
        assert(count >= 1 && count <= kLanes && chunkDraws < kLaneLongestChunk);
        const TRandom::TPosition origin = base.State();
        const std::uint64_t offset = origin.hasLow ? 1 : 2;
        std::array<TGroup, kGroups> groups{};
        for (TGroup &g : groups)
            g.skip = Isa::Splat(kSkip);
        std::array<TBounds, kGroups> bounds{};
        std::array<std::uint64_t, kLanes> firstDraw{}; // of base, less the lane's parity
        std::array<TPhase, kLanes> phase{};
        std::array<std::uint32_t, kLogSize> log;
        std::uint32_t *logEnd = log.data();
        for (int l = 0; l < kLanes; ++l) {
            const auto lane = static_cast<std::size_t>(l);
            const std::uint64_t begin = (firstChunk + (lane < count ? lane : 0)) * chunkDraws;
            const std::uint64_t half = begin + offset;
            const auto parity = static_cast<std::uint32_t>(half & 1);
            TGroup &g = groups[static_cast<std::size_t>(l / kWidth)];
            TBounds &b = bounds[static_cast<std::size_t>(l / kWidth)];
            const int w = l % kWidth;
            Isa::SetOutput(b.outputs, w, origin.state + (half >> 1) * TRandom::kGamma);
            firstDraw[lane] = begin - parity;
            phase[lane] = lane < count ? TPhase::kChunk : TPhase::kDone;
            Isa::Set(b.limit, w, lane < count ? static_cast<std::uint32_t>(kRecorded) : 0);
            Isa::Set(g.at, w, parity);
            Isa::Set(g.start, w, parity);
            // Lanes past `count` walk lane 0's chunk, unread.
            Isa::Set(b.end, w,
                     lane < count ? static_cast<std::uint32_t>(parity + chunkDraws) : 0x7FFFFFFFU);
            *logEnd++ = parity << kLaneBits | static_cast<std::uint32_t>(l);
        }
        int left = static_cast<int>(count);
        // A copy whose address is never taken: the log's stores cannot alias it, so
        // the lanes stay in registers.
        std::array<TGroup, kGroups> lanes = groups;
        for (std::uint64_t k = 1; left > 0; ++k) {
#pragma GCC unroll 4
            for (int g = 0; g < kGroups; ++g) {
                const auto group = static_cast<std::size_t>(g);
                const V laneIds = Isa::Add(Isa::LaneIndex(), Isa::Splat(g * kWidth));
                const TStops stops = Step(lanes[group], bounds[group], laneIds, base,
                                          firstDraw.data() + g * kWidth, logEnd);
                if (Isa::Any(stops.stops)) [[unlikely]] {
                    Stopped(lanes[group], bounds[group], stops, g, firstDraw.data(), phase, left,
                            walks);
                }
            }
            if (k % 1024 == 0 && stop != nullptr && stop->load(std::memory_order_relaxed))
                return false;
        }
        Unpack(log.data(), logEnd, count, firstDraw.data(), walks);
        return true;
    }
};

// The entry point's body: the kernel for the size and N.
template <class Isa>
TALLIMO_LANE_TARGET bool WalkLanes(int size, int numbers, const TRandom &base,
                                   std::uint64_t chunkDraws, std::uint64_t firstChunk,
                                   std::size_t count, TChunkWalk *walks,
                                   const std::atomic<bool> *stop)
{
    bool walked = true;
    const bool known = WithFixedCase(size, numbers, [&]<int Size, int Numbers>() {
        walked =
            TKernel<Isa, Size, Numbers>::Walk(base, chunkDraws, firstChunk, count, walks, stop);
    });
    assert(known);
    return known && walked;
}

} // namespace
} // namespace tallimo
