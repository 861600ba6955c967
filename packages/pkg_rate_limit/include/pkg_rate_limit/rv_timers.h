// One-shot timers for the rate limiters, on the owning thread.
//
// A TimerQueue keeps timers against a clock and fires the due ones when its
// owner calls runDue() (an event loop does so on each turn; tests advance a
// ManualClock). An event loop with timers of its own can implement Timers
// instead and install it with setThreadTimers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace pkg_rate_limit {

using Clock = std::function<std::chrono::steady_clock::time_point()>;
using TimerId = std::uint64_t;

class Timers {
 public:
  virtual ~Timers() = default;
  // Calls `callback` once, `delay` from now, on the owning thread.
  virtual TimerId start(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
  // Stops a timer that has not fired yet; unknown ids are ignored.
  virtual void cancel(TimerId id) = 0;
};

class TimerQueue final : public Timers {
 public:
  explicit TimerQueue(Clock clock = [] { return std::chrono::steady_clock::now(); })
      : clock_(std::move(clock)) {}

  TimerId start(std::chrono::milliseconds delay, std::function<void()> callback) override;
  void cancel(TimerId id) override;
  // Fires every timer whose time has come, earliest first (ties in start order),
  // including timers started by those callbacks when they are due too.
  std::size_t runDue();
  std::optional<std::chrono::steady_clock::time_point> nextDeadline() const;
  bool empty() const { return timers_.empty(); }

 private:
  using Key = std::pair<std::chrono::steady_clock::time_point, TimerId>;
  Clock clock_;
  std::map<Key, std::function<void()>> timers_;
  std::map<TimerId, std::chrono::steady_clock::time_point> deadlines_;
  TimerId next_ = 1;
};

// A clock that moves only when told to (tests).
class ManualClock {
 public:
  std::chrono::steady_clock::time_point now() const { return now_; }
  void advance(std::chrono::milliseconds d) { now_ += d; }
  Clock asClock() const {
    return [this] { return now_; };
  }

 private:
  std::chrono::steady_clock::time_point now_{};
};

// The timers of the calling thread: the ones set with setThreadTimers, else the
// thread's own TimerQueue on the steady clock.
Timers& threadTimers();
void setThreadTimers(Timers* timers);  // not owned; nullptr restores the queue
TimerQueue& threadTimerQueue();

}  // namespace pkg_rate_limit
