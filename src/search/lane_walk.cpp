/*
 * Pairs a kernel with its walk function and lane count, and looks up the chunk length for it. A
 * kernel whose entry has no walk falls back to the scalar walk with one lane, so callers get a
 * callable walk either way. The process-wide choice is a single atomic that ChosenLaneWalk reads
 * and ForceKernel swaps; a TLaneWalk handed out earlier keeps its own kernel.
 */
#include "lane_walk.h"

#include "chunk_walk.h"
#include "fill_cases.h"
#include "lane_kernels.h"

#include <atomic>
#include <cassert>

namespace tallimo {

namespace {

bool WalkScalar(int size, int numbers, const TRandom &base, std::uint64_t chunkDraws,
                std::uint64_t firstChunk, std::size_t count, TChunkWalk *walks,
                const std::atomic<bool> *stop)
{
    bool walked = true;
    const bool known = WithFixedCase(size, numbers, [&]<int Size, int Numbers>() {
        for (std::size_t k = 0; k < count && walked; ++k) {
            // With firstChunk 3 and chunkDraws 1000, k = 1 walks draws 4000 up to but not
            // including 5000 into walks[1].
            const std::uint64_t begin = (firstChunk + k) * chunkDraws;
            // A false result ends the loop, so the later entries of walks stay unwritten.
            walked = WalkChunk<Size, Numbers>(base, begin, begin + chunkDraws, walks[k], stop);
        }
    });
    assert(known);
    return known && walked;
}

TLaneKernel Widest()
{
    // The list runs from the narrowest to the widest.
    TLaneKernel widest = TLaneKernel::kScalar;
    for (const TLaneKernel kernel : kLaneKernels) {
        if (KernelAvailable(kernel))
            widest = kernel;
    }
    return widest;
}

// Chosen once; a forced kernel replaces it for the searches that start later.
std::atomic<TLaneKernel> &Chosen()
{
    static std::atomic<TLaneKernel> chosen{Widest()};
    return chosen;
}

} // namespace

const char *KernelName(TLaneKernel kernel)
{
    switch (kernel) {
    case TLaneKernel::kAvx2:
        return "avx2";
    case TLaneKernel::kAvx512:
        return "avx512";
    case TLaneKernel::kScalar:
        break;
    }
    return "scalar";
}

bool KernelAvailable(TLaneKernel kernel)
{
    return kernel == TLaneKernel::kScalar || detail::KernelEntry(kernel).walk != nullptr;
}

TLaneWalk LaneWalkOf(TLaneKernel kernel)
{
    const detail::TKernelEntry entry = detail::KernelEntry(kernel);
    if (entry.walk == nullptr)
        return {TLaneKernel::kScalar, 1, &WalkScalar};
    return {kernel, entry.lanes(), entry.walk};
}

TLaneWalk ChosenLaneWalk()
{
    // Relaxed is enough: the kernel value stands alone and no other data is published through it.
    return LaneWalkOf(Chosen().load(std::memory_order_relaxed));
}

std::uint64_t LaneChunkDraws(const TFillCase &fillCase, TLaneKernel kernel, bool wide)
{
    const TLaneChunks &chunks = wide ? fillCase.wideLaneChunkDraws : fillCase.laneChunkDraws;
    switch (kernel) {
    case TLaneKernel::kAvx2:
        return chunks.avx2;
    case TLaneKernel::kAvx512:
        return chunks.avx512;
    case TLaneKernel::kScalar:
        break;
    }
    // DefaultTuning takes 0 as no lanes and falls back to wideChunkDraws.
    return 0;
}

TLaneKernel ForceKernel(TLaneKernel kernel)
{
    assert(KernelAvailable(kernel));
    return Chosen().exchange(kernel);
}

} // namespace tallimo
