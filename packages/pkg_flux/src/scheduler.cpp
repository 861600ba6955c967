/*
 * Keeps one task queue and one optional replacement scheduler per thread, so no locks are needed.
 */
#include "pkg_flux/scheduler.h"

namespace pkg_flux {
namespace {

thread_local MicrotaskQueue tQueue;
thread_local Scheduler* tScheduler = nullptr;

}  // namespace

std::size_t MicrotaskQueue::drain() {
  std::size_t ran = 0;
  while (!tasks_.empty()) {
    // Removed before it runs, because the task may throw or append further tasks to the queue.
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    ++ran;
    task();
  }
  return ran;
}

Scheduler& threadScheduler() { return tScheduler != nullptr ? *tScheduler : tQueue; }

void setThreadScheduler(Scheduler* scheduler) { tScheduler = scheduler; }

MicrotaskQueue& threadMicrotasks() { return tQueue; }

}  // namespace pkg_flux
