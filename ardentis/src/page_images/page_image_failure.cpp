/*
 * Words the problem in English for what() before moving it into the exception.
 */
#include "page_images/page_image_failure.h"

#include "texts/korvo_vantor_text.h"

namespace ardentis {

PageImageFailure::PageImageFailure(PageImageProblem problem)
    : std::runtime_error(KorvoVantorTextEn().pageImageReason(problem)),
      problem_(std::move(problem)) {}

}  // namespace ardentis
