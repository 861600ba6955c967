#pragma once

#include <optional>
#include <string>
#include <vector>

#include "page_images/page_image_batch.h"
#include "page_images/page_image_folder.h"
#include "page_images/page_image_renderer.h"

namespace ardentis {

struct HelperBatchResult {
  // The files reported through onFile, in order from the first (and, when
  // the batch was stopped, the one cut short, marked cancelled).
  std::vector<PageImagesOfFile> made;
  // Set when no helper could take the files after `made` (none started, or
  // none could be started any more): why. Nothing of those files is kept.
  std::optional<PageImageProblem> rest;
};

// makePageImages with `count` helper processes.
HelperBatchResult makePageImagesInHelpers(const std::vector<std::string>& files,
                                          const PageImageFolder& folder, PageImageNames& names,
                                          const PageImageCalls& calls, int count);

// Starts `count` helpers for `folder` in the background and keeps them for
// the batches to come; nothing when no helper program is found.
void warmPageImageHelpersFor(const PageImageFolder& folder, const PageImageHelperSettings& settings,
                             int count);

// The helper program beside this program, else beside the library that
// holds this code; "" when neither has one.
std::string findPageImageHelper();

}  // namespace ardentis
