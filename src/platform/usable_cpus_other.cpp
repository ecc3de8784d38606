#include "usable_cpus.h"

#include "hardware_cpus.h"

namespace tallimo {

// Where the system is not asked: every CPU of the machine.
unsigned UsableCpus()
{
    return HardwareCpus();
}

} // namespace tallimo
