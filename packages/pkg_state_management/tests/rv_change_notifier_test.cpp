/*
 * Checks the notifier's call order, changes made during a round, throwing listeners and disposal.
 * Listeners append letters or count up, so the expected value shows who ran. The throwing case
 * sets a record sink on the thread to read what was logged.
 */
#include "pkg_state_management/rv_change_notifier.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "pkg_core/logging.h"

namespace pkg_state_management {
namespace {

TEST(RVChangeNotifierTest, CallsListenersInOrderUntilRemoved) {
  RVChangeNotifier notifier;
  std::string calls;
  notifier.addListener([&] { calls += 'a'; });
  const auto b = notifier.addListener([&] { calls += 'b'; });
  notifier.notifyListeners();
  notifier.removeListener(b);
  notifier.notifyListeners();
  // The first round gives "ab"; with b removed the second adds only "a".
  EXPECT_EQ(calls, "aba");
  EXPECT_TRUE(notifier.hasListeners());
}

TEST(RVChangeNotifierTest, ChangesDuringNotificationApplyToLaterRounds) {
  RVChangeNotifier notifier;
  std::string calls;
  RVChangeNotifier::ListenerId second = 0;
  notifier.addListener([&] {
    calls += 'a';
    notifier.removeListener(second);              // not called in this round
    notifier.addListener([&] { calls += 'c'; });  // nor this one
  });
  // The first listener captures second by reference, so it reads the real id once the round runs.
  second = notifier.addListener([&] { calls += 'b'; });
  notifier.notifyListeners();
  EXPECT_EQ(calls, "a");
  // This round runs a and the c added in round one; the c it adds now waits, hence "aac".
  notifier.notifyListeners();
  EXPECT_EQ(calls, "aac");
}

TEST(RVChangeNotifierTest, ThrowingListenerDoesNotStopTheOthers) {
  RVChangeNotifier notifier;
  int calls = 0;
  notifier.addListener([] { throw std::runtime_error("boom"); });
  notifier.addListener([&] { ++calls; });
  std::vector<pkg_core::LogRecord> records;
  pkg_core::setThreadRecordSink([&](const pkg_core::LogRecord& r) { records.push_back(r); });
  EXPECT_NO_THROW(notifier.notifyListeners());
  // Reset ahead of ASSERT_EQ, which may leave the test early while the sink refers to the local
  // records.
  pkg_core::resetThreadRecordSink();
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(records.size(), 1u);  // the failure is not swallowed silently
  EXPECT_EQ(records[0].level, pkg_core::Level::SEVERE);
  EXPECT_EQ(records[0].loggerName, "RVChangeNotifier");
  EXPECT_EQ(records[0].error, "boom");
}

TEST(RVChangeNotifierTest, DisposeActsOnceAndSilencesTheNotifier) {
  struct Model : RVChangeNotifier {
    int disposals = 0;
    void dispose() override {
      // disposed() is false in the first call and true in the second, so disposals stays at 1.
      if (!disposed()) ++disposals;
      RVChangeNotifier::dispose();
    }
  } model;
  int calls = 0;
  model.addListener([&] { ++calls; });
  EXPECT_FALSE(model.disposed());
  model.dispose();
  model.dispose();
  EXPECT_TRUE(model.disposed());
  EXPECT_EQ(model.disposals, 1);
  EXPECT_FALSE(model.hasListeners());
  model.notifyListeners();
  EXPECT_EQ(calls, 0);
  // A disposed notifier refuses the listener and returns 0 as its id.
  EXPECT_EQ(model.addListener([&] { ++calls; }), 0u);
  model.notifyListeners();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace pkg_state_management
