#pragma once

// Page list and page boxes of one PDF file, as the imposition run needs them.
// Plain values; no reader types leak out, so callers need not keep the
// object table alive.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rur_eridu/page_box.h"
#include "rur_eridu/reader_diagnostics.h"

namespace rur_eridu {

enum class PageInfoStatus {
  ok,
  unreadable,  // the file could not be read or parsed
  encrypted,   // the file needs a password (or a security handler the reader lacks)
  noPages,     // parsed, but the page tree yields no page
  stopped,     // the caller's stop ended the read: nothing is known of the file
};

struct PageInfoResult {
  PageInfoStatus status = PageInfoStatus::unreadable;
  // For the run log when status is not ok; names the file's problem, not the path.
  std::string message;
  std::vector<PageInfo> pages;  // document order; empty unless ok
  // Things the reader carried on from (malformed box, odd rotation, ...).
  std::vector<std::string> warnings;
  // Encrypted with the empty user password (it only restricts what a viewer
  // allows) and read like any other file.
  bool permissionsOnly = false;
  // With status encrypted: whether a password would open the file.
  EncryptionReason encryption = EncryptionReason::none;

  bool ok() const { return status == PageInfoStatus::ok; }
};

// Asked between objects and between pages while a file is read; true
// abandons the read (status stopped).
using ReadStop = std::function<bool()>;

// Reads the whole file and its page tree; never throws.
PageInfoResult readPageInfo(const std::string& path, const ReadStop& stop = {});
// The same over bytes already in memory.
PageInfoResult readPageInfo(std::span<const std::uint8_t> bytes, const ReadStop& stop = {});

// The status as a word for logs and tools: "ok", "unreadable", "encrypted",
// "noPages", "stopped".
const char* toString(PageInfoStatus status);

}  // namespace rur_eridu
