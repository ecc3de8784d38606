#include "usable_cpus.h"

#include "hardware_cpus.h"

#include <windows.h>

#include <bit>
#include <cstdint>
#include <thread>

namespace tallimo {

// The process's affinity mask covers its processor group, the 64 CPUs at most that
// the process starts in.
unsigned UsableCpus()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    return HardwareCpus();
}

} // namespace tallimo
