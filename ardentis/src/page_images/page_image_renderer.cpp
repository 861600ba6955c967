#include "page_images/page_image_renderer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfDocument>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "page_images/page_region.h"
#include "page_images/png_writer.h"
#include "pkg_core/usable_machine.h"
#include "run/input_file.h"
#include "rur_eridu/page_info.h"
#include "tp_pdf/pdf_image.h"

namespace ardentis {
namespace {

std::string fileName(const std::string& path) {
  const auto slash = path.find_last_of(path.find('\\') != std::string::npos ? "\\" : "/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string beforeLastDot(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

PageImageProblem openFailure(QPdfDocument::Error error) {
  using Kind = PageImageProblemKind;
  switch (error) {
    case QPdfDocument::Error::FileNotFound:
      return {Kind::fileNotFound};
    case QPdfDocument::Error::IncorrectPassword:
      return {Kind::needsPassword};
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return {Kind::unsupportedSecurity};
    case QPdfDocument::Error::InvalidFileFormat:
      return {Kind::invalidFileFormat};
    default:
      return {Kind::cannotOpen};
  }
}

// The writer refuses images past its limits, so such a page is refused here
// before its pixels are ever allocated.
// The rasteriser draws the whole page at a size in int pixels, so a page
// past that is refused too, though its image would fit.
std::optional<PageImageProblem> sizeRefusal(const PageRegion& region) {
  const tp_pdf::PdfDecodeLimits limits;
  const auto figures = [&](std::int64_t w, std::int64_t h) {
    return PageImageProblem{PageImageProblemKind::tooLarge,
                            {w, h, static_cast<std::int64_t>(limits.maxPixels),
                             static_cast<std::int64_t>(limits.maxDimension)}};
  };
  const auto w = static_cast<std::uint64_t>(region.width);
  const auto h = static_cast<std::uint64_t>(region.height);
  if (w > limits.maxDimension || h > limits.maxDimension || w * h > limits.maxPixels) {
    return figures(region.width, region.height);
  }
  constexpr std::int64_t kMost = std::numeric_limits<int>::max();
  if (region.fullWidth > kMost || region.fullHeight > kMost || region.left > kMost ||
      region.top > kMost) {
    // The line gives the image that would be made, not the page around it.
    return PageImageProblem{PageImageProblemKind::pageTooLargeToDraw,
                            {region.width, region.height, kMost}};
  }
  return std::nullopt;
}

// Rendered pages waiting for an encoder, with the bytes they hold.
class EncodeQueue {
 public:
  struct Job {
    int index;
    QImage image;
    std::string path;
    std::size_t reserved;  // what the job counts against the budget
  };

  EncodeQueue(std::size_t budget, int maxPages) : budget_(budget), maxPages_(maxPages) {}

  // Waits until `bytes` more fit the budget and the page count (or nothing
  // is in flight).
  void reserve(std::size_t bytes) {
    std::unique_lock lock(mutex_);
    spaceFreed_.wait(lock, [&] {
      return inFlight_ == 0 || (inFlight_ + bytes <= budget_ && pages_ < maxPages_);
    });
    inFlight_ += bytes;
    ++pages_;
  }
  void release(std::size_t bytes) {
    {
      std::lock_guard lock(mutex_);
      inFlight_ -= bytes;
      --pages_;
    }
    spaceFreed_.notify_one();  // only the rasteriser waits for space
  }
  // One page wakes one encoder; the others sleep on.
  void push(Job job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    jobAdded_.notify_one();
  }
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    jobAdded_.notify_all();
  }
  // Closes with the waiting pages dropped: the render is abandoned.
  void abandon() {
    {
      std::lock_guard lock(mutex_);
      jobs_.clear();
      closed_ = true;
    }
    jobAdded_.notify_all();
  }
  bool pop(Job& job) {
    std::unique_lock lock(mutex_);
    jobAdded_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
    if (jobs_.empty()) return false;
    job = std::move(jobs_.front());
    jobs_.pop_front();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable spaceFreed_;
  std::condition_variable jobAdded_;
  std::deque<Job> jobs_;
  std::size_t budget_;
  int maxPages_;
  std::size_t inFlight_ = 0;
  int pages_ = 0;
  bool closed_ = false;
};

void removeWritten(const std::vector<std::string>& images) {
  for (const std::string& image : images) {
    std::error_code ignored;
    if (!image.empty()) std::filesystem::remove(image, ignored);
  }
}

std::size_t bytesOf(const PageRegion& region) {
  return static_cast<std::size_t>(region.width) * static_cast<std::size_t>(region.height) * 4;
}

}  // namespace

// At most `bytes` of `text`, cut before a UTF-8 character that would not fit.
std::string cutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string PageImageNames::reserve(const std::string& inputPath) {
  const std::string base = beforeLastDot(fileName(inputPath));
  std::string name = cutUtf8(base, kMaxPageImageName);
  for (int n = 2; used_.count(name) != 0; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    name = cutUtf8(base, kMaxPageImageName - suffix.size()) + suffix;
  }
  used_[name] = 1;
  return name;
}

PageImageRenderer::PageImageRenderer(std::string imageFolder, int encoders,
                                     std::size_t memoryBudget)
    : imageFolder_(std::move(imageFolder)),
      // One core stays with the rasteriser, which must never wait for them.
      encoders_(encoders > 0 ? encoders : std::max(1, pkg_core::usableCpus() - 1)),
      memoryBudget_(memoryBudget),
      debug_([](const std::string& line) { std::cerr << line << '\n'; }) {}

std::vector<std::string> PageImageRenderer::convertPdfToImages(const std::string& file,
                                                               PageImageNames& names) {
  return render(file, names).images;
}

std::optional<PageImageSource> readPageImageSource(const std::string& file,
                                                   std::optional<FileIdentity>* read,
                                                   const ReadSteps& steps) {
  // Read once, as a regular file only: the reader and the rasteriser both
  // work on these bytes, so a pipe or a swapped file is never waited on.
  PageImageSource source;
  using Kind = PageImageProblemKind;
  FileIdentity version;
  const std::optional<InputState> state =
      readInputFileUnlessStopped(file, source.bytes, &version, steps);
  if (!state) return std::nullopt;
  switch (*state) {
    case InputState::regular:
      if (read != nullptr) *read = version;
      break;
    case InputState::missing:
      throw PageImageFailure(Kind::fileNotFound);
    case InputState::notRegular:
      throw PageImageFailure(Kind::notRegularFile);
    case InputState::unreadable:
      throw PageImageFailure(Kind::fileUnreadable);
  }
  source.info = rur_eridu::readPageInfo(source.bytes);
  checkPageInfo(source.info);
  return source;
}

void checkPageInfo(const rur_eridu::PageInfoResult& info) {
  using Kind = PageImageProblemKind;
  // Encrypted with the empty password (permissions only) reads like any file.
  if (info.status == rur_eridu::PageInfoStatus::encrypted) {
    throw PageImageFailure(info.encryption == rur_eridu::EncryptionReason::needsPassword
                               ? Kind::needsPassword
                               : Kind::unsupportedSecurity);
  }
  if (info.status == rur_eridu::PageInfoStatus::unreadable) {
    throw PageImageFailure(Kind::readerRefused, {}, info.message);
  }
}

PageImageProblem rasteriserOpenFailure(int qpdfDocumentError) {
  return openFailure(static_cast<QPdfDocument::Error>(qpdfDocumentError));
}

PageImageProblem pageCountMismatch(std::size_t readerPages, int rasteriserPages) {
  return {PageImageProblemKind::pageCountMismatch,
          {static_cast<std::int64_t>(readerPages), rasteriserPages}};
}

void checkRegionSize(const PageRegion& region) {
  if (region.isEmpty()) throw PageImageFailure(PageImageProblemKind::noArea);
  if (auto refusal = sizeRefusal(region)) throw PageImageFailure(std::move(*refusal));
}

PageRegion checkedRegionOf(const rur_eridu::PageInfo& page) {
  const PageRegion region = pageRegionOf(page);
  checkRegionSize(region);
  return region;
}

QImage renderPageRegion(QPdfDocument& document, int index, const PageRegion& region) {
  QPdfDocumentRenderOptions options;
  options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
  // checkedRegionOf keeps every value within int.
  const auto i = [](std::int64_t value) { return static_cast<int>(value); };
  options.setScaledSize(QSize(i(region.fullWidth), i(region.fullHeight)));
  options.setScaledClipRect(
      QRect(i(region.left), i(region.top), i(region.width), i(region.height)));
  return document.render(index, QSize(i(region.width), i(region.height)), options);
}

std::string pageImagePath(const std::string& folder, const std::string& name, int index) {
  return (std::filesystem::path(folder) / (name + "_" + std::to_string(index) + ".png"))
      .lexically_normal()
      .string();
}

PageImagesResult PageImageRenderer::render(const std::string& file, PageImageNames& names,
                                           const std::atomic<bool>* cancel,
                                           const std::function<void(int, int)>& onPage,
                                           std::optional<FileIdentity>* madeFrom) {
  ReadSteps steps;
  if (cancel) steps.stop = [cancel] { return cancel->load(); };
  steps.read = read_;
  const std::optional<PageImageSource> read = readPageImageSource(file, madeFrom, steps);
  if (!read) {
    PageImagesResult stopped;
    stopped.cancelled = true;
    return stopped;
  }
  const PageImageSource& source = *read;
  const rur_eridu::PageInfoResult& info = source.info;
  // The rasteriser reads the same bytes through a view: the file is held
  // once, however large (these are the files too large for the helpers).
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(source.bytes.data()),
                                            static_cast<qsizetype>(source.bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.setPassword(QString());
  document.load(&buffer);
  if (document.error() != QPdfDocument::Error::None) {
    throw PageImageFailure(openFailure(document.error()));
  }
  const int pageCount = document.pageCount();
  const int readerPages = static_cast<int>(info.pages.size());
  if (readerPages < pageCount) {
    throw PageImageFailure(pageCountMismatch(info.pages.size(), pageCount));
  }

  const std::string name = names.reserve(file);
  std::filesystem::create_directories(imageFolder_);
  PageImagesResult result;
  // One entry per page the reader counts; those the rasteriser lacks are named.
  result.images.assign(static_cast<std::size_t>(readerPages), "");
  std::mutex resultMutex;
  auto fail = [&](int index, const PageImageProblem& why) {
    std::lock_guard lock(resultMutex);
    result.failures.emplace_back(index, why);
    if (debug_) debug_(std::string("Error processing page: ") + PageImageFailure(why).what());
  };

  // Enough rendered pages waiting to keep every encoder busy; more would
  // only hold memory while the encoders catch up.
  EncodeQueue queue(memoryBudget_, 2 * encoders_);
  auto encode = [&]() noexcept {
    EncodeQueue::Job job;
    while (queue.pop(job)) {
      const std::size_t held = job.reserved;
      try {
        writePagePng(job.image, job.path);
        std::lock_guard lock(resultMutex);
        result.images[static_cast<std::size_t>(job.index)] = job.path;
      } catch (const PageImageFailure& e) {
        fail(job.index, e.problem());
      } catch (const std::exception& e) {
        fail(job.index, {PageImageProblemKind::imageNotWritten, {}, e.what()});
      } catch (...) {
        fail(job.index, {PageImageProblemKind::imageNotWritten});
      }
      job.image = QImage();
      queue.release(held);
    }
  };
  std::vector<std::thread> pool;
  const auto joinAll = [&] {
    for (auto& thread : pool) thread.join();
  };
  try {
    const int encoderCount = std::min(encoders_, std::max(pageCount, 1));
    for (int t = 0; t < encoderCount; ++t) pool.emplace_back(encode);

    for (int i = 0; i < pageCount; ++i) {
      if (cancel && cancel->load()) {
        result.cancelled = true;
        break;
      }
      try {
        const PageRegion region = checkedRegionOf(info.pages[static_cast<std::size_t>(i)]);
        const std::size_t need = bytesOf(region);
        queue.reserve(need);
        QImage image = renderPageRegion(document, i, region);
        if (image.isNull()) {
          queue.release(need);
          throw PageImageFailure(PageImageProblemKind::noImage);
        }
        queue.push({i, std::move(image), pageImagePath(imageFolder_, name, i), need});
      } catch (const PageImageFailure& e) {
        fail(i, e.problem());
      } catch (const std::exception& e) {
        fail(i, {PageImageProblemKind::failed, {}, e.what()});
      }
      // The caller's own call: what it throws ends the render.
      if (onPage) onPage(i + 1, pageCount);
    }
  } catch (...) {
    // Joined before the unwinding reaches them (a joinable thread ends the
    // process); the images already written no answer will list.
    queue.abandon();
    joinAll();
    removeWritten(result.images);
    throw;
  }
  queue.close();
  joinAll();
  for (int i = pageCount; i < readerPages && !result.cancelled; ++i) {
    fail(i, pageCountMismatch(info.pages.size(), pageCount));
  }
  std::sort(result.failures.begin(), result.failures.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return result;
}

}  // namespace ardentis
