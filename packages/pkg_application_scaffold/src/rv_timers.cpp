/*
 * Provides a shared instance that hands delayed calls to Qt's event loop, and a manual clock that
 * keeps them in a list and runs them from advance().
 */
#include "pkg_application_scaffold/rv_timers.h"

#include <QTimer>
#include <algorithm>

namespace pkg_application_scaffold {

namespace {

class QtTimers final : public RVTimers {
 public:
  void singleShot(std::chrono::milliseconds delay, QObject* context,
                  std::function<void()> call) override {
    QTimer::singleShot(delay, context, std::move(call));
  }
};

}  // namespace

RVTimers& RVTimers::real() {
  static QtTimers timers;
  return timers;
}

void RVManualTimers::singleShot(std::chrono::milliseconds delay, QObject* context,
                                std::function<void()> call) {
  due_.push_back({now_ + delay, nextOrder_++, context, std::move(call)});
}

void RVManualTimers::advance(std::chrono::milliseconds by) {
  const auto until = now_ + by;
  // Calls may schedule further calls; each pass takes the earliest one due.
  for (;;) {
    auto next = std::min_element(due_.begin(), due_.end(), [](const Due& a, const Due& b) {
      return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    if (next == due_.end() || next->at > until) break;
    // Taken out of the list before it runs, because the call may add entries and so invalidate the
    // iterator.
    Due due = std::move(*next);
    due_.erase(next);
    // Set first, so a delay started inside the call counts from its due time.
    now_ = due.at;
    if (due.context) due.call();
  }
  now_ = until;
}

}  // namespace pkg_application_scaffold
