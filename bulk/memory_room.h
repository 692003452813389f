#pragma once

#include <optional>
#include <string>

// The most memory this process may still take, by the tightest of what bounds it: the machine's
// memory, the memory available now (MemAvailable: free memory and the caches that can be given
// back), what its memory cgroup's limit leaves (v2 memory.max, v1 memory.limit_in_bytes, of its
// own cgroup and those above it) and what its address-space limit (ulimit -v) leaves.
struct MemoryRoom {
    double bytes = 0;
    // What bounds it, to follow "more than": "this machine's 23.5 GiB of memory".
    std::string what;
};

// nullopt when none of them can be read.
std::optional<MemoryRoom> memoryRoom();

// "1.9 GiB"
std::string gibibytes(double bytes);
