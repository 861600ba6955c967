// Runs the calling thread's deferred work on its Qt event loop: action listeners
// (pkg_flux) are posted as queued calls, rate-limit timers (pkg_rate_limit)
// become single-shot QTimers. Make one on the UI thread after the
// QApplication exists, and keep it for as long as the loop runs:
//
//   QApplication app(argc, argv);
//   pkg_core_ui::RVEventLoopScheduling scheduling;
//
// Without it, that work waits in the thread's own queues until drained.
#pragma once

#include <memory>

namespace pkg_core_ui {

class RVEventLoopScheduling {
 public:
  RVEventLoopScheduling();
  ~RVEventLoopScheduling();  // restores the thread's own queues
  RVEventLoopScheduling(const RVEventLoopScheduling&) = delete;
  RVEventLoopScheduling& operator=(const RVEventLoopScheduling&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pkg_core_ui
