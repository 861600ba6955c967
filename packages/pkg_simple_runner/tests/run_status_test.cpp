/*
 * Covers the small state holders behind a run and the event bus that connects them. The flags and
 * the queue tell listeners about changes directly, in the calling step. The bus instead queues
 * each event on the Qt event loop and delivers it by type later, so the bus tests call settle
 * before checking results. A subscription lasts as long as the object returned by on, or until it
 * is cancelled.
 */
#include <gtest/gtest.h>

#include "pkg_simple_runner/rv_event_bus.h"
#include "pkg_simple_runner/run_status_providers.h"
#include "runner_test_support.h"

namespace pkg_simple_runner {
namespace {

using namespace pkg_simple_runner::testing;

TEST(RunStatus, FlagsNotifyOnlyOnChange) {
  BusyProvider busy;
  MyFormIsValidProvider valid;
  int busyNotes = 0, validNotes = 0;
  busy.addListener([&] { ++busyNotes; });
  valid.addListener([&] { ++validNotes; });
  EXPECT_TRUE(busy.isNotBusy());
  busy.setBusy(true);
  // Setting the same value again is not a change, so the count stays at one.
  busy.setBusy(true);
  EXPECT_FALSE(busy.isNotBusy());
  EXPECT_EQ(busyNotes, 1);
  // A new provider is already invalid, so this changes nothing.
  valid.setValid(false);
  EXPECT_EQ(validNotes, 0);
  valid.setValid(true);
  EXPECT_EQ(validNotes, 1);
}

// Errors and warnings are addressed by form, and the queue passes them on to the item built around
// that form. A form without an item is ignored, and the queue's own listeners hear only of adding
// and clearing.
TEST(RunStatus, QueueHandsEntriesOnlyToTheItemOfTheSameForm) {
  QueueProvider queue;
  int queueNotes = 0;
  queue.addListener([&] { ++queueNotes; });
  queue.clear();
  EXPECT_EQ(queueNotes, 0);

  auto form = std::make_shared<TestForm>();
  TestForm stranger;
  auto item = std::make_shared<QueueItemProvider>(form);
  queue.add(item);
  int itemNotes = 0;
  item->addListener([&] { ++itemNotes; });
  const std::vector<pkg_core_ui::RVLogInfo> entries{
      pkg_core_ui::RVLogInfo(pkg_core::ErrorSeverity::error, "bad")};
  queue.setErrors(stranger, entries);
  EXPECT_EQ(itemNotes, 0);
  EXPECT_TRUE(item->errors().empty());
  queue.setErrors(*form, entries);
  // An empty list still notifies the item, which gives the second note.
  queue.setWarnings(*form, {});
  EXPECT_EQ(itemNotes, 2);
  ASSERT_EQ(item->errors().size(), 1u);
  EXPECT_EQ(item->errors()[0].message(), "bad");
  queue.clear();
  EXPECT_TRUE(queue.isEmpty());
  EXPECT_EQ(queueNotes, 2);  // the add and the clear
}

struct Ping {
  int n;
};
struct Pong {};

TEST(RVEventBus, DeliversByTypeOnALaterTurnAndDropsTheRest) {
  RVEventBus bus;
  std::vector<int> pings;
  auto a = bus.on<Ping>([&](const Ping& p) { pings.push_back(p.n); });
  auto b = bus.on<Ping>([&](const Ping& p) { pings.push_back(p.n * 10); });
  bus.fire(Ping{1});
  bus.fire(Pong{});  // nobody listens: dropped
  bus.fire(std::string("neither"));
  EXPECT_TRUE(pings.empty()) << "delivery waits for the publishing step to end";
  settle();
  // Handlers run in the order of subscription: the first adds 1, the second 1 * 10.
  EXPECT_EQ(pings, (std::vector<int>{1, 10}));

  b.cancel();
  bus.fire(Ping{2});
  {
    // Subscribed after the event was fired and gone before delivery. Had it or the cancelled b
    // still been called, 200 or 20 would appear in the list.
    auto scoped = bus.on<Ping>([&](const Ping& p) { pings.push_back(p.n * 100); });
  }  // gone before delivery
  settle();
  EXPECT_EQ(pings, (std::vector<int>{1, 10, 2}));
  EXPECT_EQ(bus.subscriberCount(typeid(Ping)), 1u);
}

TEST(RVEventBus, AThrowingHandlerStopsNeitherTheOthersNorTheLoop) {
  RVEventBus bus;
  int reached = 0;
  // The throwing handler subscribes first, so the second is reached only if the exception is
  // caught between the two calls.
  auto a = bus.on<Ping>([](const Ping&) { throw std::runtime_error("handler fault"); });
  auto b = bus.on<Ping>([&](const Ping&) { ++reached; });
  bus.fire(Ping{1});
  settle();
  EXPECT_EQ(reached, 1);
}

TEST(RVEventBus, EventsKeepTheirOrderAmongOtherQueuedWork) {
  RVEventBus bus;
  std::vector<std::string> seen;
  auto a = bus.on<Ping>([&](const Ping& p) { seen.push_back("ping " + std::to_string(p.n)); });
  bus.fire(Ping{1});
  // Posted to the same event queue as the bus uses. Collecting both pings into one delivery would
  // put "ping 2" ahead of "queued", so each fire needs its own queued step.
  QMetaObject::invokeMethod(&bus, [&] { seen.push_back("queued"); }, Qt::QueuedConnection);
  bus.fire(Ping{2});
  settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"ping 1", "queued", "ping 2"}));
}

}  // namespace
}  // namespace pkg_simple_runner
