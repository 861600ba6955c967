/*
 * Tests the debouncer through its throttler wrapper, and the timer queue by itself, on a clock
 * moved by hand. The fixture records each output as text with its time, such as "5@100", so one
 * comparison checks values, order and timing. Tests move time with at() and feed the source
 * between the moves.
 */
#include "pkg_rate_limit/rv_debouncer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "pkg_rate_limit/rv_throttler.h"

namespace pkg_rate_limit {
namespace {

using namespace std::chrono_literals;

// Drives one debounced stream on a manual clock and records what comes out,
// with the time it came out.
class DebouncerTest : public ::testing::Test {
 protected:
  DebouncerTest() : timers(clock.asClock()) {}

  void listen(bool leading = true, bool trailing = true, bool cancelOnError = false) {
    debouncer = std::make_shared<RVDebouncer<int>>(100ms, 100ms, leading, trailing, &timers);
    pkg_flux::StreamHandlers<int> h;
    h.onData = [this](const int& v) { out.push_back(std::to_string(v) + "@" + now()); };
    h.onError = [this](const std::exception_ptr&) { out.push_back("error@" + now()); };
    h.onDone = [this] { out.push_back("done@" + now()); };
    h.cancelOnError = cancelOnError;
    // The temporary throttler may go once bind() returns, because the bound stream copies the
    // settings. The subscription has to be kept: the source and the timers hold the run only
    // weakly, so dropping it would end the output.
    subscription = RVThrottler<int>(debouncer).bind(source.stream())->listen(std::move(h));
  }
  std::string now() {
    return std::to_string((clock.now() - std::chrono::steady_clock::time_point{}) / 1ms);
  }
  // Moves to an absolute time, not by a step; times must not decrease from call to call.
  void at(int ms) {
    const auto target = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(ms);
    // Step so each timer fires at its own deadline.
    while (auto next = timers.nextDeadline()) {
      if (*next > target) break;
      // Stopping at each deadline makes an output carry the time its window ended; a single jump
      // from 80 to 300 would record 5@300 instead of 5@100.
      clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(*next - clock.now()));
      timers.runDue();
    }
    clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(target - clock.now()));
    timers.runDue();
  }

  // Declared before timers, whose clock function keeps a pointer to this object.
  ManualClock clock;
  TimerQueue timers;
  pkg_flux::StreamController<int> source;
  std::shared_ptr<RVDebouncer<int>> debouncer;
  std::shared_ptr<pkg_flux::StreamSubscription> subscription;
  std::vector<std::string> out;
};

// Event 1 opens the window from 0 to 100; events 2 to 5, at 20 to 80, overwrite one another as the
// pending value, so just 5 is left at 100.
TEST_F(DebouncerTest, BurstGivesFirstAtOnceAndLastAtWindowEnd) {
  listen();
  for (int i = 1; i <= 5; ++i) {
    at((i - 1) * 20);
    source.add(i);
  }
  at(300);
  EXPECT_EQ(out, (std::vector<std::string>{"1@0", "5@100"}));
}

struct EndsCase {
  bool leading, trailing;
  std::vector<std::string> want;
};

class DebouncerEndsTest : public DebouncerTest, public ::testing::WithParamInterface<EndsCase> {};

