#pragma once

#include <QTimer>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pkg_core/logging.h"
#include "pkg_core_ui/i_application.h"

// Cookies in memory, answered in a later turn of the event loop like the
// preferences store; either operation can be made to fail.
class FakeApplication : public pkg_core_ui::IApplication {
 public:
  void getCookie(const std::string& key, GetDone done) override {
    ++reads;
    QTimer::singleShot(0, [this, key, done] {
      if (failGet) return done({}, std::make_exception_ptr(std::runtime_error("store locked")));
      auto it = cookies.find(key);
      done(it == cookies.end() ? std::string() : it->second, nullptr);
    });
  }
  void setCookie(const std::string& key, const std::string& value, SetDone done) override {
    writes.emplace_back(key, value);
    QTimer::singleShot(0, [this, key, value, done] {
      if (failSet) return done(std::make_exception_ptr(std::runtime_error("disk full")));
      cookies[key] = value;
      done(nullptr);
    });
  }

  std::map<std::string, std::string> cookies;
  std::vector<std::pair<std::string, std::string>> writes;
  int reads = 0;
  bool failGet = false;
  bool failSet = false;
};

// Collects this thread's log records for the life of the object.
struct LogCapture {
  LogCapture() {
    pkg_core::setThreadRecordSink([this](const pkg_core::LogRecord& r) { records.push_back(r); });
  }
  ~LogCapture() { pkg_core::resetThreadRecordSink(); }
  std::vector<std::string> messages(pkg_core::Level level) const {
    std::vector<std::string> out;
    for (const auto& r : records) {
      if (r.level == level) out.push_back(r.message);
    }
    return out;
  }
  std::vector<pkg_core::LogRecord> records;
};
