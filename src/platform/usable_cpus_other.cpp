#include "usable_cpus.h"

#include <algorithm>
#include <thread>

namespace tallimo {

// Where the system is not asked: every CPU of the machine.
unsigned UsableCpus()
{
    return std::max(std::thread::hardware_concurrency(), 1U);
}

} // namespace tallimo
