// Timers on the Qt event loop for controls that were given none: each timer is
// a single-shot QTimer owned by `owner`, so it dies with the control.
#pragma once

#include <QObject>
#include <map>

#include "pkg_rate_limit/rv_timers.h"

class QTimer;

namespace pkg_widgets::detail {

class RVQtTimers final : public pkg_rate_limit::Timers {
 public:
  explicit RVQtTimers(QObject* owner) : owner_(owner) {}
  ~RVQtTimers() override;
  RVQtTimers(const RVQtTimers&) = delete;
  RVQtTimers& operator=(const RVQtTimers&) = delete;

  pkg_rate_limit::TimerId start(std::chrono::milliseconds delay,
                                std::function<void()> callback) override;
  void cancel(pkg_rate_limit::TimerId id) override;

 private:
  QObject* owner_;
  std::map<pkg_rate_limit::TimerId, QTimer*> timers_;
  pkg_rate_limit::TimerId next_ = 1;
};

}  // namespace pkg_widgets::detail
