/*
 * Runs the log store on a real Qt event loop instead of a hand-drained microtask queue and a
 * hand-moved clock. An RVEventLoopScheduling object, alive for the whole test, sends this thread's
 * scheduled work to the loop, and spinUntil turns that loop until a condition holds or time runs
 * out.
 */
#include "pkg_core_ui/rv_event_loop_scheduling.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>

#include "pkg_core_ui/rv_log_viewer_store.h"
#include "pkg_flux/scheduler.h"

namespace pkg_core_ui {
namespace {

bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // The condition is read once more here, so work done by the last pass counts even when the time
  // limit has just gone by.
  return done();
}

TEST(RVEventLoopSchedulingTest, ListenersAndLimiterTimersRunOnTheEventLoop) {
  RVEventLoopScheduling scheduling;
  RVLogViewerStore store;
  int announced = 0;
  pkg_flux::StreamHandlers<pkg_flux::RVStore*> h;
  h.onData = [&](pkg_flux::RVStore* const&) { ++announced; };
  auto sub = store.changes()->listen(h);
  std::size_t seenByViewer = 0;
  store.actions().addItem.listen([&](const RVLogInfo&) { seenByViewer = store.messages().size(); });

  store.actions().addItem.call(RVLogInfo(pkg_core::ErrorSeverity::info, "a"));
  store.actions().addItem.call(RVLogInfo(pkg_core::ErrorSeverity::info, "b"));
  EXPECT_TRUE(store.isEmpty());
  EXPECT_TRUE(pkg_flux::threadMicrotasks().empty());  // posted to the loop instead

  ASSERT_TRUE(spinUntil([&] { return seenByViewer == 2; }));
  // Both entries are stored by now, but only the first was announced at once; the second waits for
  // the window to end.
  EXPECT_EQ(announced, 1);
  // The trailing announcement comes from a QTimer at the end of the window.
  ASSERT_TRUE(spinUntil([&] { return announced == 2; }));
  EXPECT_EQ(store.messages().size(), 2u);
}

TEST(RVEventLoopSchedulingTest, AThrowingTaskDoesNotLeaveTheLoop) {
  RVEventLoopScheduling scheduling;
  bool after = false;
  // Queued before the task that sets the flag, so the flag shows that the loop went on after the
  // exception.
  pkg_flux::threadScheduler().schedule([] { throw std::runtime_error("boom"); });
  pkg_flux::threadScheduler().schedule([&] { after = true; });
  EXPECT_TRUE(spinUntil([&] { return after; }));
}

}  // namespace
}  // namespace pkg_core_ui
