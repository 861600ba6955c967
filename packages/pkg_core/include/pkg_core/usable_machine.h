#pragma once

// What this process may use of the machine: the CPUs it may run on and the
// memory it may take. Installed CPUs and memory say little inside a
// container or under taskset, so the program sizes its helpers and threads by
// these: one count for the whole program.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pkg_core {

// The CPUs this process may run on: its affinity mask, cut to its cgroup's
// CPU quota (rounded up); at least 1.
int usableCpus();

// The CPU quota of the cgroup named in `procCgroup` (the text of
// /proc/self/cgroup) under the cgroup file system at `root`, in CPUs
// rounded up, over the cgroup and its parents (cgroup v2 cpu.max, v1
// cpu.cfs_quota_us); 0 when there is none.
int cgroupCpuQuota(const std::string& procCgroup, const std::string& root);

// The memory this process may use: the machine's, cut to its cgroup's limit.
std::uint64_t usableMemory();

// The memory limit of the cgroup as above (v2 memory.max, v1
// memory.limit_in_bytes); 0 when there is none.
std::uint64_t cgroupMemoryLimit(const std::string& procCgroup, const std::string& root);

}  // namespace pkg_core
