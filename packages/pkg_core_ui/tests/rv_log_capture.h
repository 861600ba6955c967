/*
 * Gathers this thread's log records in a vector while the object lives, so tests can pick them out
 * by exact logger name and level.
 */
#pragma once

#include <string>
#include <vector>

#include "pkg_core/logging.h"

// Collects this thread's log records for the life of the object.
class RVLogCapture {
 public:
  RVLogCapture() {
    // The sink captures this, so the object must stay where it was built until its destructor
    // resets the sink.
    pkg_core::setThreadRecordSink([this](const pkg_core::LogRecord& r) { records.push_back(r); });
  }
  ~RVLogCapture() { pkg_core::resetThreadRecordSink(); }

  std::vector<std::string> messages(const std::string& logger, pkg_core::Level level) const {
    std::vector<std::string> found;
    for (const auto& r : records) {
      if (r.loggerName == logger && r.level == level) found.push_back(r.message);
    }
    return found;
  }

  std::vector<pkg_core::LogRecord> records;
};
