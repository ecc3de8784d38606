// Processors without the x86 kernels, WebAssembly included: every search walks one
// chunk at a time.
#include "lane_kernels.h"

namespace tallimo::detail {

TKernelEntry KernelEntry(TLaneKernel /*kernel*/)
{
    return {};
}

} // namespace tallimo::detail
