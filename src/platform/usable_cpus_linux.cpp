#include "usable_cpus.h"

#include "cgroup_cpus.h"
#include "hardware_cpus.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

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
    return HardwareCpus();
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

// The quota files take about 10 microseconds each to read, at every level of the
// cgroup tree, which a short New would notice: they are read again once a second
// at most, as Go's runtime re-reads its limit periodically. Which cgroup the
// process is in is found once, as Go's runtime does, since /proc/self/mountinfo
// alone takes about 60 microseconds. The affinity is read at every call.
class TQuotaCache {
public:
    std::optional<unsigned> Cpus()
    {
        const std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        if (!readAt_ || now - *readAt_ >= std::chrono::seconds(1)) {
            cpus_ = files_ ? QuotaCpus(*files_, ReadFile) : std::nullopt;
            readAt_ = now;
        }
        return cpus_;
    }

private:
    std::mutex mutex_;
    const std::optional<TQuotaFiles> files_ = FindQuotaFiles(ReadFile);
    std::optional<std::chrono::steady_clock::time_point> readAt_;
    std::optional<unsigned> cpus_;
};

} // namespace

unsigned UsableCpus()
{
    static TQuotaCache quota;
    return BoundedCpus(AffinityCpus(), quota.Cpus());
}

} // namespace tallimo
