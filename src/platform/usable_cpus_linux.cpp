#include "usable_cpus.h"

#include "cgroup_cpus.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

namespace tallimo {

namespace {

// The CPUs in the affinity mask; the mask grows until it holds the kernel's, for
// machines with more CPUs than a cpu_set_t.
unsigned AffinityCpus()
{
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t *set = CPU_ALLOC(cpus);
        if (set == nullptr)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const int result = sched_getaffinity(0, size, set);
        const int error = errno;
        const int count = result == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (result == 0)
            return static_cast<unsigned>(std::max(count, 1));
        if (error != EINVAL)
            break;
    }
    return std::max(std::thread::hardware_concurrency(), 1U);
}

// With the system's calls rather than a stream: a search asks at every New, and
// the files are small.
std::optional<std::string> ReadFile(const std::string &path)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = read(file, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            close(file);
            if (got < 0)
                return std::nullopt;
            return text;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

} // namespace

// Which cgroup the process is in is read once, as Go's runtime does, since
// /proc/self/mountinfo alone takes about 60 microseconds to read; the quotas and
// the affinity, which change while a process runs, are read at every call.
unsigned UsableCpus()
{
    static const std::optional<TQuotaFiles> files = FindQuotaFiles(ReadFile);
    return LinuxCpus(AffinityCpus(), files, ReadFile);
}

} // namespace tallimo
