/*
 * Answers a file's parsed page information from memory as long as the file's identity stays the
 * same. A lookup takes the identity, tests it against the expected version, tries the stored
 * entry, and reads and parses only when these leave the question open. A stop can end it at the
 * identity, the read or the parse, and then nothing is stored.
 */
#include "run/page_info_cache.h"

#include <optional>
#include <vector>

namespace ardentis {
namespace {

PageInfoCache::Lookup stoppedLookup() {
  PageInfoCache::Lookup stopped{InputState::regular, false, nullptr};
  stopped.stopped = true;
  return stopped;
}

}  // namespace

bool PageInfoCache::unexpected(const std::string& path, const FileIdentity& identity) const {
  // A path without an expected version is never unexpected.
  const auto it = expected_.find(path);
  return it != expected_.end() && it->second != identity;
}

PageInfoCache::Lookup PageInfoCache::lookup(const std::string& path,
                                            const rur_eridu::ReadStop& stop) {
  InputState state = InputState::missing;
  std::optional<FileIdentity> now;
  if (!identityUnlessStopped(path, stop, now, state)) return stoppedLookup();
  if (!now) return {state, false, nullptr};
  if (unexpected(path, *now)) return {InputState::regular, true, nullptr};
  auto it = entries_.find(path);
  if (it != entries_.end() && it->second.identity == *now) {
    return {InputState::regular, false, it->second.info};
  }
  std::vector<std::uint8_t> bytes;
  FileIdentity read;
  // A stop during the read of a large file on a slow share goes at once.
  const std::optional<InputState> result =
      readInputFileUnlessStopped(path, bytes, &read, {stop, read_});
  if (!result) {
    return stoppedLookup();
  }
  if (*result != InputState::regular) return {*result, false, nullptr};
  // Replaced between the look and the read: not the version expected.
  if (unexpected(path, read)) return {InputState::regular, true, nullptr};
  auto info =
      std::make_shared<const rur_eridu::PageInfoResult>(rur_eridu::readPageInfo(bytes, stop));
  if (info->status == rur_eridu::PageInfoStatus::stopped) {
    return stoppedLookup();
  }
  ++parses_;
  // Stored under the identity the read gave, not the one of the earlier look, since the file may
  // have been replaced in between.
  entries_[path] = Entry{read, info};
  return {InputState::regular, false, info};
}

}  // namespace ardentis
