#pragma once

// The CPU quota that Linux control groups set on a process, read from the texts of
// /proc and the cgroup files through a reader, so that it is plain C++ that tests
// drive with texts of their own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallimo {

// A file's text; none where it cannot be read.
using TReadFile = std::function<std::optional<std::string>(const std::string &path)>;

// `quota` microseconds of CPU time in every `period`, across all the group's threads.
struct TCpuQuota {
    std::int64_t quota;
    std::int64_t period;
};

// cgroup v2's cpu.max, "QUOTA PERIOD" or "max PERIOD": none where it sets no limit.
std::optional<TCpuQuota> ParseCpuMax(std::string_view text);

// cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us: none for a quota of -1.
std::optional<TCpuQuota> ParseCfsQuota(std::string_view quota, std::string_view period);

// Whole CPUs the quota keeps busy, rounded down and at least one, as Rust's
// available_parallelism rounds: more workers than that would run into the throttle
// within every period, and a throttled worker holds its chunk until the next.
// (Go's GOMAXPROCS and OpenJDK round up.)
unsigned QuotaCpus(const TCpuQuota &quota);

// Where a process's CPU quotas are written: the folders of its cgroup and of its
// parents up to the mount, in the cgroup v2 hierarchy or, where that is mounted
// (a hybrid system), in cgroup v1's cpu controller. Found from /proc/self/cgroup
// and /proc/self/mountinfo; none where those cannot be read or name no cgroup.
struct TQuotaFiles {
    bool legacy; // v1: cpu.cfs_quota_us and cpu.cfs_period_us; else v2's cpu.max
    std::vector<std::string> folders;
};

std::optional<TQuotaFiles> FindQuotaFiles(const TReadFile &read);

// The least CPU count that the quotas in those folders allow; none where no quota
// is set or none can be read.
std::optional<unsigned> QuotaCpus(const TQuotaFiles &files, const TReadFile &read);

// The CPUs a Linux process may use: its affinity mask's (at least 1), bounded by its
// cgroups' quota where they set one.
unsigned BoundedCpus(unsigned affinityCpus, std::optional<unsigned> quotaCpus);

} // namespace tallimo
