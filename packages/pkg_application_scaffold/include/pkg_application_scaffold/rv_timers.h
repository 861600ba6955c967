// Delayed calls on the UI thread behind one interface, so the waits of the
// root view and the snack bars can be driven by a manual clock in tests.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <vector>

namespace pkg_application_scaffold {

class RVTimers {
 public:
  virtual ~RVTimers() = default;
  // Runs `call` once after `delay`, unless `context` is gone by then.
  virtual void singleShot(std::chrono::milliseconds delay, QObject* context,
                          std::function<void()> call) = 0;
  // The event loop's timers.
  static RVTimers& real();
};

// A clock that moves only when told to: advance() runs what fell due, in
// the order of their times (and of their scheduling for equal times).
class RVManualTimers final : public RVTimers {
 public:
  void singleShot(std::chrono::milliseconds delay, QObject* context,
                  std::function<void()> call) override;
  void advance(std::chrono::milliseconds by);
  std::chrono::milliseconds now() const { return now_; }
  std::size_t pending() const { return due_.size(); }

 private:
  struct Due {
    std::chrono::milliseconds at;
    std::uint64_t order;
    QPointer<QObject> context;
    std::function<void()> call;
  };
  std::vector<Due> due_;
  std::chrono::milliseconds now_{0};
  std::uint64_t nextOrder_ = 0;
};

}  // namespace pkg_application_scaffold
