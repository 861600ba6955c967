/*
 * Works out how many CPUs and how much memory this process may use: the machine's own figures,
 * lowered to the tightest cgroup limit. The two usable functions pass the text of
 * /proc/self/cgroup and the mount root to the cgroup functions. Those find the v2 path and then
 * the v1 path, walk from each folder up to the root and keep the smallest limit read. A result of
 * 0 from them means that no limit was found.
 */
#include "pkg_core/usable_machine.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace pkg_core {
namespace {

// A file that cannot be opened gives "", which the callers take as no limit.
std::string textOf(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The cgroup path of one controller (v1, "4:memory:/a/b") or of the unified
// hierarchy (v2, "0::/a/b"); "" when the text names none.
std::string cgroupPath(const std::string& procCgroup, const std::string& controller) {
  std::istringstream lines(procCgroup);
  std::string line;
  while (std::getline(lines, line)) {
    const auto first = line.find(':');
    const auto second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    std::stringstream names(line.substr(first + 1, second - first - 1));
    std::string name;
    // The v2 line "0::/a/b" has nothing between its colons, so an empty controller matches that
    // line alone.
    bool match = controller.empty() && second == first + 1;
    // One v1 line may name several controllers: "4:cpu,cpuacct:/a" matches "cpu".
    while (!controller.empty() && std::getline(names, name, ','))
      match = match || name == controller;
    if (match) return line.substr(second + 1);
  }
  return "";
}

// Each folder from the cgroup's own up to the root of its hierarchy: a
// parent's limit holds for its children too. A path the mount does not show
// (a container sees its own cgroup as the root) adds nothing.
std::vector<std::filesystem::path> folders(const std::filesystem::path& mount,
                                           const std::string& path) {
  std::vector<std::filesystem::path> found;
  // Joining an absolute path would discard the mount, so the leading slash goes: "/a/b" gives
  // mount/a/b, mount/a and mount.
  std::filesystem::path p = std::filesystem::path(path).relative_path();
  for (;;) {
    found.push_back(mount / p);
    if (p.empty()) break;
    p = p.parent_path();
  }
  return found;
}

// Reads a whole number; false for "max", "-1" or anything else.
bool positive(const std::string& text, std::int64_t& value) {
  std::istringstream in(text);
  // Text after the number, such as the newline, stays unread; a number too large for the type
  // fails.
  return (in >> value) && value > 0;
}

// Rounds up, so part of a CPU counts as one: 150000 over 100000 gives 2, 50000 over 100000 gives
// 1. 0 means no quota.
int quotaCpus(std::int64_t quota, std::int64_t period) {
  if (quota <= 0 || period <= 0) return 0;
  return static_cast<int>(std::max<std::int64_t>(1, (quota + period - 1) / period));
}

}  // namespace

int cgroupCpuQuota(const std::string& procCgroup, const std::string& root) {
  int cpus = 0;
  auto take = [&](int quota) {
    // 0 stands for "none yet" and must not take part in the minimum.
    if (quota > 0) cpus = cpus == 0 ? quota : std::min(cpus, quota);
  };
  const std::string unified = cgroupPath(procCgroup, "");
  if (!unified.empty()) {
    for (const auto& folder : folders(root, unified)) {
      std::istringstream max(textOf((folder / "cpu.max").string()));
      std::string quota;
      std::int64_t q = 0, period = 0;
      // cpu.max holds the quota and the period; "max 100000" fails in positive and adds nothing.
      if (max >> quota >> period && positive(quota, q)) take(quotaCpus(q, period));
    }
  }
  const std::string cpu = cgroupPath(procCgroup, "cpu");
  if (!cpu.empty()) {
    // The v1 folder name depends on how the controllers are mounted together; names that do not
    // exist read as "" and add nothing.
    for (const std::string mount : {"cpu", "cpu,cpuacct", "cpuacct,cpu"}) {
      for (const auto& folder : folders(std::filesystem::path(root) / mount, cpu)) {
        std::int64_t quota = 0, period = 0;
        if (positive(textOf((folder / "cpu.cfs_quota_us").string()), quota) &&
            positive(textOf((folder / "cpu.cfs_period_us").string()), period)) {
          take(quotaCpus(quota, period));
        }
      }
    }
  }
  return cpus;
}

int usableCpus() {
  int cpus = static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts the CPUs this process may run on; if the call fails, the online count
  // stands.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
  const int quota = cgroupCpuQuota(textOf("/proc/self/cgroup"), "/sys/fs/cgroup");
  if (quota > 0) cpus = std::min(cpus, quota);
  return std::max(1, cpus);
}

std::uint64_t cgroupMemoryLimit(const std::string& procCgroup, const std::string& root) {
  std::uint64_t limit = 0;
  auto take = [&](std::int64_t value) {
    // v1 writes "no limit" as a number near the largest one.
    if (value <= 0 || value >= (std::int64_t{1} << 60)) return;
    const auto bytes = static_cast<std::uint64_t>(value);
    limit = limit == 0 ? bytes : std::min(limit, bytes);
  };
  std::int64_t value = 0;
  const std::string unified = cgroupPath(procCgroup, "");
  if (!unified.empty()) {
    for (const auto& folder : folders(root, unified)) {
      if (positive(textOf((folder / "memory.max").string()), value)) take(value);
    }
  }
  const std::string memory = cgroupPath(procCgroup, "memory");
  if (!memory.empty()) {
    for (const auto& folder : folders(std::filesystem::path(root) / "memory", memory)) {
      if (positive(textOf((folder / "memory.limit_in_bytes").string()), value)) take(value);
    }
  }
  return limit;
}

std::uint64_t usableMemory() {
  // sysconf returns -1 on failure; raising it to 0 before the cast keeps it from becoming a huge
  // page count.
  const auto pages = static_cast<std::uint64_t>(std::max(0L, ::sysconf(_SC_PHYS_PAGES)));
  std::uint64_t memory = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t limit = cgroupMemoryLimit(textOf("/proc/self/cgroup"), "/sys/fs/cgroup");
  if (limit > 0) memory = std::min(memory, limit);
  return memory;
}

}  // namespace pkg_core
