#include "run/page_info_cache.h"

#include <sys/stat.h>

#include <vector>

namespace ardentis {

PageInfoCache::Lookup PageInfoCache::lookup(const std::string& path) {
  const InputState state = inputStateOf(path);
  if (state != InputState::regular) return {state, nullptr};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {InputState::missing, nullptr};
  const std::int64_t modified =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  auto it = entries_.find(path);
  if (it != entries_.end() && it->second.size == size && it->second.modified == modified) {
    return {InputState::regular, it->second.info};
  }
  std::vector<std::uint8_t> bytes;
  const InputState read = readInputFile(path, bytes);
  if (read != InputState::regular) return {read, nullptr};
  auto info = std::make_shared<const rur_eridu::PageInfoResult>(rur_eridu::readPageInfo(bytes));
  ++parses_;
  entries_[path] = Entry{size, modified, info};
  return {InputState::regular, info};
}

}  // namespace ardentis
