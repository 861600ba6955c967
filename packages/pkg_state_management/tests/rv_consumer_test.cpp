/*
 * Exercises consumers, selectors and futureWrapper() on a real widget tree and event loop. A
 * typical case puts a view under a provider scope, changes a provided notifier, calls nextTurn()
 * to let the queued refresh run, and compares what the callback recorded. Further cases delete a
 * view from within its own refresh or move it between scopes.
 */
#include "pkg_state_management/rv_consumer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pkg_core/logging.h"
#include "pkg_state_management/future_wrapper.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_state_management/rv_selector.h"

// Set by a callback that main queues before the application exists.
extern bool gQueuedBeforeTheApplicationRan;

namespace pkg_state_management {
namespace {

struct Counter : RVChangeNotifier {
  int value = 0;
  void increment() {
    ++value;
    notifyListeners();
  }
};
struct Label : RVChangeNotifier {
  std::string text = "a";
  void set(std::string t) {
    text = std::move(t);
    notifyListeners();
  }
};
struct Version {
  std::string text;
};

// Handles the events already posted, among them the drain that runs queued refreshes.
void nextTurn() { QCoreApplication::processEvents(); }

class ConsumerTest : public ::testing::Test {
 protected:
  // Declared before the references below, which bind to the values it creates; members are
  // initialised in this order.
  RVMultiProvider scope{{RVProvider<Counter>::make(), RVProvider<Label>::make(),
                         RVProvider<Version>::make(Version{"1.0"})}};
  Counter& counter = RVProvider<Counter>::of(&scope);
  Label& label = RVProvider<Label>::of(&scope);
};

TEST_F(ConsumerTest, BurstOfNotificationsGivesOneRefreshInTheNextTurn) {
  auto* view = new QWidget(&scope);
  std::vector<int> shown;
  auto* consumer = new RVConsumer<Counter>(view, [&](Counter& c) { shown.push_back(c.value); });
  EXPECT_EQ(shown, std::vector<int>{0});  // built once, right away

  counter.increment();
  counter.increment();
  counter.increment();
  EXPECT_EQ(shown, std::vector<int>{0});  // nothing inside the notifying calls
  nextTurn();
  // Three increments give one refresh, and it sees the final value 3, not 1 or 2.
  EXPECT_EQ(shown, (std::vector<int>{0, 3}));
  // The refresh at construction counts too: 1 + 1 = 2.
  EXPECT_EQ(consumer->refreshCount(), 2);
  // Another turn finds no refresh left in the queue.
  nextTurn();
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(ConsumerTest, WatchesSeveralValuesAndPassesPlainOnes) {
  auto* view = new QWidget(&scope);
  std::vector<std::string> shown;
  // Version is no notifier: the callback receives it, but it has no changes to announce.
  new RVConsumer3<Counter, Label, Version>(view, [&](Counter& c, Label& l, Version& v) {
    shown.push_back(std::to_string(c.value) + l.text + v.text);
  });
  label.set("b");
  nextTurn();
  counter.increment();
  // Both values change before the turn ends, so they share one refresh and show up together as
  // "1c1.0".
  label.set("c");
  nextTurn();
  EXPECT_EQ(shown, (std::vector<std::string>{"0a1.0", "0b1.0", "1c1.0"}));
}

TEST_F(ConsumerTest, DestroyedViewGetsNothing) {
  auto* view = new QWidget(&scope);
  int refreshes = 0;
  new RVConsumer<Counter>(view, [&](Counter&) { ++refreshes; });
  EXPECT_TRUE(counter.hasListeners());
  counter.increment();  // refresh pending
  // The consumer is a child of the view and goes with it. The queued callback then finds its
  // QPointer null and returns.
  delete view;
  EXPECT_FALSE(counter.hasListeners());
  nextTurn();
  counter.increment();
  nextTurn();
  // Just the refresh at construction.
  EXPECT_EQ(refreshes, 1);
}

TEST_F(ConsumerTest, MissingProviderFailsAtConstruction) {
  QWidget orphan;
  EXPECT_THROW(new RVConsumer<Counter>(&orphan, [](Counter&) {}), std::runtime_error);
  // The failed construction leaves neither a consumer nor a chain behind as a child of the view.
  EXPECT_TRUE(orphan.children().isEmpty());
}

TEST_F(ConsumerTest, SelectorRefreshesOnlyWhenTheSelectionChanges) {
  auto* view = new QWidget(&scope);
  std::vector<bool> shown;
  new RVSelector<Counter, bool>(
      view, [](Counter& c) { return c.value >= 2; },
      [&](Counter&, const bool& big) { shown.push_back(big); });
  EXPECT_EQ(shown, std::vector<bool>{false});
  counter.increment();  // 1: still small
  nextTurn();
  EXPECT_EQ(shown.size(), 1u);
  counter.increment();  // 2: big
  counter.increment();  // 3: still big
  // At 2 the selection turns true and a refresh is queued; at 3 it is still true, so onChange()
  // returns early.
  nextTurn();
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST(FutureWrapperTest, ThrowingCallbackDoesNotStopTheBatch) {
  std::vector<pkg_core::LogRecord> records;
  pkg_core::setThreadRecordSink([&](const pkg_core::LogRecord& r) { records.push_back(r); });
  std::string order;
  futureWrapper([&] { order += '1'; });
  futureWrapper([] { throw std::runtime_error("boom"); });
  futureWrapper([&] {
    order += '3';
    futureWrapper([&] { order += '4'; });  // runs in a later turn
  });
  // futureWrapper() only queues, even while the application exists.
  EXPECT_EQ(order, "");
  // The first call runs the batch; the second makes sure that the callback queued from inside it
  // has run as well.
  nextTurn();
  nextTurn();
  EXPECT_EQ(order, "134");
  pkg_core::resetThreadRecordSink();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].loggerName, "futureWrapper");
  EXPECT_EQ(records[0].level, pkg_core::Level::SEVERE);
  EXPECT_EQ(records[0].message, "futureWrapper callback threw");
  EXPECT_EQ(records[0].error, "boom");
}

TEST(FutureWrapperTest, QueuedBeforeTheApplicationExistedDoesNotJamTheQueue) {
  nextTurn();
  // main() queued this one with no application object; the drain was posted when the application
  // was constructed.
  EXPECT_TRUE(gQueuedBeforeTheApplicationRan);
  bool later = false;
  // Queues again after that early drain. If drainPostedTo() were still set, scheduleDrain() would
  // return at once and this callback would never run.
  futureWrapper([&] { later = true; });
  nextTurn();
  EXPECT_TRUE(later);
}

TEST_F(ConsumerTest, RefreshMayDeleteItsOwnView) {
  // Each refresh callback deletes the view it refreshes, then reads its own
  // captures: they must still be there.
  for (bool selector : {false, true}) {
    auto* view = new QWidget(&scope);
    const std::string name = selector ? "selector" : "consumer";
    std::vector<std::string> seen;
    // Still false during the refresh at construction, so only the queued refresh deletes the view.
    bool armed = false;
    auto onRefresh = [&seen, &armed, view, name] {
      // Takes the consumer or selector along with the view. RVSelector::refresh() runs a copy of
      // its callback, which is why name can still be read on the next line.
      if (armed) delete view;
      seen.push_back(name);
    };
    if (selector) {
      new RVSelector<Counter, int>(
          view, [](Counter& c) { return c.value; },
          [onRefresh](Counter&, const int&) { onRefresh(); });
    } else {
      new RVConsumer<Counter>(view, [onRefresh](Counter&) { onRefresh(); });
    }
    armed = true;
    counter.increment();
    nextTurn();
    // One entry from construction, one from the increment.
    EXPECT_EQ(seen, (std::vector<std::string>{name, name}));
    // Deleting the view also removed its listener, so the next pass of the loop starts with none.
    EXPECT_FALSE(counter.hasListeners());
  }
}

}  // namespace
}  // namespace pkg_state_management

