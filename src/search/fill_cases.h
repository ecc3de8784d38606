#pragma once

// The (size, N) pairs that the levels use, each of which the fill compiles with
// both as constants so that its tables and bounds fold into the code. This table
// is the one list of them: the single-thread fill and the search over the cores
// both dispatch through WithFixedCase.

#include "puzzle.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tallimo {

// Chunk sizes for the lane kernels, AVX2 then AVX-512 (lane_walk.h), in draws per
// lane; 0 where the lanes do not pay and the plain loop runs.
struct TLaneChunks {
    std::uint64_t avx2;
    std::uint64_t avx512;
};

struct TFillCase {
    int size;
    int numbers;
    // Chunks of draws when New searches on every core; 0 where the whole search
    // takes about as long as waking the threads, so it stays on the caller's thread.
    std::uint64_t wideChunkDraws;
    // The same with each thread walking its chunks in lanes, up to wideLaneWorkers
    // workers: beyond them the lanes' batches in flight cost more than the lanes gain
    // (the commit, one thread at a time, holds them up), and each thread walks one
    // chunk of wideChunkDraws at a time.
    TLaneChunks wideLaneChunkDraws;
    unsigned wideLaneWorkers;
    // The caller's thread walking chunks in lanes alone (one CPU, and the short
    // searches): long enough that the commit's own walk to meet a lane's records
    // costs little, short enough that the lanes walk little past the success.
    TLaneChunks laneChunkDraws;
};

// Measured on 15 cores (docs/performance.md): chunks as small as the lock allows for
// the short searches, longer where the end of a search matters less. The lanes
// (README, Performance): AVX-512 and AVX2 pay from 5 x 5, N = 4 on one thread; on
// 6 x 6, N = 4 on every core, where AVX-512's 32 lanes a thread walk 64 K draws each
// (10 % faster than 128 K on 15 cores, and 7 % faster than 32 K, which holds the
// commit up) and AVX2's 16 lanes 128 K; on 5 x 5, N = 4 and 6 x 6, N = 3 up to 8
// workers (2 to 3 times the plain walk's rate on 2 to 6 CPUs when the lanes were
// slower; on 15 CPUs the lanes' rate is half the plain walk's).
inline constexpr unsigned kAnyWorkers = std::numeric_limits<unsigned>::max();

inline constexpr std::array<TFillCase, 8> kFillCases{
    {{4, 2, 0, {0, 0}, 0, {0, 0}},
     {4, 3, 0, {0, 0}, 0, {0, 0}},
     {5, 2, 0, {0, 0}, 0, {0, 0}},
     {5, 3, 16384, {0, 0}, 0, {0, 0}},
     {5, 4, 16384, {16384, 16384}, 8, {32768, 32768}},
     {6, 2, 0, {0, 0}, 0, {0, 0}},
     {6, 3, 32768, {16384, 16384}, 8, {32768, 32768}},
     {6, 4, 262144, {131072, 65536}, kAnyWorkers, {262144, 262144}}}};

constexpr const TFillCase *FindFillCase(int size, int numbers)
{
    const auto *found = std::find_if(kFillCases.begin(), kFillCases.end(), [&](const TFillCase &c) {
        return c.size == size && c.numbers == numbers;
    });
    return found != kFillCases.end() ? found : nullptr;
}

// Calls visit.template operator()<Size, Numbers>() for the case of size and N:
// false if the table has no such case.
template <std::size_t Index = 0, class Visit>
bool WithFixedCase(int size, int numbers, Visit &&visit)
{
    if constexpr (Index == kFillCases.size()) {
        return false;
    } else {
        constexpr TFillCase kCase = kFillCases[Index];
        // The pair steps keep a byte of column bits per number in 32 bits.
        static_assert(kCase.size <= kMaxSize && kCase.numbers >= 2 &&
                      8 * (kCase.numbers - 1) + kCase.size <= 32);
        if (size == kCase.size && numbers == kCase.numbers) {
            visit.template operator()<kCase.size, kCase.numbers>();
            return true;
        }
        return WithFixedCase<Index + 1>(size, numbers, visit);
    }
}

} // namespace tallimo
