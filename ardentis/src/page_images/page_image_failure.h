#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "texts/page_image_problem.h"

namespace ardentis {

// A failure that stops a file or a page; what() is the English wording, for
// debug output and tools.
class PageImageFailure : public std::runtime_error {
 public:
  explicit PageImageFailure(PageImageProblem problem);
  explicit PageImageFailure(PageImageProblemKind kind, std::vector<std::int64_t> figures = {},
                            std::string detail = {}, std::string path = {})
      : PageImageFailure(
            PageImageProblem(kind, std::move(figures), std::move(detail), std::move(path))) {}
  const PageImageProblem& problem() const { return problem_; }

 private:
  PageImageProblem problem_;
};

}  // namespace ardentis