namespace pkg_state_management {
namespace {

// A consumer whose view moves under another scope takes that scope's value,
// and the scope it left no longer refreshes it; the same for a selector.
TEST(ConsumerMoveTest, MovedViewsWatchTheValuesOfTheirNewPlace) {
  RVMultiProvider first{{RVProvider<Counter>::make()}};
  RVMultiProvider second{{RVProvider<Counter>::make()}};
  Counter& a = RVProvider<Counter>::of(&first);
  Counter& b = RVProvider<Counter>::of(&second);
  // Set directly, without a notification; the 10 tells the two counters apart.
  b.value = 10;
  // The holder is moved, not the view, so the move has to be noticed at an ancestor.
  auto* holder = new QWidget(&first);
  auto* view = new QWidget(holder);
  std::vector<int> shown;
  std::vector<int> selected;
  new RVConsumer<Counter>(view, [&](Counter& c) { shown.push_back(c.value); });
  new RVSelector<Counter, int>(
      view, [](Counter& c) { return c.value; },
      [&](Counter&, const int& v) { selected.push_back(v); });
  // setParent() sends ParentChange, which leads to rebind(); the refreshes that requests run in
  // the next turn.
  holder->setParent(&second);
  nextTurn();
  EXPECT_EQ(shown, (std::vector<int>{0, 10}));
  EXPECT_EQ(selected, (std::vector<int>{0, 10}));
  // Neither view listens to a any longer, so neither list grows.
  a.increment();
  nextTurn();
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(selected.size(), 2u);
  b.increment();
  nextTurn();
  EXPECT_EQ(shown.back(), 11);
  EXPECT_EQ(selected.back(), 11);
  // Taken out of every scope it keeps what it had.
  holder->setParent(nullptr);
  // With no scope above, the new lookup fails and b stays watched: 11 becomes 12.
  b.increment();
  nextTurn();
  EXPECT_EQ(shown.back(), 12);
  // Without a parent the holder belongs to no scope, so the test has to delete it.
  delete holder;
}

}  // namespace
}  // namespace pkg_state_management
