#pragma once

// The one question New's search asks of the system, answered per platform by CMake's
// choice of source file: how many CPUs this process may run on now, at least 1.
// Linux: the affinity mask, bounded by a cgroup CPU quota (cgroup_cpus.h).
// Windows: the process's affinity mask. Elsewhere: every CPU of the machine.

namespace tallimo {

unsigned UsableCpus();

} // namespace tallimo
