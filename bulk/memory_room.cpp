#include "bulk/memory_room.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::optional<double> numberIn(const std::string& path) {
    std::ifstream file(path);
    double value = 0;
    if (!(file >> value))
        return std::nullopt; // absent, or "max"
    return value;
}

// The value of a "name value" line of a file such as /proc/meminfo or memory.stat.
std::optional<double> fieldOf(const std::string& path, const std::string& name) {
    std::ifstream file(path);
    std::string key;
    double value = 0;
    while (file >> key >> value) {
        if (key == name)
            return value;
        file.ignore(1 << 20, '\n');
    }
    return std::nullopt;
}

struct CgroupMount {
    std::string root; // the cgroup the mount shows at its mount point
    std::string point;
    bool v2 = false;
};

// The mounts of cgroup hierarchies that hold the memory controller.
std::vector<CgroupMount> memoryMounts() {
    std::vector<CgroupMount> mounts;
    std::ifstream file("/proc/self/mountinfo");
    std::string line;
    while (std::getline(file, line)) {
        // id parent major:minor root point options [optional...] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, device, root, point, options, field;
        fields >> id >> parent >> device >> root >> point >> options;
        while (fields >> field && field != "-") {
        }
        std::string type, source, super;
        fields >> type >> source >> super;
        const bool v1 =
            type == "cgroup" && ("," + super + ",").find(",memory,") != std::string::npos;
        if (v1 || type == "cgroup2")
            mounts.push_back({root, point, type == "cgroup2"});
    }
    return mounts;
}

// What the memory cgroups of this process, its own and those above it, leave it: each one's
// limit less what its members use, less what is not page cache (which the limit makes them give
// back first).
std::optional<double> cgroupRoom() {
    std::optional<double> room;
    std::ifstream file("/proc/self/cgroup");
    std::string line;
    std::vector<std::pair<bool, std::string>> paths; // v2?, the process's cgroup
    while (std::getline(file, line)) {
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty())
            paths.emplace_back(true, path);
        else if (("," + controllers + ",").find(",memory,") != std::string::npos)
            paths.emplace_back(false, path);
    }
    for (const CgroupMount& mount : memoryMounts()) {
        for (const auto& [v2, path] : paths) {
            if (v2 != mount.v2 || path.compare(0, mount.root.size(), mount.root) != 0)
                continue;
            std::string below = path.substr(mount.root == "/" ? 0 : mount.root.size());
            for (;;) {
                const std::string folder = mount.point + below;
                const auto limit =
                    numberIn(folder + (v2 ? "/memory.max" : "/memory.limit_in_bytes"));
                const auto used =
                    numberIn(folder + (v2 ? "/memory.current" : "/memory.usage_in_bytes"));
                if (limit && used) {
                    const double cache =
                        fieldOf(folder + "/memory.stat", v2 ? "file" : "total_cache").value_or(0);
                    const double left = *limit - (*used - std::min(cache, *used));
                    if (!room || left < *room)
                        room = left < 0 ? 0 : left;
                }
                if (below.empty() || below == "/")
                    break;
                below.erase(below.rfind('/'));
            }
        }
    }
    return room;
}

// What the address-space limit leaves beside what the process has mapped already.
std::optional<double> addressSpaceRoom() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    const auto pages = numberIn("/proc/self/statm");
    const double mapped = pages ? *pages * double(sysconf(_SC_PAGESIZE)) : 0;
    const double left = double(limit.rlim_cur) - mapped;
    return left < 0 ? 0 : left;
}

} // namespace

std::string gibibytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", bytes / (1024.0 * 1024.0 * 1024.0));
    return text;
}

std::optional<MemoryRoom> memoryRoom() {
    std::optional<MemoryRoom> tightest;
    const auto consider = [&](std::optional<double> bytes, const std::string& before,
                              const std::string& after) {
        if (bytes && (!tightest || *bytes < tightest->bytes))
            tightest = MemoryRoom{*bytes, before + gibibytes(*bytes) + after};
    };
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    consider(pages > 0 && pageSize > 0 ? std::optional(double(pages) * double(pageSize))
                                       : std::nullopt,
             "this machine's ", " of memory");
    const auto available = fieldOf("/proc/meminfo", "MemAvailable:");
    consider(available ? std::optional(*available * 1024) : std::nullopt, "the ",
             " of memory available now");
    consider(cgroupRoom(), "the ", " its memory cgroup leaves it");
    consider(addressSpaceRoom(), "the ", " of address space its limit (ulimit -v) leaves it");
    return tightest;
}
