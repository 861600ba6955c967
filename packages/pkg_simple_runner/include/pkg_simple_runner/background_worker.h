#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "pkg_simple_runner/worker.h"

namespace pkg_simple_runner {

// The single long-lived background worker: one thread, started at its first
// use and reused, running one job at a time in the order handed over.
class BackgroundWorker {
 public:
  // The process-wide worker.
  static BackgroundWorker& instance();

  BackgroundWorker() = default;
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // Queues a job; the future completes when it returns or holds what it threw.
  // onFinished, when given, runs on the worker thread right after the job with
  // the failure or null; it must not throw.
  std::future<void> post(std::function<void()> job,
                         std::function<void(std::exception_ptr)> onFinished = nullptr);

  // Runs the worker's job on a copy of the parameters.
  std::future<void> run(const Worker& worker, const WorkerParameters& parameters,
                        std::function<void(std::exception_ptr)> onFinished = nullptr);

  bool isStarted() const;

 private:
  void loop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pkg_simple_runner
