/*
 * Checks how a CPU count is derived from an affinity count and a cgroup quota, using in-memory
 * maps of path to text in place of the real /proc and /sys. Two tests take the parsing of a
 * cpu.max line and the quota-to-CPUs division by themselves. The parameterized cases run the whole
 * path: FindQuotaFiles locates the quota files through a reader, QuotaCpus reads them through the
 * same reader, and BoundedCpus applies the result to the affinity. The last test keeps the located
 * files while the map changes under them. Affinity is passed in as a plain number, so the results
 * do not depend on the machine.
 */
#include "cgroup_cpus.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace tallimo;

namespace {

using TFiles = std::map<std::string, std::string>;

// Joins the three steps for the tests. When no quota files were found, QuotaCpus is not called and
// an empty bound is passed on, which the cases expect to leave the affinity as it is.
unsigned LinuxCpus(unsigned affinity, const std::optional<TQuotaFiles> &files,
                   const TReadFile &read)
{
    return BoundedCpus(affinity, files ? QuotaCpus(*files, read) : std::nullopt);
}

// The lambda holds its own copy of the map, so the reader may outlive the argument, but it does
// not see later changes to it. A missing path gives nullopt, which differs from a file that exists
// and is empty.
TReadFile Reader(const TFiles &files)
{
    return [files](const std::string &path) -> std::optional<std::string> {
        const auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second;
    };
}

TEST(CgroupCpus, ParsesCpuMax)
{
    struct Case {
        const char *text;
        // Empty both for "max" and for malformed text: the parser's result does not tell the two
        // apart.
        std::optional<std::int64_t> quota;
    };
    for (const Case &t : std::vector<Case>{{"max 100000\n", std::nullopt},
                                           {"150000 100000\n", 150000},
                                           {"50000 100000", 50000},
                                           {"  400000   100000  \n", 400000},
                                           {"max", std::nullopt},
                                           {"", std::nullopt},
                                           {"100000", std::nullopt},
                                           {"100000 0", std::nullopt},
                                           {"-5 100000", std::nullopt},
                                           {"12x 100000", std::nullopt},
                                           {"100000 100000 7", std::nullopt}}) {
        const std::optional<TCpuQuota> quota = ParseCpuMax(t.text);
        // Must be an ASSERT: if only the parser returned a value, the loop body below would
        // dereference an empty t.quota.
        ASSERT_EQ(quota.has_value(), t.quota.has_value()) << '"' << t.text << '"';
        if (quota) {
            EXPECT_EQ(quota->quota, *t.quota) << t.text;
            EXPECT_EQ(quota->period, 100000) << t.text;
        }
    }
}

// Rounded down, at least one.
TEST(CgroupCpus, CountsWholeCpusOfAQuota)
{
    struct Case {
        std::int64_t quota, period;
        unsigned cpus;
    };
    // The edges: 199999 / 100000 stays at 1 and 200000 gives 2, 1000 / 1000000 is 0 and is raised
    // to 1, and 2^62 / 1 does not fit in unsigned, so it must saturate at 4294967295 rather than
    // wrap.
    for (const Case &t : std::vector<Case>{{50000, 100000, 1},
                                           {100000, 100000, 1},
                                           {150000, 100000, 1},
                                           {199999, 100000, 1},
                                           {200000, 100000, 2},
                                           {250000, 100000, 2},
                                           {400000, 100000, 4},
                                           {1000, 1000000, 1},
                                           {std::int64_t{1} << 62, 1, 4294967295U}})
        EXPECT_EQ(QuotaCpus({t.quota, t.period}), t.cpus) << t.quota << "/" << t.period;
}

// The files of a cgroup v2 system, a process in /user.slice/game.scope; the quota
// files of the case are added to them.
const char *const kUnifiedMounts =
    "24 30 0:22 / /sys rw,nosuid - sysfs sysfs rw\n"
    "31 24 0:27 / /sys/fs/cgroup rw,nosuid,nodev - cgroup2 cgroup2 rw,nsdelegate\n";

TFiles Unified(const TFiles &extra)
{
    TFiles files{{"/proc/self/cgroup", "0::/user.slice/game.scope\n"},
                 {"/proc/self/mountinfo", kUnifiedMounts}};
    // insert keeps keys that already exist, so extra cannot replace the two /proc files. Cases
    // that need other contents there spell out their whole map.
    files.insert(extra.begin(), extra.end());
    return files;
}

// A hybrid system keeps the cpu controller in v1, here inside a container whose
// mount shows its own group as the top.
TFiles Legacy(const TFiles &extra)
{
    // The group path /docker/abc equals the root field of the cpu mount, so nothing is left to
    // append and the quota files lie directly in the mount point.
    TFiles files{
        {"/proc/self/cgroup", "12:memory:/docker/abc\n4:cpu,cpuacct:/docker/abc\n0::/docker/abc\n"},
        {"/proc/self/mountinfo",
         "40 31 0:35 /docker/abc /sys/fs/cgroup/cpu,cpuacct ro,nosuid - cgroup cgroup "
         "rw,cpu,cpuacct\n"
         "41 31 0:36 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"
         "42 31 0:37 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"}};
    files.insert(extra.begin(), extra.end());
    return files;
}

// One row: the files that exist, the number of CPUs the affinity allows, and the count expected
// from both.
struct QuotaCase {
    const char *name;
    TFiles files;
    unsigned affinity;
    unsigned cpus;
};

class UsableCpusOnLinux : public testing::TestWithParam<QuotaCase> {};

TEST_P(UsableCpusOnLinux, IsTheAffinityBoundedByTheQuota)
{
    const TReadFile read = Reader(GetParam().files);
    EXPECT_EQ(LinuxCpus(GetParam().affinity, FindQuotaFiles(read), read), GetParam().cpus);
}

const std::string kLeaf = "/sys/fs/cgroup/user.slice/game.scope/cpu.max";
const std::string kParent = "/sys/fs/cgroup/user.slice/cpu.max";
// Ends in a slash because the cases append the bare file names to it.
const std::string kV1 = "/sys/fs/cgroup/cpu,cpuacct/";

// Several rows carry a second quota that a wrong lookup would pick. In MountOfASubtree, the group
// /kubepods/pod1/c1 less the mount's root /kubepods/pod1 leaves /c1, so the answer is 2; appending
// the full group path would give 1. V1BeforeUnified expects 3 from the v1 files, not 1 from the
// unified mount. NoMountinfo has a readable cpu.max worth 1 CPU, yet expects 15 because no mount
// point is known. In EscapedMountPoint, \040 is the octal escape for a space, and the optional
// field shared:9 moves the dash along.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsableCpusOnLinux,
    testing::Values(
        QuotaCase{"NoCgroupFiles", {}, 15, 15},
        QuotaCase{"AffinityOfOne", Unified({{kLeaf, "max 100000\n"}}), 1, 1},
        QuotaCase{"NoLimit", Unified({{kLeaf, "max 100000\n"}, {kParent, "max 100000\n"}}), 15, 15},
        QuotaCase{"HalfACpu", Unified({{kLeaf, "50000 100000\n"}}), 15, 1},
        QuotaCase{"OneAndAHalf", Unified({{kLeaf, "150000 100000\n"}}), 15, 1},
        QuotaCase{"Four", Unified({{kLeaf, "400000 100000\n"}}), 15, 4},
        QuotaCase{"AffinityBelowTheQuota", Unified({{kLeaf, "400000 100000\n"}}), 2, 2},
        QuotaCase{"LimitOnAParent",
                  Unified({{kLeaf, "max 100000\n"}, {kParent, "200000 100000\n"}}), 15, 2},
        QuotaCase{"TighterOfTwo",
                  Unified({{kLeaf, "300000 100000\n"}, {kParent, "200000 100000\n"}}), 15, 2},
        QuotaCase{"TighterLeaf",
                  Unified({{kLeaf, "100000 100000\n"}, {kParent, "300000 100000\n"}}), 15, 1},
        QuotaCase{"AtTheMount", Unified({{"/sys/fs/cgroup/cpu.max", "300000 100000\n"}}), 15, 3},
        QuotaCase{"UnreadableCpuMax", Unified({{kLeaf, "garbage"}}), 15, 15},
        QuotaCase{"NoMountinfo",
                  {{"/proc/self/cgroup", "0::/"}, {"/sys/fs/cgroup/cpu.max", "100000 100000"}},
                  15,
                  15},
        QuotaCase{"ContainerRoot",
                  {{"/proc/self/cgroup", "0::/\n"},
                   {"/proc/self/mountinfo", kUnifiedMounts},
                   {"/sys/fs/cgroup/cpu.max", "200000 100000\n"}},
                  15,
                  2},
        QuotaCase{"MountOfASubtree",
                  {{"/proc/self/cgroup", "0::/kubepods/pod1/c1\n"},
                   {"/proc/self/mountinfo",
                    "31 24 0:27 /kubepods/pod1 /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
                   {"/sys/fs/cgroup/c1/cpu.max", "200000 100000\n"},
                   {"/sys/fs/cgroup/kubepods/pod1/c1/cpu.max", "100000 100000\n"}},
                  15,
                  2},
        QuotaCase{"EscapedMountPoint",
                  {{"/proc/self/cgroup", "0::/g\n"},
                   {"/proc/self/mountinfo",
                    "31 24 0:27 / /run/my\\040cgroups rw shared:9 - cgroup2 none rw\n"},
                   {"/run/my cgroups/g/cpu.max", "300000 100000\n"}},
                  15,
                  3},
        QuotaCase{
            "V1NoQuota",
            Legacy({{kV1 + "cpu.cfs_quota_us", "-1\n"}, {kV1 + "cpu.cfs_period_us", "100000\n"}}),
            15, 15},
        QuotaCase{"V1Equal",
                  Legacy({{kV1 + "cpu.cfs_quota_us", "100000\n"},
                          {kV1 + "cpu.cfs_period_us", "100000\n"}}),
                  15, 1},
        QuotaCase{"V1Fractional",
                  Legacy({{kV1 + "cpu.cfs_quota_us", "250000\n"},
                          {kV1 + "cpu.cfs_period_us", "100000\n"}}),
                  15, 2},
        QuotaCase{"V1NoPeriod", Legacy({{kV1 + "cpu.cfs_quota_us", "100000\n"}}), 15, 15},
        QuotaCase{"V1BeforeUnified",
                  Legacy({{kV1 + "cpu.cfs_quota_us", "300000\n"},
                          {kV1 + "cpu.cfs_period_us", "100000\n"},
                          {"/sys/fs/cgroup/unified/docker/abc/cpu.max", "100000 100000\n"}}),
                  15, 3}),
    [](const testing::TestParamInfo<QuotaCase> &info) { return std::string(info.param.name); });

// The cgroup is found once; its quota is read again at every call, as it can change.
TEST(CgroupCpus, ReadsTheQuotaAgainAtEveryCall)
{
    TFiles files = Unified({{kLeaf, "400000 100000\n"}});
    // Captures the map by reference and builds a new Reader for each read, so the edits below are
    // seen. Passing Reader(files) directly would freeze the first contents.
    const TReadFile read = [&files](const std::string &path) { return Reader(files)(path); };
    const std::optional<TQuotaFiles> found = FindQuotaFiles(read);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(LinuxCpus(15, found, read), 4U);
    // This file did not exist when FindQuotaFiles ran, so the result must also cover levels that
    // had no readable quota then. The tighter of 4 and 1 is expected.
    files[kParent] = "100000 100000\n";
    EXPECT_EQ(LinuxCpus(15, found, read), 1U);
    files[kParent] = "max 100000\n";
    // Both levels have to be lifted: with the leaf still at 400000 the count would be 4, not 15.
    files[kLeaf] = "max 100000\n";
    EXPECT_EQ(LinuxCpus(15, found, read), 15U);
}

} // namespace
