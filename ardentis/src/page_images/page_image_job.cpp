#include "page_images/page_image_job.h"

#include <stdexcept>

#include "page_images/page_image_renderer.h"
#include "pkg_core/process_memory.h"
#include "run/input_file.h"

namespace ardentis {

std::vector<PageImagesOfFile> makePageImages(
    const std::vector<std::string>& files, const PageImageFolder& folder,
    const std::atomic<bool>* cancel, const std::function<void(const PageImagesOfFile&)>& onFile) {
  PageImageRenderer renderer(folder.path());
  renderer.setDebugOutput(nullptr);  // failures are in the answer
  PageImageNames names;
  std::vector<PageImagesOfFile> made;
  for (const std::string& file : files) {
    if (cancel && cancel->load()) break;
    PageImagesOfFile entry;
    entry.file = file;
    // Looked at before anything opens it: opening a pipe can block.
    if (inputStateOf(file) == InputState::notRegular) {
      entry.error = file + ": not a regular file";
      made.push_back(entry);
      if (onFile) onFile(made.back());
      continue;
    }
    try {
      PageImagesResult result = renderer.render(file, names, cancel);
      entry.images = std::move(result.images);
      entry.pageFailures = std::move(result.failures);
    } catch (const std::exception& e) {
      entry.error = e.what();
    }
    made.push_back(entry);
    if (onFile) onFile(made.back());
  }
  // The rendered pixels are gone; the program may now sit idle for a while.
  pkg_core::releaseFreeMemory();
  return made;
}

std::map<std::string, std::vector<std::string>> pageMapOf(
    const std::vector<PageImagesOfFile>& made) {
  std::map<std::string, std::vector<std::string>> pages;
  for (const PageImagesOfFile& entry : made) pages[entry.file] = entry.images;
  return pages;
}

std::vector<std::string> imagesOf(const std::vector<PageImagesOfFile>& made) {
  std::vector<std::string> images;
  for (const PageImagesOfFile& entry : made) {
    for (const std::string& image : entry.images) {
      if (!image.empty()) images.push_back(image);
    }
  }
  return images;
}

}  // namespace ardentis
