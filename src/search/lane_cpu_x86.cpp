// Which lane kernels the CPU runs, asked of the CPU itself (CPUID, and whether the
// system saves the wider registers) through the compiler's runtime.
#include "lane_kernels.h"

namespace tallimo::detail {

TKernelEntry KernelEntry(TLaneKernel kernel)
{
    __builtin_cpu_init();
    switch (kernel) {
    case TLaneKernel::kAvx2:
        if (__builtin_cpu_supports("avx2"))
            return {&LanesAvx2, &WalkLanesAvx2};
        break;
    case TLaneKernel::kAvx512:
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
            return {&LanesAvx512, &WalkLanesAvx512};
        break;
    case TLaneKernel::kScalar:
        break;
    }
    return {};
}

} // namespace tallimo::detail
