#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "run/input_file.h"
#include "rur_eridu/page_info.h"

namespace ardentis {

// Page information of the run's input files, each file parsed once and read
// again only when it changed (another identity). Only regular files are ever
// opened. A file whose page images were made from a known version is read
// only as that version: any other is answered as `changed`, never parsed.
class PageInfoCache {
 public:
  struct Lookup {
    InputState state = InputState::missing;
    // Regular, but not the version its page images were made from.
    bool changed = false;
    // Set when state is regular and the file has not changed.
    std::shared_ptr<const rur_eridu::PageInfoResult> info;
    // The stop came while the file was read: nothing is known of it.
    bool stopped = false;
  };

  // The versions the files' page images were made from.
  void expect(std::map<std::string, FileIdentity> versions) { expected_ = std::move(versions); }

  // A read that `stop` ends is not kept: the next look reads the file again.
  Lookup lookup(const std::string& path, const rur_eridu::ReadStop& stop = {});
  // Null when the file is not a regular file (any more) or has changed.
  std::shared_ptr<const rur_eridu::PageInfoResult> get(const std::string& path) {
    return lookup(path).info;
  }

  int parseCount() const { return parses_; }
  // How the files are read, a step at a time; tests hand in a slow one.
  void setRead(ReadStep read) { read_ = std::move(read); }

 private:
  struct Entry {
    FileIdentity identity;
    std::shared_ptr<const rur_eridu::PageInfoResult> info;
  };
  bool unexpected(const std::string& path, const FileIdentity& identity) const;

  std::map<std::string, Entry> entries_;
  std::map<std::string, FileIdentity> expected_;
  int parses_ = 0;
  ReadStep read_;
};

}  // namespace ardentis
