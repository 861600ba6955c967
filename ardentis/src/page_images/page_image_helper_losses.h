#pragma once

// The helpers a batch lost and what it may start in their place. A helper
// lost on a file is always replaced, but a file that ends as many helpers as
// the batch may lose on one is given up alone, so a file that crashes every
// page does not start helpers without end; helpers lost before they took
// any file (as when they die at start) are replaced while the batch's
// allowance lasts.

#include <cstddef>
#include <optional>
#include <vector>

#include "texts/page_image_problem.h"

namespace ardentis {

class PageImageHelperLosses {
 public:
  // For a batch of `count` helpers and `files` files.
  PageImageHelperLosses(int count, std::size_t files);

  // A helper ended for `why`, owing `file` (-1: none). replace: the batch
  // has begun (a helper answered), so it is to be replaced. Answers whether
  // that file has now ended as many helpers as one may.
  bool lose(int file, const PageImageProblem& why, bool replace);
  // Helpers to start now in place of those lost since the last call; none
  // when no work is left.
  int replacements(bool workLeft);
  // No helper could be started, for `why`.
  void startFailed(const PageImageProblem& why) { startFailure_ = why; }

  int lostOn(int file) const { return lostOn_[static_cast<std::size_t>(file)]; }
  const std::optional<PageImageProblem>& last() const { return last_; }
  const std::optional<PageImageProblem>& startFailure() const { return startFailure_; }
  // Why no helper is left, with the last loss as its cause.
  PageImageProblem noHelperLeft() const;
  // Why the rest of `file` is given up, with the last loss as its cause.
  PageImageProblem fileEndsHelpers(int file) const;

 private:
  int perFile_;
  int startsLeft_;
  std::vector<int> lostOn_;      // by file
  std::vector<int> unreplaced_;  // since the last replacement, by file (-1: none)
  std::optional<PageImageProblem> last_;
  std::optional<PageImageProblem> startFailure_;
};

}  // namespace ardentis
