#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tp_pdf/pdf_image.h"
#include "tp_pdf/widgets/image.h"

namespace ardentis {

// The page images of the output document being made, beside the page
// information cache: each is read, decoded and compressed once per document,
// ahead of the sheets and on every core, while the sheets are laid out in
// order. The compressed bytes are those the writer would make itself, so
// the file does not depend on the number of threads. An image placed again
// in the same document is embedded once.
class PageImageCache {
 public:
  // threads: 0 for one per CPU this process may use.
  explicit PageImageCache(int threads = 0);
  ~PageImageCache();
  PageImageCache(const PageImageCache&) = delete;
  PageImageCache& operator=(const PageImageCache&) = delete;

  // Forgets the images of the previous document; images are prepared with
  // these settings (the new document's).
  void startDocument(std::shared_ptr<const tp_pdf::PdfSettings> settings);
  // Starts preparing the image unless it is under way or done.
  void prefetch(const std::string& path);
  // The image for the current document; waits for its preparation. Throws
  // std::runtime_error (missing or unreadable file) or tp_pdf::PdfException
  // (not decodable).
  std::shared_ptr<tp_pdf::ImageProvider> get(const std::string& path);

  int threadCount() const { return static_cast<int>(workers_.size()); }
  // Images prepared since construction (a test counts the work done).
  int preparedCount() const;

 private:
  struct Entry {
    std::future<tp_pdf::PdfPreparedImage> pending;
    std::shared_ptr<tp_pdf::ImageProvider> provider;
  };
  using Task = std::function<void(tp_pdf::PdfImageScratch&)>;
  void work();

  std::shared_ptr<const tp_pdf::PdfSettings> settings_;
  std::map<std::string, Entry> entries_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  int prepared_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace ardentis
