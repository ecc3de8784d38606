/*
 * Works out how many whole CPUs the process's cgroup quotas allow, from texts that come through
 * the reader passed in. FindQuotaFiles matches the process's cgroup to the mount of its hierarchy
 * and lists the folders from that cgroup up to the mount point. QuotaCpus then reads the quota in
 * each listed folder and keeps the smallest count, which BoundedCpus sets against the affinity.
 * Nothing is remembered between calls, so a caller can keep the folder list and repeat just the
 * quota reading. The parsing helpers pass views into the caller's text, which has to outlive them.
 */
#include "cgroup_cpus.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <vector>

namespace tallimo {

namespace {

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// Runs of spaces count as one separator, but a tab or newline stays inside its word, so
// ParseCpuMax trims the line's end first.
std::vector<std::string_view> Words(std::string_view line)
{
    const std::vector<std::string_view> parts = Split(line, ' ');
    std::vector<std::string_view> words;
    std::copy_if(parts.begin(), parts.end(), std::back_inserter(words),
                 [](std::string_view part) { return !part.empty(); });
    return words;
}

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::int64_t> ParseInteger(std::string_view text)
{
    text = Trim(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check rejects "100x";
    // "max" and numbers beyond 64 bits fail through the error.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<TCpuQuota> Quota(std::optional<std::int64_t> quota,
                               std::optional<std::int64_t> period)
{
    // Both values must be above zero: v1 writes -1 for no limit, and QuotaCpus divides by the
    // period.
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return std::nullopt;
    return TCpuQuota{*quota, *period};
}

// mountinfo writes a space, tab, newline or backslash in a path as \ and three
// octal digits.
std::string Unescape(std::string_view path)
{
    const auto octal = [&](std::size_t k) { return path[k] >= '0' && path[k] <= '7'; };
    std::string plain;
    for (std::size_t k = 0; k < path.size(); ++k) {
        // The length test comes first, so that the three digits after the backslash exist before
        // they are read. For \040 the sum is 0 * 64 + 4 * 8 + 0 = 32, a space.
        if (path[k] == '\\' && path.size() - k > 3 && octal(k + 1) && octal(k + 2) &&
            octal(k + 3)) {
            plain += static_cast<char>((path[k + 1] - '0') * 64 + (path[k + 2] - '0') * 8 +
                                       (path[k + 3] - '0'));
            k += 3;
        } else {
            plain += path[k];
        }
    }
    return plain;
}

// Where a hierarchy is mounted, and which of its cgroups the mount shows as its top.
struct TMount {
    // A path within the hierarchy, "/" when the mount shows all of it.
    std::string root;
    std::string point;
};

struct TMounts {
    std::optional<TMount> unified; // cgroup v2
    std::optional<TMount> cpu;     // cgroup v1's cpu controller
};

// Compares whole names, so "cpu" is found in "cpu,cpuacct" but not in "cpuset".
bool HasWord(std::string_view list, std::string_view word)
{
    const std::vector<std::string_view> words = Split(list, ',');
    return std::find(words.begin(), words.end(), word) != words.end();
}

// /proc/self/mountinfo: "ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [TAGS...] - TYPE
// SOURCE SUPER-OPTIONS".
TMounts FindMounts(std::string_view mountinfo)
{
    TMounts mounts;
    for (const std::string_view line : Split(mountinfo, '\n')) {
        const std::vector<std::string_view> words = Words(line);
        // The number of tags varies, so the type and super-options are counted from the dash. The
        // size checks below cover words[4] and dash[3].
        const auto dash = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || dash == words.end() || words.end() - dash < 4)
            continue;
        const std::string_view type = dash[1];
        const TMount mount{Unescape(words[3]), Unescape(words[4])};
        // The first mount of each kind is kept; later ones are ignored.
        if (type == "cgroup2" && !mounts.unified)
            mounts.unified = mount;
        else if (type == "cgroup" && !mounts.cpu && HasWord(dash[3], "cpu"))
            mounts.cpu = mount;
    }
    return mounts;
}

struct TGroups {
    std::optional<std::string> unified;
    std::optional<std::string> cpu;
};

// /proc/self/cgroup: "ID:CONTROLLERS:PATH", "0::PATH" for the v2 hierarchy.
TGroups FindGroups(std::string_view text)
{
    TGroups groups;
    for (const std::string_view line : Split(text, '\n')) {
        // Only the first two colons separate, so a path may hold colons itself. Lines with fewer,
        // such as the empty one after the last newline, are skipped.
        const std::size_t first = line.find(':');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string path(Trim(line.substr(second + 1)));
        if (line.substr(0, first) == "0" && controllers.empty())
            groups.unified = path;
        else if (HasWord(controllers, "cpu"))
            groups.cpu = path;
    }
    return groups;
}

// The mount shows the hierarchy from its root down; a cgroup outside it (a
// container that sees its host's path) is taken to be the mount's top.
std::string GroupFolder(const TMount &mount, std::string_view group)
{
    if (mount.root != "/") {
        // The character after the root must be a slash or the end, or root "/a/b" would also claim
        // "/a/bc". With that root, "/a/b/c" becomes "/c".
        const bool inside = group.starts_with(mount.root) &&
                            (group.size() == mount.root.size() || group[mount.root.size()] == '/');
        group = inside ? group.substr(mount.root.size()) : std::string_view{};
    }
    std::string folder = mount.point;
    if (!group.empty() && group != "/") {
        if (!folder.ends_with('/') && !group.starts_with('/'))
            folder += '/';
        folder += group;
    }
    return folder;
}

// The folder and its parents up to the mount: a parent's quota binds all of its
// children together.
std::vector<std::string> UpToMount(std::string folder, const std::string &top)
{
    std::vector<std::string> folders;
    for (;;) {
        folders.push_back(folder);
        if (folder.size() <= top.size())
            return folders;
        const std::size_t slash = folder.rfind('/');
        // Cutting at a slash inside the mount's own path would climb above it. With "/" as the
        // mount, "/a" has its slash at 0, below the size 1, and goes straight to "/".
        if (slash == std::string::npos || slash < top.size())
            folder = top;
        else
            folder.erase(slash);
    }
}

std::optional<TCpuQuota> QuotaIn(const TQuotaFiles &files, const std::string &folder,
                                 const TReadFile &read)
{
    if (files.legacy) {
        const auto quota = read(folder + "/cpu.cfs_quota_us");
        const auto period = read(folder + "/cpu.cfs_period_us");
        if (!quota || !period)
            return std::nullopt;
        return ParseCfsQuota(*quota, *period);
    }
    const auto max = read(folder + "/cpu.max");
    // An unreadable file counts as no quota at this level, so the levels above still get their
    // say.
    return max ? ParseCpuMax(*max) : std::nullopt;
}

} // namespace

std::optional<TCpuQuota> ParseCpuMax(std::string_view text)
{
    const std::vector<std::string_view> words = Words(Trim(text));
    if (words.size() != 2 || words[0] == "max")
        return std::nullopt;
    return Quota(ParseInteger(words[0]), ParseInteger(words[1]));
}

std::optional<TCpuQuota> ParseCfsQuota(std::string_view quota, std::string_view period)
{
    return Quota(ParseInteger(quota), ParseInteger(period));
}

unsigned QuotaCpus(const TCpuQuota &quota)
{
    // 250000 in 100000 gives 2; 50000 in 100000 gives 0, which the clamp raises to 1. Its upper
    // bound keeps the cast from wrapping.
    const std::int64_t whole = quota.quota / quota.period;
    return static_cast<unsigned>(
        std::clamp<std::int64_t>(whole, 1, std::int64_t{std::numeric_limits<unsigned>::max()}));
}

std::optional<TQuotaFiles> FindQuotaFiles(const TReadFile &read)
{
    const std::optional<std::string> groupText = read("/proc/self/cgroup");
    const std::optional<std::string> mountText = read("/proc/self/mountinfo");
    if (!groupText || !mountText)
        return std::nullopt;
    const TGroups groups = FindGroups(*groupText);
    const TMounts mounts = FindMounts(*mountText);
    // On a hybrid system the cpu controller is v1's, whatever else v2 holds.
    if (groups.cpu && mounts.cpu)
        return TQuotaFiles{true,
                           UpToMount(GroupFolder(*mounts.cpu, *groups.cpu), mounts.cpu->point)};
    if (groups.unified && mounts.unified)
        return TQuotaFiles{
            false, UpToMount(GroupFolder(*mounts.unified, *groups.unified), mounts.unified->point)};
    return std::nullopt;
}

std::optional<unsigned> QuotaCpus(const TQuotaFiles &files, const TReadFile &read)
{
    std::optional<unsigned> least;
    // Every level is read because a parent may be tighter: 4 CPUs in the cgroup and 2 in its
    // parent give 2. The largest unsigned stands in until a first quota is found.
    for (const std::string &folder : files.folders)
        if (const std::optional<TCpuQuota> quota = QuotaIn(files, folder, read))
            least =
                std::min(least.value_or(std::numeric_limits<unsigned>::max()), QuotaCpus(*quota));
    return least;
}

unsigned BoundedCpus(unsigned affinityCpus, std::optional<unsigned> quotaCpus)
{
    const unsigned affinity = std::max(affinityCpus, 1U);
    return quotaCpus ? std::min(affinity, *quotaCpus) : affinity;
}

} // namespace tallimo
