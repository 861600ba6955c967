/*
 * Checks the log viewer's store, its entries and two small helpers without a running event loop.
 * The fixture gives the store a timer queue on a manual clock, and actions reach the store only
 * when the thread's microtasks are drained. A test therefore calls an action, drains, and then
 * looks at the messages; announcements at the end of a window also need the clock moved and the
 * due timers run.
 */
#include "pkg_core_ui/rv_log_viewer_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "pkg_core_ui/platform_util.h"
#include "pkg_core_ui/view_type.h"
#include "pkg_flux/scheduler.h"

namespace pkg_core_ui {
namespace {

using pkg_core::ErrorSeverity;
using namespace std::chrono_literals;

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LogStoreTest : public ::testing::Test {
 protected:
  LogStoreTest() : timers(clock.asClock()), store(&timers) {}

  // Drains after the call because the action only schedules its listeners; without that the entry
  // would not be in the store when add returns.
  void add(ErrorSeverity s, const std::string& m) {
    store.actions().addItem.call(RVLogInfo(s, m));
    pkg_flux::threadMicrotasks().drain();
  }
  std::vector<std::string> texts(const std::vector<RVLogInfo>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.message());
    return out;
  }

  // The order of these three matters: timers is built from clock and store from the address of
  // timers. Destruction runs the other way, so the store goes while its timers still exist.
  pkg_rate_limit::ManualClock clock;
  pkg_rate_limit::TimerQueue timers;
  RVLogViewerStore store;
};

TEST(RVLogInfoTest, ImmutableEntryWithIdAndTime) {
  const RVLogInfo e(ErrorSeverity::info, "Start");
  EXPECT_EQ(e.id().size(), 36u);
  // In the 8-4-4-4-12 form of a UUID the version digit follows 8 + 1 + 4 + 1 = 14 characters, so
  // index 14 must hold the 4 of a random UUID.
  EXPECT_EQ(e.id()[14], '4');
  EXPECT_EQ(e.time().size(), 23u);  // 2026-12-15 09:05:03.042
  EXPECT_EQ(e.toString(), e.time() + "  Start");
  EXPECT_FALSE(e.bold());
  EXPECT_TRUE(RVLogInfo(ErrorSeverity::error, "x", true).bold());
  EXPECT_NE(e.id(), RVLogInfo(ErrorSeverity::info, "Start").id());

  // Made on a worker, copied to this thread unchanged.
  std::optional<RVLogInfo> fromWorker;
  std::thread([&] { fromWorker.emplace(ErrorSeverity::warning, "w"); }).join();
  const RVLogInfo copy = *fromWorker;
  EXPECT_EQ(copy.id(), fromWorker->id());
  EXPECT_EQ(copy.time(), fromWorker->time());
  EXPECT_EQ(copy.severity(), ErrorSeverity::warning);
}

TEST_F(LogStoreTest, OwnListenerRunsBeforeLaterListeners) {
  std::vector<std::size_t> seenByViewer;
  // Registered after the store's own listener, so it must already count the new entry: the size it
  // records is 1, not 0.
  store.actions().addItem.listen(
      [&](const RVLogInfo&) { seenByViewer.push_back(store.messages().size()); });
  store.actions().addItem.call(RVLogInfo(ErrorSeverity::info, "A"));
  EXPECT_TRUE(store.isEmpty());  // nothing before the scheduled listeners run
  pkg_flux::threadMicrotasks().drain();
  EXPECT_EQ(seenByViewer, (std::vector<std::size_t>{1}));
  EXPECT_EQ(texts(store.messages()), (std::vector<std::string>{"A"}));

  store.actions().clear.call();
  // Clearing is scheduled just like adding, so the store is empty only after this drain.
  pkg_flux::threadMicrotasks().drain();
  EXPECT_TRUE(store.isEmpty());
}

TEST_F(LogStoreTest, FetchAll) {
  for (const char* m : {"A", "B", "C"}) add(ErrorSeverity::info, m);
  // A limit keeps the newest entries in their original order: 2 out of A, B, C gives B, C.
  EXPECT_EQ(texts(store.fetchAll(2)), (std::vector<std::string>{"B", "C"}));
  // A fraction is cut off, not rounded: 2.9 still means two entries.
  EXPECT_EQ(texts(store.fetchAll(2.9)), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(texts(store.fetchAll(5)), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(texts(store.fetchAll(0)), (std::vector<std::string>{}));
  EXPECT_EQ(texts(store.fetchAll(std::numeric_limits<double>::infinity())),
            (std::vector<std::string>{"A", "B", "C"}));
  // Without a limit the store hands out its own list by reference, so no copy is made and the
  // addresses match.
  EXPECT_EQ(&store.fetchAll(), &store.messages());
  EXPECT_THROW(store.fetchAll(-1), std::out_of_range);
}

TEST_F(LogStoreTest, SeverityQueries) {
  add(ErrorSeverity::info, "i");
  add(ErrorSeverity::ok, "o");
  EXPECT_FALSE(store.hasErrors());
  EXPECT_FALSE(store.hasWarnings());
  EXPECT_TRUE(store.errors().empty());
  add(ErrorSeverity::warning, "w1");
  add(ErrorSeverity::error, "e1");
  add(ErrorSeverity::warning, "w2");
  EXPECT_TRUE(store.hasWarnings());
  EXPECT_TRUE(store.hasErrors());
  EXPECT_EQ(texts(store.warnings()), (std::vector<std::string>{"w1", "w2"}));
  EXPECT_EQ(texts(store.errors()), (std::vector<std::string>{"e1"}));
}

TEST_F(LogStoreTest, WriteToFile) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("core-ui-log-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "run.log";
  // The file starts with content so that the next write, from a store with no messages, shows that
  // it replaces the file and does not append.
  std::ofstream(file) << "old content that must go\n";
  store.writeToFile(file.string());
  EXPECT_EQ(readFile(file), "");

  add(ErrorSeverity::info, "Start");
  // The two escaped bytes are the UTF-8 form of one accented letter and must reach the file
  // unchanged, which is why readFile opens it in binary mode.
  add(ErrorSeverity::error, "Fout: caf\xC3\xA9");
  store.writeToFile(file.string());
  const auto& m = store.messages();
  EXPECT_EQ(readFile(file), m[0].time() + "  Start\n" + m[1].time() + "  Fout: caf\xC3\xA9\n");

  // The parent folder does not exist and is not created by the write; the failure reaches the
  // caller as an exception.
  EXPECT_THROW(store.writeToFile((dir / "missing" / "run.log").string()), std::system_error);
  std::filesystem::remove_all(dir);
}

TEST_F(LogStoreTest, AnnouncementsAreThinnedOut) {
  int announced = 0;
  pkg_flux::StreamHandlers<pkg_flux::RVStore*> h;
  h.onData = [&](pkg_flux::RVStore* const& s) {
    EXPECT_EQ(s, &store);
    ++announced;
  };
  auto sub = store.changes()->listen(h);
  // The clock stands still during the loop, so all 50 entries fall in one window: the first is
  // announced and the other 49 share one later announcement.
  for (int i = 0; i < 50; ++i) add(ErrorSeverity::info, "line");
  EXPECT_EQ(announced, 1);  // the first at once
  clock.advance(100ms);
  timers.runDue();
  EXPECT_EQ(announced, 2);  // the latest at the end of the window
  EXPECT_EQ(store.messages().size(), 50u);
}

TEST(PlatformUtilTest, UserNameFromTheEnvironment) {
  // Must be set before the first username() call in this process, because the value found then is
  // kept: the change to "other" below goes unnoticed.
  setenv("USER", "maker", 1);
  ASSERT_TRUE(PlatformUtil::username().has_value());
  EXPECT_EQ(*PlatformUtil::username(), "maker");
  setenv("USER", "other", 1);
  EXPECT_EQ(*PlatformUtil::username(), "maker");  // read once
}

TEST(ViewTypeTest, TextFormsAndPositions) {
  EXPECT_EQ(toString(ViewType::orderLine), "ViewType.orderLine");
  EXPECT_EQ(toString(ViewType::form), "ViewType.form");
  // Pins the number as well as the name, so putting a new value ahead of grid fails here.
  EXPECT_EQ(static_cast<int>(ViewType::grid), 5);
}

}  // namespace
}  // namespace pkg_core_ui
