#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ardentis {

// Hands out the page-image name of each input file of one batch (one open or
// drop): the file's name without its extension, and for a later input with
// a name already taken, that name with " (2)", " (3)", ... added.
class PageImageNames {
 public:
  std::string reserve(const std::string& inputPath);

 private:
  std::map<std::string, int> used_;
};

// Renders every page of a PDF file to a PNG page image cut to its trim box
// at 2 pixels per point. Pages are rendered and encoded on a few threads;
// names and order do not depend on it.
class PageImageRenderer {
 public:
  // imageFolder: where the images go (created with its parents when absent).
  explicit PageImageRenderer(std::string imageFolder, int threads = 0);

  // One entry per page in page order: the written image, or "" for a page
  // that could not be rendered. Throws std::runtime_error when the file
  // cannot be read or opened as a whole (nothing is written then).
  std::vector<std::string> convertPdfToImages(const std::string& file, PageImageNames& names);

  // Where the failure text of a page goes ("Error processing page: ...").
  void setDebugOutput(std::function<void(const std::string&)> debug) { debug_ = std::move(debug); }

  const std::string& imageFolder() const { return imageFolder_; }

 private:
  std::string imageFolder_;
  int threads_;
  std::function<void(const std::string&)> debug_;
};

// The folder "ardentis" in the user's private temporary folder.
std::string defaultPageImageFolder();

}  // namespace ardentis
