/*
 * Checks when action listeners run, in what order and what the future of a call reports. Tasks
 * wait in the thread's queue until a test drains it, so each test can look at the state before and
 * after delivery. The queue is shared by tests on the same thread, so each one drains what it
 * schedules there.
 */
#include "pkg_flux/rv_action.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "pkg_core/logging.h"

namespace pkg_flux {
namespace {

// A zero wait only polls, so an unfinished call gives false instead of blocking the thread that
// has yet to run the listeners.
bool ready(const std::shared_future<void>& f) {
  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TEST(RVActionTest, ListenersRunLaterInOrderEachOnItsOwn) {
  RVAction<std::string> action;
  std::vector<std::string> seen;
  // The returned subscription may be discarded: its destruction does not remove the listener, only
  // cancel() does.
  action.listen([&](const std::string& s) { seen.push_back("a:" + s); });
  action.listen([&](const std::string& s) { seen.push_back("b:" + s); });
  auto done = action.call("x");
  EXPECT_TRUE(seen.empty());  // not inside the call
  EXPECT_FALSE(ready(done));
  EXPECT_EQ(threadMicrotasks().drain(), 2u);
  EXPECT_EQ(seen, (std::vector<std::string>{"a:x", "b:x"}));
  ASSERT_TRUE(ready(done));
  EXPECT_NO_THROW(done.get());
}

TEST(RVActionTest, NoListenersCompletesAtOnce) {
  RVAction<> action;
  auto done = action.call();
  EXPECT_TRUE(ready(done));
  EXPECT_TRUE(threadMicrotasks().empty());
}

TEST(RVActionTest, LateAndCancelledListenersAreNotCalled) {
  RVAction<int> action;
  std::vector<std::string> seen;
  auto first = action.listen([&](const int& v) { seen.push_back("first" + std::to_string(v)); });
  // The listeners are fixed at the time of the call, so the one added next misses 1 although it is
  // registered before the drain.
  action.call(1);
  action.listen([&](const int& v) { seen.push_back("late" + std::to_string(v)); });
  threadMicrotasks().drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"first1"}));
  first.cancel();
  first.cancel();  // twice is harmless
  action.call(2);
  threadMicrotasks().drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"first1", "late2"}));
  EXPECT_EQ(action.listenerCount(), 1u);
}

TEST(RVActionTest, ThrowingListenerIsLoggedAndOthersStillRun) {
  std::vector<pkg_core::LogRecord> records;
  pkg_core::setThreadRecordSink([&](const pkg_core::LogRecord& r) { records.push_back(r); });
  RVAction<int> action;
  int after = 0;
  action.listen([](const int&) { throw std::runtime_error("boom"); });
  action.listen([&](const int& v) { after = v; });
  auto done = action.call(7);
  threadMicrotasks().drain();
  // The sink refers to the local records and must be gone before an ASSERT below can end the test.
  pkg_core::resetThreadRecordSink();
  EXPECT_EQ(after, 7);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, pkg_core::Level::SEVERE);
  EXPECT_EQ(records[0].loggerName, "RVAction");
  EXPECT_NE(records[0].message.find("boom"), std::string::npos);
  ASSERT_TRUE(ready(done));
  // The listener's own exception travels through the future, and it is available only after the
  // second listener has run as well.
  EXPECT_THROW(done.get(), std::runtime_error);
}

TEST(RVActionTest, InjectedSchedulerRunsTheListeners) {
  // Stores tasks without running them, so the test decides when each listener is called.
  struct Recording : Scheduler {
    void schedule(Task t) override { tasks.push_back(std::move(t)); }
    std::vector<Task> tasks;
  } scheduler;
  RVAction<int> action(&scheduler);
  int got = 0;
  action.listen([&](const int& v) { got = v; });
  action.call(3);
  EXPECT_TRUE(threadMicrotasks().empty());
  ASSERT_EQ(scheduler.tasks.size(), 1u);
  scheduler.tasks[0]();
  EXPECT_EQ(got, 3);

  // A thread-wide scheduler takes over for actions without their own.
  RVAction<int> other;
  other.listen([&](const int& v) { got = v; });
  setThreadScheduler(&scheduler);
  other.call(4);
  // The thread keeps a plain pointer to this local scheduler, so it has to be taken out before the
  // test ends.
  setThreadScheduler(nullptr);
  // The first task was run but never removed, so the new one is at index 1.
  ASSERT_EQ(scheduler.tasks.size(), 2u);
  scheduler.tasks[1]();
  EXPECT_EQ(got, 4);
}

TEST(RVActionTest, PendingListenersOfADestroyedActionAreSkipped) {
  int calls = 0;
  std::shared_future<void> done;
  {
    RVAction<int> action;
    action.listen([&](const int&) { ++calls; });
    done = action.call(1);
  }
  // The task is still queued and counts as run; it finds the action gone, skips the listener and
  // completes the future without an error.
  EXPECT_EQ(threadMicrotasks().drain(), 1u);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ready(done));
}

}  // namespace
}  // namespace pkg_flux
