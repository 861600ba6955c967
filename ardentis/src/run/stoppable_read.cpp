/*
 * Runs blocking work so that its caller can leave before it ends. The work goes to a detached
 * thread, and both sides share one heap state with the end, the failure and the left-behind flag.
 * The caller asks for a stop between short waits until the work is done.
 */
#include "run/stoppable_read.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace ardentis {

ssize_t readOneStep(const ReadStep& step, int fd, void* into, std::size_t most) {
  for (;;) {
    const ssize_t n = step ? step(fd, into, most) : ::read(fd, into, most);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool unlessStopped(const std::function<bool()>& stop,
                   std::function<void(const std::atomic<bool>& leftBehind)> work) {
  if (!stop) {
    const std::atomic<bool> never = false;
    work(never);
    return true;
  }
  if (stop()) return false;
  // Held by the work's thread too: it outlives a caller that went.
  struct Shared {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    std::atomic<bool> leftBehind = false;
  };
  auto shared = std::make_shared<Shared>();
  std::thread([shared, work = std::move(work)] {
    // An exception leaving the thread would end the program, so it is carried to the caller.
    std::exception_ptr failure;
    try {
      work(shared->leftBehind);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(shared->mutex);
      shared->done = true;
      shared->failure = failure;
    }
    shared->ended.notify_all();
  }).detach();
  // done is tested and set under this mutex, so an end cannot slip in between test and wait; the
  // wait releases it.
  std::unique_lock lock(shared->mutex);
  while (!shared->done) {
    if (stop()) {
      shared->leftBehind = true;
      return false;
    }
    shared->ended.wait_for(lock, kStopLookEvery);
  }
  if (shared->failure) std::rethrow_exception(shared->failure);
  return true;
}

}  // namespace ardentis
