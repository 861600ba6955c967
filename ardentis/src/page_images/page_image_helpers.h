#pragma once

#include <optional>
#include <string>
#include <vector>

#include "page_images/page_image_job.h"

namespace ardentis {

// makePageImages with `count` helper processes. Answers nothing when no
// helper started (why in *whyNot); nothing has been written then.
std::optional<std::vector<PageImagesOfFile>> makePageImagesInHelpers(
    const std::vector<std::string>& files, const PageImageFolder& folder, PageImageNames& names,
    const PageImageCalls& calls, int count, PageImageProblem* whyNot);

// Starts `count` helpers for `folder` in the background and keeps them for
// the batches to come; nothing when no helper program is found.
void warmPageImageHelpersFor(const PageImageFolder& folder, const PageImageHelperSettings& settings,
                             int count);

// The helper program beside this program, else beside the library that
// holds this code; "" when neither has one.
std::string findPageImageHelper();

}  // namespace ardentis
