#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "rur_eridu/page_info.h"

namespace ardentis {

// Page information of the run's input files, each file parsed once and read
// again only when its size or modification time changed.
class PageInfoCache {
 public:
  // Null when the file does not exist (any more).
  std::shared_ptr<const rur_eridu::PageInfoResult> get(const std::string& path);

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

bool fileExists(const std::string& path);

}  // namespace ardentis
