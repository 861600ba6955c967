#pragma once

// One file's page images made in this process: the road below
// kPageImageHelpersFromCpus usable CPUs, when no helper can take the pages,
// and for a file too large for the helpers.

#include <cstddef>
#include <string>

#include "page_images/page_image_batch.h"
#include "page_images/page_image_folder.h"
#include "page_images/page_image_renderer.h"

namespace ardentis {

// Renders `file`, the batch's file at `place`, with the renderer's own
// encoders; failures are in the answer, never thrown, but for what
// calls.onPage throws, which leaves as it came.
PageImagesOfFile makePageImagesHere(const std::string& file, std::size_t place,
                                    const PageImageFolder& folder, PageImageNames& names,
                                    const PageImageCalls& calls);

}  // namespace ardentis
