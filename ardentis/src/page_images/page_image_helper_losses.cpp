#include "page_images/page_image_helper_losses.h"

#include <memory>

namespace ardentis {

PageImageHelperLosses::PageImageHelperLosses(int count, std::size_t files)
    : perFile_(count + 2), startsLeft_(2 * count + 8), lostOn_(files, 0) {}

bool PageImageHelperLosses::lose(int file, const PageImageProblem& why, bool replace) {
  last_ = why;
  if (replace) unreplaced_.push_back(file);
  if (file < 0) return false;
  return ++lostOn_[static_cast<std::size_t>(file)] >= perFile_;
}

int PageImageHelperLosses::replacements(bool workLeft) {
  int starts = 0;
  for (const int file : unreplaced_) {
    if (!workLeft) break;
    if (file < 0) {
      if (startsLeft_ <= 0) continue;
      --startsLeft_;
    }
    ++starts;
  }
  unreplaced_.clear();
  return starts;
}

PageImageProblem PageImageHelperLosses::noHelperLeft() const {
  PageImageProblem why{PageImageProblemKind::noHelperLeft};
  if (last_) why.cause = std::make_shared<const PageImageProblem>(*last_);
  return why;
}

PageImageProblem PageImageHelperLosses::fileEndsHelpers(int file) const {
  PageImageProblem why{PageImageProblemKind::fileEndsHelpers, {lostOn(file)}};
  if (last_) why.cause = std::make_shared<const PageImageProblem>(*last_);
  return why;
}

}  // namespace ardentis
