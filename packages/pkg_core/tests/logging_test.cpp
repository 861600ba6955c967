/*
 * Checks how log records travel from a Logger, past the root level, to a sink, and how debugPrint
 * picks its hook. The fixture installs a process-wide sink that gathers records in a vector, which
 * the tests then read back. Root level, sinks and hooks are shared state outside the fixture, so
 * TearDown puts them back for the next test. Tests with worker threads join them before reading
 * what they wrote.
 */
#include "pkg_core/logging.h"

#include <gtest/gtest.h>

#include <cctype>
#include <mutex>
#include <thread>
#include <vector>

#include "pkg_core/debug_print.h"

namespace pkg_core {
namespace {

class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setRootLevel(Level::WARNING);
    // The sink captures this fixture, so TearDown must remove it before the fixture is destroyed.
    setRecordSink([this](const LogRecord& r) { records.push_back(r); });
  }
  void TearDown() override {
    setRecordSink(nullptr);
    resetThreadRecordSink();
    setRootLevel(Level::WARNING);
  }
  std::vector<LogRecord> records;
};

TEST_F(LoggingTest, RootLevelWarningDropsConfigAndInfo) {
  Logger log("RVPaths");
  log.config("tmp: /tmp");
  log.info("x");
  log.warning("w");
  log.severe("s", "boom");
  // With the root at WARNING, config and info are dropped, leaving two of the four calls.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, Level::WARNING);
  EXPECT_EQ(records[1].level, Level::SEVERE);
  EXPECT_EQ(records[1].loggerName, "RVPaths");
  EXPECT_EQ(records[1].message, "s");
  EXPECT_EQ(records[1].error, "boom");
  EXPECT_FALSE(log.isLoggable(Level::INFO));
  EXPECT_EQ(rootLevel(), Level::WARNING);

  // The Logger made earlier follows the new level at once, so the threshold is not fixed when a
  // Logger is built.
  setRootLevel(Level::ALL);
  log.config("tmp: /tmp");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_STREQ(records[2].level.name(), "CONFIG");
}

TEST_F(LoggingTest, RecordLineFormat) {
  const auto now = std::chrono::system_clock::now();
  LogRecord r{Level::SEVERE, "it failed", "Colors", now, "", ""};
  // The record has an empty error, and nothing follows the message on the line.
  EXPECT_EQ(formatLogRecord(r), "SEVERE: " + formatLogTime(now) + ": Colors:it failed");
  // Local time: 2026-12-15 09:05:03.042 with optional microseconds.
  const std::string time = formatLogTime(now);
  ASSERT_TRUE(time.size() == 23 || time.size() == 26) << time;
  for (std::size_t i = 0; i < time.size(); ++i) {
    // '0' stands for any digit here; the other values must match exactly at their index.
    const char expected = i == 4 || i == 7     ? '-'
                          : i == 10            ? ' '
                          : i == 13 || i == 16 ? ':'
                          : i == 19            ? '.'
                                               : '0';
    if (expected == '0') {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(time[i]))) << time;
    } else {
      EXPECT_EQ(time[i], expected) << time;
    }
  }
}

TEST_F(LoggingTest, LogTimeShowsMicrosecondsOnlyWhenPresent) {
  using namespace std::chrono;
  // 1042 ms after the epoch is 1 s and 42 ms. Only the tail of the text is compared, because hours
  // and minutes depend on the local time zone.
  const system_clock::time_point t{milliseconds(1042)};
  const std::string ms = formatLogTime(t);
  EXPECT_TRUE(ms.ends_with(":01.042")) << ms;
  const std::string us = formatLogTime(t + microseconds(7));
  EXPECT_TRUE(us.ends_with(":01.042007")) << us;
}

TEST_F(LoggingTest, ThreadSinkOverridesTheProcessSinkOnItsThreadOnly) {
  std::vector<std::string> mine;
  std::thread worker([&] {
    // Set from inside the worker, since the override belongs to the calling thread.
    setThreadRecordSink([&](const LogRecord& r) { mine.push_back(r.message); });
    Logger("Worker").severe("from worker");
  });
  worker.join();
  Logger("Ui").severe("from ui");
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0], "from worker");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "from ui");
}

TEST_F(LoggingTest, ConcurrentLoggingReachesAThreadSafeSink) {
  std::mutex m;
  int count = 0;
  // Takes the place of the fixture's sink, whose unguarded vector could not take records from four
  // threads at once.
  setRecordSink([&](const LogRecord&) {
    std::lock_guard lock(m);
    ++count;
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      Logger log("T");
      for (int i = 0; i < 500; ++i) log.severe("x");
    });
  }
  // Replacing the sink while others log must be safe.
  setRecordSink([&](const LogRecord&) {
    std::lock_guard lock(m);
    ++count;
  });
  for (auto& t : threads) t.join();
  // 4 threads times 500 records is 2000. Both sinks add to the same counter, so the total shows
  // that the swap neither loses nor repeats a record. The joins make the unlocked read valid.
  EXPECT_EQ(count, 2000);
}

TEST(DebugPrintTest, ThreadHookTakesPrecedence) {
  std::vector<std::string> global, local;
  setDebugPrintHook([&](std::string_view l) { global.emplace_back(l); });
  debugPrint("a");
  setThreadDebugPrintHook([&](std::string_view l) { local.emplace_back(l); });
  debugPrint("b");
  resetThreadDebugPrintHook();
  // The thread hook is already reset, so "c" meets the null process hook and appears in neither
  // list.
  setDebugPrintHook(nullptr);  // discard
  debugPrint("c");
  EXPECT_EQ(global, std::vector<std::string>{"a"});
  EXPECT_EQ(local, std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace pkg_core
