/*
 * Runs flux tasks and rate-limit timers on the Qt event loop of the thread that creates an
 * RVEventLoopScheduling. The constructor registers a scheduler and a timer source, and the
 * destructor unregisters both before they are destroyed. Tasks are queued to a context object that
 * also parents the timers, and both kinds of callback go through runGuarded, so an exception ends
 * up in the log.
 */
#include "pkg_core_ui/rv_event_loop_scheduling.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <exception>
#include <map>
#include <string>

#include "pkg_core/logging.h"
#include "pkg_flux/scheduler.h"
#include "pkg_rate_limit/rv_timers.h"

namespace pkg_core_ui {
namespace {

// Exceptions must not cross the event loop.
void runGuarded(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    pkg_core::Logger("RVEventLoopScheduling").severe(std::string("Task threw: ") + e.what());
  } catch (...) {
    pkg_core::Logger("RVEventLoopScheduling").severe("Task threw");
  }
}

class LoopScheduler final : public pkg_flux::Scheduler {
 public:
  explicit LoopScheduler(QObject* context) : context_(context) {}
  void schedule(pkg_flux::Task task) override {
    // Queued even for a call from the same thread, so schedule() returns before the task runs.
    // Tasks still pending when context_ is destroyed are dropped.
    QMetaObject::invokeMethod(
        context_, [task = std::move(task)] { runGuarded(task); }, Qt::QueuedConnection);
  }

 private:
  QObject* context_;
};

class LoopTimers final : public pkg_rate_limit::Timers {
 public:
  explicit LoopTimers(QObject* context) : context_(context) {}
  ~LoopTimers() override {
    for (auto& [id, timer] : timers_) delete timer;
  }

  pkg_rate_limit::TimerId start(std::chrono::milliseconds delay,
                                std::function<void()> callback) override {
    const pkg_rate_limit::TimerId id = next_++;
    auto* timer = new QTimer(context_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, context_, [this, id, callback = std::move(callback)] {
      cancel(id);  // forget it before the callback may start another
      runGuarded(callback);
    });
    timers_.emplace(id, timer);
    timer->start(delay);
    return id;
  }

  void cancel(pkg_rate_limit::TimerId id) override {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    // The timeout handler calls cancel() while its own timer is still emitting. An immediate
    // delete would destroy that timer and the callback stored in its connection.
    it->second->deleteLater();
    timers_.erase(it);
  }

 private:
  QObject* context_;
  std::map<pkg_rate_limit::TimerId, QTimer*> timers_;
  pkg_rate_limit::TimerId next_ = 1;
};

}  // namespace

struct RVEventLoopScheduling::Impl {
  // Declared first, so destroyed last: timers must delete its QTimers before their parent would do
  // the same.
  QObject context;
  LoopScheduler scheduler{&context};
  LoopTimers timers{&context};
};

RVEventLoopScheduling::RVEventLoopScheduling() : impl_(std::make_unique<Impl>()) {
  pkg_flux::setThreadScheduler(&impl_->scheduler);
  pkg_rate_limit::setThreadTimers(&impl_->timers);
}

RVEventLoopScheduling::~RVEventLoopScheduling() {
  pkg_flux::setThreadScheduler(nullptr);
  pkg_rate_limit::setThreadTimers(nullptr);
}

}  // namespace pkg_core_ui
