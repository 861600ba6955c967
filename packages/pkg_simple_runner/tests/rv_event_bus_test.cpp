/*
 * Checks the event bus by firing small local structs and turning the Qt event loop with settle().
 * Handlers append to locals, so a test can compare what arrived, and in what order, before and
 * after a turn. The values returned by on() are kept in variables because a subscription ends when
 * its handle goes.
 */
#include <gtest/gtest.h>

#include "pkg_simple_runner/rv_event_bus.h"
#include "runner_test_support.h"

namespace pkg_simple_runner {
namespace {

using namespace pkg_simple_runner::testing;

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
  EXPECT_EQ(pings, (std::vector<int>{1, 10}));

  // Ping{2} adds a plain 2 and neither 20 nor 200: the second handler is cancelled before the
  // fire, the scoped one is gone before the loop turns.
  b.cancel();
  bus.fire(Ping{2});
  {
    auto scoped = bus.on<Ping>([&](const Ping& p) { pings.push_back(p.n * 100); });
  }  // gone before delivery
  settle();
  EXPECT_EQ(pings, (std::vector<int>{1, 10, 2}));
  EXPECT_EQ(bus.subscriberCount(typeid(Ping)), 1u);
}

TEST(RVEventBus, AThrowingHandlerStopsNeitherTheOthersNorTheLoop) {
  RVEventBus bus;
  int reached = 0;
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
  // Lands between the two pings only if each fire queues its own delivery.
  QMetaObject::invokeMethod(
      &bus, [&] { seen.push_back("queued"); }, Qt::QueuedConnection);
  bus.fire(Ping{2});
  settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"ping 1", "queued", "ping 2"}));
}

}  // namespace
}  // namespace pkg_simple_runner
