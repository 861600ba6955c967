/*
 * Runs jobs one at a time, in the order posted, on a single thread that starts with the first job.
 * post() wraps a job with its result and queues it, run() makes such a job from a worker and a
 * copy of its parameters, and loop() takes them off the queue. mutex_ guards the queue, the stop
 * flag and the thread handle, but is free while a job runs, so a job may post another.
 */
#include "pkg_simple_runner/background_worker.h"

#include <stdexcept>

namespace pkg_simple_runner {

BackgroundWorker& BackgroundWorker::instance() {
  static BackgroundWorker worker;
  return worker;
}

BackgroundWorker::~BackgroundWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Jobs already queued still run, as loop() returns only on an empty queue, so this join waits
  // for them too.
  if (thread_.joinable()) thread_.join();
}

bool BackgroundWorker::isStarted() const {
  std::lock_guard lock(mutex_);
  return thread_.joinable();
}

std::future<void> BackgroundWorker::post(std::function<void()> job,
                                         std::function<void(std::exception_ptr)> onFinished) {
  auto promise = std::make_shared<std::promise<void>>();
  std::future<void> future = promise->get_future();
  // The promise is shared because std::function needs a copyable target and a promise can only be
  // moved.
  auto task = [job = std::move(job), onFinished = std::move(onFinished), promise]() {
    std::exception_ptr failure;
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    if (onFinished) {
      try {
        onFinished(failure);
      } catch (...) {
        // Nothing may escape the worker thread.
      }
    }
    // The future becomes ready only after onFinished has returned, so a waiter can read what that
    // callback wrote.
    if (failure) {
      promise->set_exception(failure);
    } else {
      promise->set_value();
    }
  };
  {
    std::lock_guard lock(mutex_);
    if (stopping_) throw std::logic_error("The background worker has stopped");
    jobs_.push_back(std::move(task));
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
  }
  wake_.notify_one();
  return future;
}

std::future<void> BackgroundWorker::run(const Worker& worker, const WorkerParameters& parameters,
                                        std::function<void(std::exception_ptr)> onFinished) {
  if (!worker.workerCallback) throw std::invalid_argument("The worker has no job");
  // The copy is made here, on the caller's thread, so the job never sees
  // the caller's object.
  std::shared_ptr<WorkerParameters> copy = parameters.clone();
  return post([callback = worker.workerCallback, copy]() { callback(copy); },
              std::move(onFinished));
}

void BackgroundWorker::loop() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace pkg_simple_runner
