#include "run/page_image_cache.h"

#include <algorithm>
#include <stdexcept>

#include "pkg_core/usable_machine.h"
#include "run/input_file.h"

namespace ardentis {
namespace {

// A page image prepared off the document: its size is known at once, its
// data moves into the document on first use.
class PreparedPageImage : public tp_pdf::ImageProvider {
 public:
  explicit PreparedPageImage(tp_pdf::PdfPreparedImage prepared) : prepared_(std::move(prepared)) {
    width = prepared_.width;
    height = prepared_.height;
    orientation = tp_pdf::PdfImageOrientation::topLeft;
  }

 protected:
  tp_pdf::PdfImage& buildImage(const tp_pdf::Context& context) override {
    return tp_pdf::PdfImage::fromPrepared(context.document(), std::move(prepared_));
  }

 private:
  tp_pdf::PdfPreparedImage prepared_;
};

tp_pdf::PdfPreparedImage prepareFile(const std::string& path,
                                     const std::shared_ptr<const tp_pdf::PdfSettings>& settings,
                                     tp_pdf::PdfImageScratch& scratch) {
  std::vector<std::uint8_t>& bytes = scratch.file;
  switch (readInputFile(path, bytes)) {
    case InputState::regular:
      break;
    case InputState::missing:
      throw std::runtime_error("the page image " + path + " is missing");
    case InputState::notRegular:
      throw std::runtime_error("the page image " + path + " is not a regular file");
    case InputState::unreadable:
      throw std::runtime_error("the page image " + path + " cannot be read");
  }
  if (tp_pdf::guessImageFormat(bytes) != tp_pdf::PdfImageFormat::png) {
    // The writer's own words for a file that is no image.
    throw tp_pdf::PdfException("Unable to guess the image type " + std::to_string(bytes.size()) +
                               " bytes");
  }
  return tp_pdf::prepareImageFile(bytes, settings, scratch);
}

}  // namespace

PageImageCache::PageImageCache(int threads) {
  // The CPUs this process may use, not those installed: under an affinity
  // or a CPU quota more threads only wait for each other.
  const int count = threads > 0 ? threads : pkg_core::usableCpus();
  for (int i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
}

PageImageCache::~PageImageCache() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();  // a run that failed does not wait for images it will not use
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void PageImageCache::work() {
  // Reused from image to image: memory stays flat however long the job.
  tp_pdf::PdfImageScratch scratch;
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task(scratch);  // a packaged task: its failure goes to its future
  }
}

void PageImageCache::startDocument(std::shared_ptr<const tp_pdf::PdfSettings> settings) {
  // Work queued for the previous document is no longer wanted; what runs
  // finishes into futures nobody reads.
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
  }
  entries_.clear();
  settings_ = std::move(settings);
}

void PageImageCache::prefetch(const std::string& path) {
  if (!settings_) throw std::logic_error("PageImageCache used before startDocument");
  if (entries_.count(path) != 0) return;
  auto task =
      std::make_shared<std::packaged_task<tp_pdf::PdfPreparedImage(tp_pdf::PdfImageScratch&)>>(
          [this, path, settings = settings_](tp_pdf::PdfImageScratch& scratch) {
            auto prepared = prepareFile(path, settings, scratch);
            std::lock_guard lock(mutex_);
            ++prepared_;
            return prepared;
          });
  entries_[path].pending = task->get_future();
  {
    std::lock_guard lock(mutex_);
    queue_.emplace_back([task](tp_pdf::PdfImageScratch& scratch) { (*task)(scratch); });
  }
  wake_.notify_one();
}

std::shared_ptr<tp_pdf::ImageProvider> PageImageCache::get(const std::string& path) {
  prefetch(path);
  Entry& entry = entries_.at(path);
  if (!entry.provider) {
    try {
      entry.provider = std::make_shared<PreparedPageImage>(entry.pending.get());
    } catch (...) {
      entries_.erase(path);  // a later placement tries again and fails the same way
      throw;
    }
  }
  return entry.provider;
}

int PageImageCache::preparedCount() const {
  std::lock_guard lock(mutex_);
  return prepared_;
}

}  // namespace ardentis
