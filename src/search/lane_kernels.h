#pragma once

// The vector kernels of the lane walk, for lane_walk.cpp: built on x86-64 only.

#include "lane_walk.h"

#include <cstddef>

namespace tallimo::detail {

// The kernel's entry points where this program has it and the CPU supports it,
// else none.
struct TKernelEntry {
    std::size_t (*lanes)() = nullptr;
    TWalkLanes walk = nullptr;
};
TKernelEntry KernelEntry(TLaneKernel kernel);

std::size_t LanesAvx2();
bool WalkLanesAvx2(int size, int numbers, const TRandom &base, std::uint64_t chunkDraws,
                   std::uint64_t firstChunk, std::size_t count, TChunkWalk *walks,
                   const std::atomic<bool> *stop);
std::size_t LanesAvx512();
bool WalkLanesAvx512(int size, int numbers, const TRandom &base, std::uint64_t chunkDraws,
                     std::uint64_t firstChunk, std::size_t count, TChunkWalk *walks,
                     const std::atomic<bool> *stop);

} // namespace tallimo::detail
