/*
 * Tests a message queue with many sending ends and one receiving end. Senders may live on other
 * threads and may outlive the receiver, whose closing turns their sends into no-ops. Reading is
 * bound to the owning thread, while the wake-up callback runs on whichever thread sends.
 */
#include "pkg_simple_runner/message_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace pkg_simple_runner {
namespace {

TEST(MessagePort, KeepsTheOrderOfEachSender) {
  ReceivePort receive;
  constexpr int kPerSender = 2000;
  std::vector<std::thread> senders;
  for (int s = 0; s < 3; ++s) {
    // Every thread holds its own copy of the send port. The event fields are borrowed for the
    // test: current carries the running number and total the sender's index.
    senders.emplace_back([port = receive.sendPort(), s] {
      for (int i = 0; i < kPerSender; ++i) port.send(RunMessage{ProgressEvent{i, s, false}});
    });
  }
  // The next number expected per sender. Messages of different senders may mix freely, so no order
  // is checked between them.
  std::vector<int> next(3, 0);
  int received = 0;
  while (received < 3 * kPerSender) {
    ASSERT_TRUE(receive.waitForMessage(std::chrono::seconds(10)));
    // One wake-up can stand for several messages, so the queue is emptied before waiting again.
    while (auto message = receive.tryReceive()) {
      const auto& p = std::get<ProgressEvent>(*message);
      EXPECT_EQ(p.current, next[p.total]++);
      ++received;
    }
  }
  for (auto& t : senders) t.join();
  EXPECT_FALSE(receive.tryReceive().has_value());
}

TEST(MessagePort, ClosedPortDropsLateMessages) {
  std::atomic<int> wakeUps = 0;
  // Declared outside the block so that it outlives the receiving end.
  SendPort late;
  {
    ReceivePort receive;
    receive.setWakeUp([&] { ++wakeUps; });
    late = receive.sendPort();
    late.send("before");
    EXPECT_EQ(wakeUps, 1);
    receive.close();
    EXPECT_TRUE(late.isClosed());
    late.send("after close");
    // Closing also discards "before", which was queued but not yet read.
    EXPECT_FALSE(receive.tryReceive().has_value());
    EXPECT_FALSE(receive.waitForMessage(std::chrono::milliseconds(1)));
  }
  // The receive end is gone: sending is still safe and does nothing.
  late.send("after destruction");
  EXPECT_EQ(wakeUps, 1);
  EXPECT_TRUE(SendPort().isClosed());
}

// The refused read must throw without removing the message, as the owner still finds it
// afterwards.
TEST(MessagePort, OnlyTheOwnerReads) {
  ReceivePort receive;
  receive.sendPort().send("x");
  std::thread other([&] { EXPECT_THROW(receive.tryReceive(), std::logic_error); });
  other.join();
  EXPECT_TRUE(receive.tryReceive().has_value());
}

TEST(MessagePort, WakeUpRunsOnTheSendingThread) {
  ReceivePort receive;
  std::thread::id wokenOn;
  receive.setWakeUp([&] { wokenOn = std::this_thread::get_id(); });
  std::thread sender([port = receive.sendPort()] { port.send("hi"); });
  // Taken before the join, because a joined thread no longer reports its id.
  const auto senderId = sender.get_id();
  sender.join();
  EXPECT_EQ(wokenOn, senderId);
}

}  // namespace
}  // namespace pkg_simple_runner
