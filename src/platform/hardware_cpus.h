#pragma once

namespace tallimo {

// What the standard library knows, at least 1: every CPU of the machine. The one
// fallback wherever the system cannot say how many CPUs the process may use.
unsigned HardwareCpus();

} // namespace tallimo