// With leading off, 1 is stored as pending and still opens the window at 0, so 5 comes out at 100.
// With both off a window opens but nothing is stored or passed.
TEST_P(DebouncerEndsTest, LeadingAndTrailingChooseWhichEndOfABurstPasses) {
  listen(GetParam().leading, GetParam().trailing);
  for (int i = 1; i <= 5; ++i) {
    at((i - 1) * 20);
    source.add(i);
  }
  at(300);
  EXPECT_EQ(out, GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Ends, DebouncerEndsTest,
                         ::testing::Values(EndsCase{true, true, {"1@0", "5@100"}},
                                           EndsCase{false, true, {"5@100"}},
                                           EndsCase{true, false, {"1@0"}},
                                           EndsCase{false, false, {}}));

// Event 2 opens a window from 150 to 250, in which 4 replaces 3 and comes out at 250. That
// trailing output opens no window of its own, so 5 passes at once at 400.
TEST_F(DebouncerTest, TimelineOfSingleAndSpreadEvents) {
  listen();
  at(0);
  source.add(1);  // alone: at once, nothing at the window end
  at(150);
  source.add(2);  // 150 ms after the first: at once
  at(200);
  source.add(3);  // within 2's window, which is not extended
  at(240);
  source.add(4);
  at(400);
  source.add(5);
  at(1000);
  EXPECT_EQ(out, (std::vector<std::string>{"1@0", "2@150", "4@250", "5@400"}));
}

// Closing inside a window just marks the source as done; the window's end then sends the pending 2
// and done, in that order.
TEST_F(DebouncerTest, SourceEndClosesAfterThePendingEvent) {
  listen();
  source.add(1);
  at(10);
  source.add(2);
  source.close();
  at(500);
  EXPECT_EQ(out, (std::vector<std::string>{"1@0", "2@100", "done@100"}));
}

TEST_F(DebouncerTest, SourceEndWithoutWindowClosesAtOnce) {
  listen();
  source.close();
  EXPECT_EQ(out, (std::vector<std::string>{"done@0"}));
}

// An error neither waits for the open window nor closes it, hence error@0. The window has ended by
// 200, so 2 passes at once.
TEST_F(DebouncerTest, ErrorsPassOrEndTheStream) {
  listen();
  source.add(1);
  source.addError(std::make_exception_ptr(std::runtime_error("x")));
  at(200);
  source.add(2);
  EXPECT_EQ(out, (std::vector<std::string>{"1@0", "error@0", "2@200"}));

  out.clear();
  pkg_flux::StreamController<int> second;
  source.close();
  clock = ManualClock();
  // Drops the first stream's window, open since 200, so its delayed done cannot reach the cleared
  // output. The debouncer's pointer to timers stays valid because the object is assigned in place.
  timers = TimerQueue(clock.asClock());
  // A fresh source with cancel-on-error: the error ends the output.
  auto d = std::make_shared<RVDebouncer<int>>(100ms, 100ms, true, true, &timers);
  pkg_flux::StreamHandlers<int> h;
  h.onData = [this](const int& v) { out.push_back(std::to_string(v)); };
  h.onError = [this](const std::exception_ptr&) { out.push_back("error"); };
  h.onDone = [this] { out.push_back("done"); };
  h.cancelOnError = true;
  auto sub = d->bind(second.stream())->listen(std::move(h));
  second.add(1);
  second.add(2);
  second.addError(std::make_exception_ptr(std::runtime_error("x")));
  second.add(3);
  at(500);
  // The pending 2 is lost, as the error stops the window's timer before it is passed on; 3 comes
  // too late.
  EXPECT_EQ(out, (std::vector<std::string>{"1", "error"}));
  EXPECT_TRUE(timers.empty());
}

// The timer is removed along with the source subscription, so the pending 2 is not sent.
TEST_F(DebouncerTest, CancelStopsTheWindowAndTheSource) {
  listen();
  source.add(1);
  source.add(2);
  subscription->cancel();
  EXPECT_TRUE(timers.empty());
  EXPECT_FALSE(source.hasListener());
  at(500);
  EXPECT_EQ(out, (std::vector<std::string>{"1@0"}));
}

TEST_F(DebouncerTest, PauseHoldsEventsUntilResume) {
  listen();
  subscription->pause();
  source.add(1);
  EXPECT_TRUE(out.empty());
  subscription->resume();
  EXPECT_EQ(out, (std::vector<std::string>{"1@0"}));
}

// bind() merely wraps the source; a window needs a listen() first.
TEST_F(DebouncerTest, NothingHappensUntilListened) {
  auto d = std::make_shared<RVDebouncer<int>>(100ms, 100ms, true, true, &timers);
  auto stream = d->bind(source.stream());
  source.add(1);
  EXPECT_TRUE(timers.empty());
  EXPECT_EQ(d->duration(), 100ms);
  EXPECT_EQ(d->maxWait(), 100ms);
}

// At 15 ms the cancelled timer is gone and one 10 ms timer fires; at 25 ms the 20 ms one follows.
// Cancelling the unknown id 12345 has no effect.
TEST(TimerQueueTest, FiresDueTimersInOrderAndSkipsCancelled) {
  ManualClock clock;
  TimerQueue q(clock.asClock());
  std::vector<int> fired;
  q.start(20ms, [&] { fired.push_back(2); });
  const TimerId cancelled = q.start(10ms, [&] { fired.push_back(99); });
  q.start(10ms, [&] { fired.push_back(1); });
  q.cancel(cancelled);
  q.cancel(12345);
  clock.advance(15ms);
  EXPECT_EQ(q.runDue(), 1u);
  clock.advance(10ms);
  EXPECT_EQ(q.runDue(), 1u);
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  EXPECT_TRUE(q.empty());
}

}  // namespace
}  // namespace pkg_rate_limit
