#pragma once

// Reading an input file so that no stop waits on the file system: the file
// is read in steps of kReadStepBytes (well under a second on a share at
// 1 MB/s), on a thread of its own, while the caller waits and looks at its
// stop flag every few milliseconds. Once stopped, the caller goes at once;
// the read in hand is left to end on its own thread, which reads no further
// step and lets go of what it holds. Nothing it touches is the caller's.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

namespace ardentis {

// A few hundred KB: one step takes well under a second at 1 MB/s.
inline constexpr std::size_t kReadStepBytes = std::size_t{256} << 10;
// How often a caller waiting for a read looks at its stop flag.
inline constexpr std::chrono::milliseconds kStopLookEvery{10};

// One step of a read, as ::read(fd, into, most). Tests hand in a slow or
// held one.
using ReadStep = std::function<ssize_t(int fd, void* into, std::size_t most)>;

struct ReadSteps {
  // Asked while the caller waits; none: the read runs on the caller's
  // thread to its end.
  std::function<bool()> stop;
  // ::read when none.
  ReadStep read;
};

// One step through `step` (::read when empty), again after EINTR.
ssize_t readOneStep(const ReadStep& step, int fd, void* into, std::size_t most);

// Runs `work` on a thread of its own and waits for its end, asking `stop`
// every kStopLookEvery; rethrows what `work` threw. Answers false at once
// when `stop` says so first: `work` is then left to end on its own and sees
// `leftBehind` set, which it looks at between its steps. With no `stop`,
// runs `work` on this thread.
bool unlessStopped(const std::function<bool()>& stop,
                   std::function<void(const std::atomic<bool>& leftBehind)> work);

}  // namespace ardentis
