/*
 * Runs delayed callbacks on single-shot QTimers, with timers_ holding those that have neither
 * fired nor been cancelled. Firing and cancel both take the entry out, so cancelling an id that
 * has already fired does nothing.
 */
#include "rv_qt_timers.h"

#include <QTimer>

#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets::detail {

RVQtTimers::~RVQtTimers() {
  for (auto& [id, timer] : timers_) delete timer;
}

pkg_rate_limit::TimerId RVQtTimers::start(std::chrono::milliseconds delay,
                                          std::function<void()> callback) {
  const pkg_rate_limit::TimerId id = next_++;
  auto* timer = new QTimer(owner_);
  timer->setSingleShot(true);
  timer->setInterval(delay);
  QObject::connect(timer, &QTimer::timeout, timer, [this, id, callback = std::move(callback)] {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    QTimer* done = it->second;
    timers_.erase(it);
    // Deleting the timer at once would destroy the lambda that is running, along with the callback
    // it is about to call.
    done->deleteLater();
    rvGuarded("timer", callback);
  });
  timers_.emplace(id, timer);
  timer->start();
  return id;
}

void RVQtTimers::cancel(pkg_rate_limit::TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

}  // namespace pkg_widgets::detail
