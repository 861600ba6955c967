/*
 * Keeps timers sorted by deadline and then id, with a second map from id to deadline so that
 * cancel() can rebuild the sort key. Both maps must change together.
 */
#include "pkg_rate_limit/rv_timers.h"

namespace pkg_rate_limit {

TimerId TimerQueue::start(std::chrono::milliseconds delay, std::function<void()> callback) {
  // Ids grow, so timers with equal deadlines sort in start order.
  const TimerId id = next_++;
  const auto deadline = clock_() + delay;
  timers_.emplace(Key{deadline, id}, std::move(callback));
  deadlines_.emplace(id, deadline);
  return id;
}

void TimerQueue::cancel(TimerId id) {
  const auto it = deadlines_.find(id);
  if (it == deadlines_.end()) return;
  timers_.erase(Key{it->second, id});
  deadlines_.erase(it);
}

std::size_t TimerQueue::runDue() {
  std::size_t fired = 0;
  // The clock is read again on each pass, so a zero-delay timer started by a callback fires in
  // this same call.
  while (!timers_.empty() && timers_.begin()->first.first <= clock_()) {
    // Taken out of both maps before it is called, so the callback can start or cancel timers
    // freely.
    auto node = timers_.extract(timers_.begin());
    deadlines_.erase(node.key().second);
    ++fired;
    node.mapped()();
  }
  return fired;
}

std::optional<std::chrono::steady_clock::time_point> TimerQueue::nextDeadline() const {
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.first;
}

namespace {
thread_local TimerQueue tQueue;
thread_local Timers* tTimers = nullptr;
}  // namespace

Timers& threadTimers() { return tTimers != nullptr ? *tTimers : tQueue; }
void setThreadTimers(Timers* timers) { tTimers = timers; }
TimerQueue& threadTimerQueue() { return tQueue; }

}  // namespace pkg_rate_limit
