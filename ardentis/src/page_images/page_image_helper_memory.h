#pragma once

// One memory cap for all the page-image helpers together, in two halves.
// One half is the files they map: the program's sealed copies, each counted
// once, sealed only when they fit beside those held (else they wait for one
// to end), so the copies never pass it and never cost a helper its page; a
// file larger than that half is made in the program. The other half is the
// helpers' own memory: past it, the helper with the most of its own is ended.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "texts/page_image_problem.h"

namespace ardentis {

class PageImageHelperMemory {
 public:
  using Clock = std::chrono::steady_clock;
  // How often the helpers' own memory is looked at.
  static constexpr std::chrono::milliseconds kWatchEvery{200};

  explicit PageImageHelperMemory(std::size_t cap) : cap_(cap) {}

  // The largest file the helpers take, and the room for all the files they
  // map together.
  std::size_t filesRoom() const { return cap_ / 2; }
  // The room for the helpers' own memory together.
  std::size_t ownRoom() const { return cap_ - filesRoom(); }

  enum class Admission {
    seal,  // sealed for the helpers now
    wait,  // until a file held ends
    here,  // too large for the helpers: made in the program
  };
  // A file of `bytes` beside the `held` bytes of the files sealed already.
  Admission admit(std::size_t bytes, std::size_t held) const;

  // Whether a look at the helpers' own memory is due; once answered true,
  // the next is kWatchEvery later.
  bool watchDue(Clock::time_point now);
  // Given each helper's own memory: the one to end (the one with the most,
  // the last of equals) when together they pass their room.
  std::optional<std::size_t> toEnd(const std::vector<std::size_t>& own) const;
  // Why that helper is ended.
  PageImageProblem overrun() const;

 private:
  std::size_t cap_;
  Clock::time_point nextWatch_{};
};

// Memory of a helper that is its own (the sealed files it maps are counted
// once, apart): its resident anonymous memory; 0 when it is gone.
std::size_t ownResidentBytes(pid_t pid);

}  // namespace ardentis
