/*
 * Serves the log entries held in messages_ as filtered copies, as a tail of the list or as a text
 * file. The addItem and clear actions lead to doAdd and doClear, and the store's transformer is a
 * debouncer wrapped in a throttler. Readers get copies, so a list already handed out does not
 * follow later changes.
 */
#include "pkg_core_ui/rv_log_viewer_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "pkg_core_ui/rv_flux_store_trigger_extension.h"
#include "pkg_rate_limit/rv_debouncer.h"
#include "pkg_rate_limit/rv_throttler.h"

namespace pkg_core_ui {
namespace {

std::vector<RVLogInfo> withSeverity(const std::vector<RVLogInfo>& all, pkg_core::ErrorSeverity s) {
  std::vector<RVLogInfo> out;
  for (const auto& e : all) {
    if (e.severity() == s) out.push_back(e);
  }
  return out;
}

}  // namespace

RVLogViewerStore::RVLogViewerStore(pkg_rate_limit::Timers* timers) {
  using namespace std::chrono_literals;
  withTransformer(std::make_shared<pkg_rate_limit::RVThrottler<pkg_flux::RVStore*>>(
      std::make_shared<pkg_rate_limit::RVDebouncer<pkg_flux::RVStore*>>(100ms, 100ms, true, true,
                                                                        timers)));
  RVFluxStoreTriggerExtension::triggerOnActionV2(*this, actions_.addItem,
                                                 [this](const RVLogInfo& e) { doAdd(e); });
  RVFluxStoreTriggerExtension::triggerOnActionV2(*this, actions_.clear, [this] { doClear(); });
}

bool RVLogViewerStore::hasWarnings() const {
  return std::any_of(messages_.begin(), messages_.end(), [](const RVLogInfo& e) {
    return e.severity() == pkg_core::ErrorSeverity::warning;
  });
}

bool RVLogViewerStore::hasErrors() const {
  return std::any_of(messages_.begin(), messages_.end(), [](const RVLogInfo& e) {
    return e.severity() == pkg_core::ErrorSeverity::error;
  });
}

std::vector<RVLogInfo> RVLogViewerStore::warnings() const {
  return withSeverity(messages_, pkg_core::ErrorSeverity::warning);
}

std::vector<RVLogInfo> RVLogViewerStore::errors() const {
  return withSeverity(messages_, pkg_core::ErrorSeverity::error);
}

// Returns the last max entries in stored order. A fraction is dropped: with 5 entries, 2.7 gives
// the last 2, 0.5 gives none, and 5 or infinity gives all.
std::vector<RVLogInfo> RVLogViewerStore::fetchAll(double max) const {
  if (std::isnan(max) || max < 0) {
    throw std::out_of_range("RangeError: max must not be negative");
  }
  // Must precede the cast: converting a double too large for size_t is undefined, and a larger n
  // would start before the first entry.
  if (std::isinf(max) || max >= static_cast<double>(messages_.size())) return messages_;
  const auto n = static_cast<std::size_t>(max);
  return std::vector<RVLogInfo>(messages_.end() - static_cast<std::ptrdiff_t>(n), messages_.end());
}

void RVLogViewerStore::writeToFile(const std::string& path) const {
  std::string text;
  for (const auto& e : messages_) {
    text += e.toString();
    text += '\n';
  }
  // The text is complete before this call empties an existing file. A later write error leaves the
  // file incomplete.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Cannot open " + path);
  std::size_t written = 0;
  while (written < text.size()) {
    // write() may accept only part of the text, so each round continues after the bytes already
    // taken.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first because close() may overwrite errno.
      const int err = errno;
      ::close(fd);
      throw std::system_error(err, std::generic_category(), "Cannot write " + path);
    }
    written += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only on close.
  if (::close(fd) != 0) {
    throw std::system_error(errno, std::generic_category(), "Cannot write " + path);
  }
}

}  // namespace pkg_core_ui
