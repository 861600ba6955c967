// Diagnostic logging: named loggers, one root level, records handed to a sink.
//
//   pkg_core::Logger log("RVPaths");
//   log.config("tmp: /tmp");            // dropped unless the root level allows CONFIG
//   if (log.isLoggable(pkg_core::Level::INFO)) log.info(expensiveText());
//
// Every logger shares the root level (WARNING by default, so only WARNING, SEVERE
// and SHOUT records are formed). Records that pass go to the record sink of the
// calling thread when one is set with setThreadRecordSink, else to the
// process-wide sink (setRecordSink). No sink means the record is dropped.
// Sinks may be called from any thread at the same time; makeStreamSink gives one
// that serialises its writes. The run's background worker can thus keep its own
// sink while the UI thread uses another.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace pkg_core {

class Level {
 public:
  constexpr Level(const char* name, int value) : name_(name), value_(value) {}
  constexpr const char* name() const { return name_; }
  constexpr int value() const { return value_; }

  friend constexpr bool operator==(Level a, Level b) { return a.value_ == b.value_; }
  friend constexpr auto operator<=>(Level a, Level b) { return a.value_ <=> b.value_; }

  static const Level ALL;
  static const Level FINEST;
  static const Level FINER;
  static const Level FINE;
  static const Level CONFIG;
  static const Level INFO;
  static const Level WARNING;
  static const Level SEVERE;
  static const Level SHOUT;
  static const Level OFF;

 private:
  const char* name_;
  int value_;
};

inline constexpr Level Level::ALL{"ALL", 0};
inline constexpr Level Level::FINEST{"FINEST", 300};
inline constexpr Level Level::FINER{"FINER", 400};
inline constexpr Level Level::FINE{"FINE", 500};
inline constexpr Level Level::CONFIG{"CONFIG", 700};
inline constexpr Level Level::INFO{"INFO", 800};
inline constexpr Level Level::WARNING{"WARNING", 900};
inline constexpr Level Level::SEVERE{"SEVERE", 1000};
inline constexpr Level Level::SHOUT{"SHOUT", 1200};
inline constexpr Level Level::OFF{"OFF", 2000};

struct LogRecord {
  Level level = Level::INFO;
  std::string message;
  std::string loggerName;
  std::chrono::system_clock::time_point time;
  std::string error;       // text of an attached error, may be empty
  std::string stackTrace;  // may be empty
};

using RecordSink = std::function<void(const LogRecord&)>;

// The root level applies to every logger of the process.
void setRootLevel(Level level);
Level rootLevel();

// Process-wide sink; an empty function drops records.
void setRecordSink(RecordSink sink);
// Sink for the calling thread only, taking precedence over the process-wide one;
// an empty function drops this thread's records.
void setThreadRecordSink(RecordSink sink);
// Back to the process-wide sink for the calling thread.
void resetThreadRecordSink();

// "LEVEL: time: name:message" (no blank after the last colon).
std::string formatLogRecord(const LogRecord& record);
// Local date and time as "2026-12-15 09:05:03.042", with three more digits of
// microseconds when they are not zero ("2026-12-15 09:05:03.042117").
std::string formatLogTime(std::chrono::system_clock::time_point time);

// A sink that writes formatLogRecord lines to `out`, one write at a time.
RecordSink makeStreamSink(std::FILE* out);

class Logger {
 public:
  explicit Logger(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  bool isLoggable(Level level) const;

  void log(Level level, std::string_view message, std::string_view error = {},
           std::string_view stackTrace = {}) const;
  void finest(std::string_view m) const { log(Level::FINEST, m); }
  void finer(std::string_view m) const { log(Level::FINER, m); }
  void fine(std::string_view m) const { log(Level::FINE, m); }
  void config(std::string_view m) const { log(Level::CONFIG, m); }
  void info(std::string_view m) const { log(Level::INFO, m); }
  void warning(std::string_view m) const { log(Level::WARNING, m); }
  void severe(std::string_view m, std::string_view error = {},
              std::string_view stackTrace = {}) const {
    log(Level::SEVERE, m, error, stackTrace);
  }
  void shout(std::string_view m) const { log(Level::SHOUT, m); }

 private:
  std::string name_;
};

}  // namespace pkg_core
