/*
 * Turns the standard library's 0, an unknown count, into 1.
 */
#include "hardware_cpus.h"

#include <algorithm>
#include <thread>

namespace tallimo {

unsigned HardwareCpus()
{
    return std::max(std::thread::hardware_concurrency(), 1U);
}

} // namespace tallimo
