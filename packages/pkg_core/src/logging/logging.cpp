/*
 * Filters log records by one process-wide level and hands them to a sink, and passes debug lines
 * to a hook. A sink or hook set for a thread replaces the shared one there, and an empty one
 * silences that thread until it is reset. Shared ones are copied out under a mutex and called
 * after it is released, so one replaced meanwhile lives until the running call ends. With no sink
 * records are dropped; with no hook debug lines go to standard output.
 */
#include "pkg_core/logging.h"

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>

#include "pkg_core/debug_print.h"

namespace pkg_core {
namespace {

std::atomic<int> gRootLevel{Level::WARNING.value()};

std::mutex gSinkMutex;
std::shared_ptr<const RecordSink> gSink;  // guarded by gSinkMutex

thread_local std::optional<RecordSink> tThreadSink;

std::mutex gHookMutex;
std::shared_ptr<const DebugPrintHook> gHook;  // null: the default, standard output
// Tells a hook set to empty, which silences output, from none set at all: gHook is null in both
// cases.
bool gHookSet = false;

thread_local std::optional<DebugPrintHook> tThreadHook;

void printToStdout(std::string_view line) {
  static std::mutex m;
  std::lock_guard lock(m);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

// Relaxed order is enough, as the level is a lone number that guards no other data.
void setRootLevel(Level level) { gRootLevel.store(level.value(), std::memory_order_relaxed); }

// Only the number is stored, so the name is looked up again; a value matching no listed level
// comes back named "LEVEL".
Level rootLevel() {
  const int v = gRootLevel.load(std::memory_order_relaxed);
  for (Level l : {Level::ALL, Level::FINEST, Level::FINER, Level::FINE, Level::CONFIG, Level::INFO,
                  Level::WARNING, Level::SEVERE, Level::SHOUT, Level::OFF}) {
    if (l.value() == v) return l;
  }
  return Level("LEVEL", v);
}

void setRecordSink(RecordSink sink) {
  auto p = sink ? std::make_shared<const RecordSink>(std::move(sink)) : nullptr;
  std::lock_guard lock(gSinkMutex);
  gSink = std::move(p);
}

void setThreadRecordSink(RecordSink sink) { tThreadSink = std::move(sink); }

void resetThreadRecordSink() { tThreadSink.reset(); }

std::string formatLogTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto us = duration_cast<microseconds>(time.time_since_epoch()).count();
  std::int64_t secs = us / 1000000;
  std::int64_t frac = us % 1000000;
  // Division rounds toward zero, so times before 1970 need a borrow: -1 microsecond gives 0 and
  // -1, which become -1 and 999999.
  if (frac < 0) {
    frac += 1000000;
    secs -= 1;
  }
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                        static_cast<int>(frac / 1000));
  // The last three digits appear only when they are not all zero: 5000 microseconds print as
  // ".005", 5250 as ".005250".
  if (frac % 1000 != 0) {
    n += std::snprintf(buf + n, sizeof buf - n, "%03d", static_cast<int>(frac % 1000));
  }
  return std::string(buf, n);
}

std::string formatLogRecord(const LogRecord& r) {
  std::string out;
  out.reserve(r.message.size() + r.loggerName.size() + 48);
  out += r.level.name();
  out += ": ";
  out += formatLogTime(r.time);
  out += ": ";
  out += r.loggerName;
  out += ':';
  out += r.message;
  return out;
}

RecordSink makeStreamSink(std::FILE* out) {
  // Copies of the returned sink share this mutex, so their lines do not mix. The stream is not
  // owned and must stay open while a copy is in use.
  auto m = std::make_shared<std::mutex>();
  return [out, m](const LogRecord& r) {
    std::string line = formatLogRecord(r);
    line += '\n';
    std::lock_guard lock(*m);
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
  };
}

bool Logger::isLoggable(Level level) const {
  // The second test refuses records at OFF or above, so a root level of OFF stops everything.
  return level.value() >= gRootLevel.load(std::memory_order_relaxed) &&
         level.value() < Level::OFF.value();
}

void Logger::log(Level level, std::string_view message, std::string_view error,
                 std::string_view stackTrace) const {
  if (!isLoggable(level)) return;
  std::shared_ptr<const RecordSink> shared;
  const RecordSink* sink = nullptr;
  if (tThreadSink) {
    sink = &*tThreadSink;
  } else {
    std::lock_guard lock(gSinkMutex);
    shared = gSink;
    sink = shared.get();
  }
  if (sink == nullptr || !*sink) return;
  LogRecord record{level,
                   std::string(message),
                   name_,
                   std::chrono::system_clock::now(),
                   std::string(error),
                   std::string(stackTrace)};
  (*sink)(record);
}

void debugPrint(std::string_view line) {
  if (tThreadHook) {
    if (*tThreadHook) (*tThreadHook)(line);
    return;
  }
  std::shared_ptr<const DebugPrintHook> hook;
  bool set;
  {
    std::lock_guard lock(gHookMutex);
    hook = gHook;
    set = gHookSet;
  }
  if (!set) {
    printToStdout(line);
  } else if (hook && *hook) {
    (*hook)(line);
  }
}

void setDebugPrintHook(DebugPrintHook hook) {
  auto p = hook ? std::make_shared<const DebugPrintHook>(std::move(hook)) : nullptr;
  std::lock_guard lock(gHookMutex);
  gHook = std::move(p);
  gHookSet = true;
}

void setThreadDebugPrintHook(DebugPrintHook hook) { tThreadHook = std::move(hook); }

void resetThreadDebugPrintHook() { tThreadHook.reset(); }

}  // namespace pkg_core
