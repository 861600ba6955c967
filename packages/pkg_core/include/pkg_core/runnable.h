#pragma once

namespace pkg_core {

// A unit of work; run() returns when the work is done (it may block the calling
// thread, so run it on a worker).
class Runnable {
 public:
  virtual ~Runnable() = default;
  virtual void run() = 0;
};

}  // namespace pkg_core
