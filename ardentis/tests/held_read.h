// A read on a share that hangs: the first step of a read is held until the
// test opens it; the steps after it read as ::read does. The test learns
// when every copy of the step is gone, so also when a read left behind has
// ended.
#pragma once

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "run/stoppable_read.h"

namespace ardentis::testing {

class HeldRead {
 public:
  // The step for the code under test.
  ReadStep step() {
    auto token = std::make_shared<int>(0);
    token_ = token;
    return [state = state_, token](int fd, void* into, std::size_t most) {
      return state->read(fd, into, most);
    };
  }
  // Waits (up to a bound no machine comes near) until the first step is held.
  bool awaitHeld() {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::seconds(60),
                                    [this] { return state_->held; });
  }
  bool held() const {
    std::lock_guard lock(state_->mutex);
    return state_->held && !state_->open;
  }
  void open() {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->changed.notify_all();
  }
  int calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
  }
  // Every copy of the step is gone: no read uses it any more.
  bool ended() const { return token_.expired(); }

 private:
  struct State {
    ssize_t read(int fd, void* into, std::size_t most) {
      {
        std::unique_lock lock(mutex);
        if (++calls == 1) {
          held = true;
          changed.notify_all();
          changed.wait(lock, [this] { return open; });
        }
      }
      return ::read(fd, into, most);
    }
    mutable std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    bool held = false;
    bool open = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::weak_ptr<int> token_;
};

}  // namespace ardentis::testing
