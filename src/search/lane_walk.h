#pragma once

// Attempt chains walked side by side in one thread, in the lanes of the vector
// registers: each lane walks a chunk of the stream as WalkChunk does (chunk_walk.h),
// with the same draws, so the commit takes their walks as it takes the pool's.
// The rate of one chain is bound by its dependent steps and by the mispredicted
// jump at each attempt's end; lanes overlap those of many chains and end attempts
// by masks instead of jumps.
//
// The kernels are built for AVX2 and AVX-512 beside the plain code, and the widest
// the CPU has is chosen once, at the first search. The scalar walk, one chunk at a
// time, is the kernel everywhere else, the web builds included.

#include "chunk_walk.h"
#include "fill_cases.h"
#include "random.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tallimo {

enum class TLaneKernel { kScalar, kAvx2, kAvx512 };
inline constexpr std::array kLaneKernels{TLaneKernel::kScalar, TLaneKernel::kAvx2,
                                         TLaneKernel::kAvx512};

// Walks chunks firstChunk .. firstChunk + count - 1 (chunk k: draws [k * chunkDraws,
// (k + 1) * chunkDraws) from base) into walks[0 .. count - 1], count at most `lanes`
// and chunkDraws below kLaneLongestChunk; size and N must be a case of kFillCases. False if `stop`
// was seen set meanwhile.
using TWalkLanes = bool (*)(int size, int numbers, const TRandom &base, std::uint64_t chunkDraws,
                            std::uint64_t firstChunk, std::size_t count, TChunkWalk *walks,
                            const std::atomic<bool> *stop);

// Positions in a chunk, the attempts a lane records past its end included, fit a
// 32-bit lane with 5 bits to spare for the lane's index in its log.
inline constexpr std::uint64_t kLaneLongestChunk = std::uint64_t{1} << 26;

struct TLaneWalk {
    TLaneKernel kernel = TLaneKernel::kScalar;
    std::size_t lanes = 1; // chunks walked at once
    TWalkLanes walk = nullptr;
};

const char *KernelName(TLaneKernel kernel);

// Built into this program and supported by this CPU (the scalar walk always is).
bool KernelAvailable(TLaneKernel kernel);

// The kernel searches use: the widest available, unless one was forced.
TLaneWalk ChosenLaneWalk();

// The kernel's walk where it is available, else the scalar walk.
TLaneWalk LaneWalkOf(TLaneKernel kernel);

// The case's chunks for the kernel, on the caller's thread alone or on every core:
// 0 where the kernel's lanes do not pay (and always for the scalar walk).
std::uint64_t LaneChunkDraws(const TFillCase &fillCase, TLaneKernel kernel, bool wide);

// For tests: the vector kernels' step in one lane of plain C++, their oracle.
TLaneWalk OneLaneWalk();

// For tests and benchmarks, so that one machine runs every path: the kernel the
// searches that start from now on use, which must be available. Returns the one
// before. The game never calls it.
TLaneKernel ForceKernel(TLaneKernel kernel);

} // namespace tallimo
