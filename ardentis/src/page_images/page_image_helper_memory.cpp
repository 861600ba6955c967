#include "page_images/page_image_helper_memory.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace ardentis {

PageImageHelperMemory::Admission PageImageHelperMemory::admit(std::size_t bytes,
                                                              std::size_t held) const {
  if (bytes > filesRoom()) return Admission::here;
  if (held > 0 && held + bytes > filesRoom()) return Admission::wait;
  return Admission::seal;
}

bool PageImageHelperMemory::watchDue(Clock::time_point now) {
  if (now < nextWatch_) return false;
  nextWatch_ = now + kWatchEvery;
  return true;
}

std::optional<std::size_t> PageImageHelperMemory::toEnd(const std::vector<std::size_t>& own) const {
  std::size_t total = 0;
  std::optional<std::size_t> largest;
  std::size_t largestBytes = 0;
  for (std::size_t i = 0; i < own.size(); ++i) {
    total += own[i];
    if (own[i] >= largestBytes) {
      largest = i;
      largestBytes = own[i];
    }
  }
  if (total > ownRoom()) return largest;
  return std::nullopt;
}

PageImageProblem PageImageHelperMemory::overrun() const {
  return {PageImageProblemKind::helperMemory, {static_cast<std::int64_t>(ownRoom() >> 20)}};
}

std::size_t ownResidentBytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stoull(line.substr(8)) * 1024;
  }
  return 0;
}

}  // namespace ardentis
