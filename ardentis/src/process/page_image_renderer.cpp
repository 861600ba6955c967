/*
 * Turns the pages of a PDF into PNG files, several at a time. One reader supplies the page boxes
 * and QtPdf draws the pages, so both must accept the file before anything is written. The threads
 * then draw page numbers from a shared counter, and each result lands in the slot of its page. A
 * failing page is reported and leaves its slot empty, while the other pages go on.
 */
#include "process/page_image_renderer.h"

#include <QImage>
#include <QPdfDocument>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "pkg_core/rv_paths.h"
#include "process/page_region.h"
#include "process/png_writer.h"
#include "rur_eridu/page_info.h"

namespace ardentis {
namespace {

// One backslash anywhere makes the backslash the only separator: "C:\in\a.pdf" gives "a.pdf".
std::string fileName(const std::string& path) {
  const auto slash = path.find_last_of(path.find('\\') != std::string::npos ? "\\" : "/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the last extension goes: "scan.v2.pdf" becomes "scan.v2".
std::string beforeLastDot(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

QPdfDocument::Error openDocument(QPdfDocument& document, const std::string& file) {
  // load() tries the empty password; a protected file stays refused.
  return document.load(QString::fromStdString(file));
}

std::string openFailure(QPdfDocument::Error error) {
  switch (error) {
    case QPdfDocument::Error::FileNotFound:
      return "file not found";
    case QPdfDocument::Error::IncorrectPassword:
      return "the document is protected by a password";
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return "unsupported security scheme";
    case QPdfDocument::Error::InvalidFileFormat:
      return "invalid file format";
    default:
      return "the document cannot be opened";
  }
}

}  // namespace

// Tries suffixes until one is free, so generated names count as taken too: after "a.pdf" twice, a
// file "a (2).pdf" gets "a (2) (2)".
std::string PageImageNames::reserve(const std::string& inputPath) {
  const std::string base = beforeLastDot(fileName(inputPath));
  std::string name = base;
  for (int n = 2; used_.count(name) != 0; ++n) name = base + " (" + std::to_string(n) + ")";
  used_[name] = 1;
  return name;
}

PageImageRenderer::PageImageRenderer(std::string imageFolder, int threads)
    : imageFolder_(std::move(imageFolder)),
      threads_(threads > 0
                   ? threads
                   : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4)),
      debug_([](const std::string& line) { std::cerr << line << '\n'; }) {}

std::vector<std::string> PageImageRenderer::convertPdfToImages(const std::string& file,
                                                               PageImageNames& names) {
  const rur_eridu::PageInfoResult info = rur_eridu::readPageInfo(file);
  if (info.status == rur_eridu::PageInfoStatus::unreadable ||
      info.status == rur_eridu::PageInfoStatus::encrypted) {
    throw std::runtime_error(file + ": " + info.message);
  }
  QPdfDocument probe;
  const QPdfDocument::Error opened = openDocument(probe, file);
  if (opened != QPdfDocument::Error::None) {
    throw std::runtime_error(file + ": " + openFailure(opened));
  }
  const int pageCount = probe.pageCount();
  // The threads index the reader's pages by the rasteriser's page number, so a shorter list would
  // be read past its end.
  if (static_cast<int>(info.pages.size()) < pageCount) {
    throw std::runtime_error(file + ": the reader finds " + std::to_string(info.pages.size()) +
                             " pages, the rasteriser " + std::to_string(pageCount));
  }
  probe.close();

  // Reserved only after the checks, so a refused file uses up no name.
  const std::string name = names.reserve(file);
  std::filesystem::create_directories(imageFolder_);
  std::vector<std::string> images(static_cast<std::size_t>(pageCount));
  std::atomic<int> next = 0;
  std::mutex debugMutex;

  auto renderPages = [&]() {
    // PDFium is serialised inside QtPdf; a document per thread keeps the
    // objects apart while encoding runs in parallel.
    QPdfDocument document;
    // Returns before taking a number, so the pages are left to the threads that could open the
    // file.
    if (openDocument(document, file) != QPdfDocument::Error::None) return;
    for (int i = next++; i < pageCount; i = next++) {
      try {
        const PageRegion region = pageRegionOf(info.pages[static_cast<std::size_t>(i)]);
        if (region.isEmpty()) throw std::runtime_error("the page has no area");
        QPdfDocumentRenderOptions options;
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        // The scaled size is the whole page and the clip cuts out the trim box. Media 0 0 612 792
        // with trim 10 20 602 772 gives 1224 x 1584, clipped at (20, 40) to 1184 x 1504.
        options.setScaledSize(QSize(region.fullWidth, region.fullHeight));
        options.setScaledClipRect(QRect(region.left, region.top, region.width, region.height));
        QImage image = document.render(i, QSize(region.width, region.height), options);
        if (image.isNull()) throw std::runtime_error("the rasteriser gave no image");
        const std::string path =
            (std::filesystem::path(imageFolder_) / (name + "_" + std::to_string(i) + ".png"))
                .lexically_normal()
                .string();
        writePagePng(image, path);
        // Set only once the file is written. No lock is needed, as no two threads get the same
        // index.
        images[static_cast<std::size_t>(i)] = path;
      } catch (const std::exception& e) {
        std::lock_guard lock(debugMutex);
        if (debug_) debug_(std::string("Error processing page: ") + e.what());
      }
    }
  };

  // An exception leaving a thread ends the program; one leaving the caller's own share would
  // unwind past threads not yet joined, with the same result.
  auto work = [&]() noexcept {
    try {
      renderPages();
    } catch (...) {
      // Pages this thread could not take stay without an image.
    }
  };

  // The caller is one of the workers: a count of 4 starts 3 threads. With no pages nothing starts
  // and the list is empty.
  const int threadCount = std::min(threads_, pageCount);
  std::vector<std::thread> pool;
  for (int t = 1; t < threadCount; ++t) pool.emplace_back(work);
  if (threadCount > 0) work();
  for (auto& thread : pool) thread.join();
  return images;
}

std::string defaultPageImageFolder() {
  return pkg_core::RVPaths::instance().privateTmp("ardentis");
}

}  // namespace ardentis
