/*
 * Looks up parsed page information by path, using the file's size and modification time to tell
 * whether the stored result still holds. A failed file query gives null and keeps the old entry.
 */
#include "vantor/page_info_cache.h"

#include <filesystem>
#include <system_error>

namespace ardentis {

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::shared_ptr<const rur_eridu::PageInfoResult> PageInfoCache::get(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return nullptr;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return nullptr;
  const std::int64_t modified = time.time_since_epoch().count();
  auto it = entries_.find(path);
  if (it != entries_.end() && it->second.size == size && it->second.modified == modified) {
    return it->second.info;
  }
  // Size and time were taken before this read, so a file rewritten meanwhile no longer matches its
  // entry and is parsed again.
  auto info = std::make_shared<const rur_eridu::PageInfoResult>(rur_eridu::readPageInfo(path));
  ++parses_;
  entries_[path] = Entry{size, modified, info};
  return info;
}

}  // namespace ardentis
