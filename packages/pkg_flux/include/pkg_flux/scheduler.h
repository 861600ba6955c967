// Where deferred work ("microtasks") runs.
//
// Action listeners never run inside the call that dispatches them: they are
// handed to the scheduler of the calling thread and run after the current task.
// By default that is the thread's own MicrotaskQueue, which its owner drains
// (threadMicrotasks().drain()) at the end of each task. An event loop can take
// over with setThreadScheduler, for example by posting each task to the loop.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

namespace pkg_flux {

using Task = std::function<void()>;

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Runs `task` later on the owning thread, after the current task, in order.
  virtual void schedule(Task task) = 0;
};

// A first-in, first-out queue of tasks run by drain().
class MicrotaskQueue final : public Scheduler {
 public:
  void schedule(Task task) override { tasks_.push_back(std::move(task)); }
  // Runs tasks until none is left, including those scheduled meanwhile; returns
  // how many ran. A task that throws propagates after being removed.
  std::size_t drain();
  bool empty() const { return tasks_.empty(); }

 private:
  std::deque<Task> tasks_;
};

// The scheduler of the calling thread: the one set with setThreadScheduler, else
// the thread's MicrotaskQueue.
Scheduler& threadScheduler();
// Installs `scheduler` for the calling thread (not owned); nullptr restores the queue.
void setThreadScheduler(Scheduler* scheduler);
MicrotaskQueue& threadMicrotasks();

}  // namespace pkg_flux
