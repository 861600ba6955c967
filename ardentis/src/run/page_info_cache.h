#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "run/input_file.h"
#include "rur_eridu/page_info.h"

namespace ardentis {

// Page information of the run's input files, each file parsed once and read
// again only when its size or modification time changed. Only regular files
// are ever opened.
class PageInfoCache {
 public:
  struct Lookup {
    InputState state = InputState::missing;
    // Set when state is regular.
    std::shared_ptr<const rur_eridu::PageInfoResult> info;
  };

  Lookup lookup(const std::string& path);
  // Null when the file is not a regular file (any more).
  std::shared_ptr<const rur_eridu::PageInfoResult> get(const std::string& path) {
    return lookup(path).info;
  }

  int parseCount() const { return parses_; }

 private:
  struct Entry {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    std::shared_ptr<const rur_eridu::PageInfoResult> info;
  };
  std::map<std::string, Entry> entries_;
  int parses_ = 0;
};

}  // namespace ardentis
