#include "page_images/page_image_helper.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfDocument>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "page_images/page_image_channel.h"
#include "page_images/page_image_renderer.h"
#include "page_images/png_writer.h"
#include "pkg_core/process_memory.h"

namespace ardentis {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizer reserves terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

QString key(const char* name) { return QString::fromLatin1(name); }

// The document a helper holds: the sealed file mapped read-only, so every
// helper reads the program's one copy and none holds a copy of its own.
struct OpenDocument {
  ~OpenDocument() {
    document.close();
    buffer.close();
    if (mapped != nullptr) ::munmap(mapped, size);
  }
  void* mapped = nullptr;
  std::size_t size = 0;
  QByteArray bytes;  // no copy: it points into the mapping
  QBuffer buffer;
  QPdfDocument document;
};

bool mapFile(int fd, OpenDocument& doc, PageImageProblem& why) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = {PageImageProblemKind::bytesDidNotArrive};
    return false;
  }
  // Only a file no one can change any more is read.
  const int seals = ::fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & F_SEAL_WRITE) == 0 || (seals & F_SEAL_SHRINK) == 0) {
    why = {PageImageProblemKind::bytesUnreadable};
    return false;
  }
  doc.size = static_cast<std::size_t>(st.st_size);
  if (doc.size == 0) return true;
  void* mapped = ::mmap(nullptr, doc.size, PROT_READ, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    why = {PageImageProblemKind::bytesUnreadable, {}, std::strerror(errno)};
    return false;
  }
  doc.mapped = mapped;
  doc.bytes =
      QByteArray::fromRawData(static_cast<const char*>(mapped), static_cast<qsizetype>(doc.size));
  return true;
}

QCborMap open(int fd, std::unique_ptr<OpenDocument>& held) {
  // The document held so far is let go first: it is never used again, and
  // the program counts this helper as holding no file until it answers.
  held.reset();
  if (fd < 0) {
    return {{key("op"), key("refused")},
            {key("why"), problemMessage({PageImageProblemKind::noFileWithRequest})}};
  }
  auto doc = std::make_unique<OpenDocument>();
  PageImageProblem why;
  const bool mapped = mapFile(fd, *doc, why);
  ::close(fd);
  if (!mapped) return {{key("op"), key("refused")}, {key("why"), problemMessage(why)}};
  doc->buffer.setBuffer(&doc->bytes);
  doc->buffer.open(QIODevice::ReadOnly);
  doc->document.setPassword(QString());
  doc->document.load(&doc->buffer);
  if (doc->document.error() == QPdfDocument::Error::IncorrectPassword) {
    return {{key("op"), key("refused")},
            {key("why"), problemMessage({PageImageProblemKind::needsPassword})},
            {key("password"), true}};
  }
  if (doc->document.error() != QPdfDocument::Error::None) {
    return {{key("op"), key("refused")},
            {key("why"),
             problemMessage(rasteriserOpenFailure(static_cast<int>(doc->document.error())))}};
  }
  const int pages = doc->document.pageCount();
  held = std::move(doc);
  return {{key("op"), key("opened")}, {key("pages"), pages}};
}

// A page's image name: a plain name inside the folder, nothing else.
bool plainName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
         name != QLatin1String("..") && !name.contains(QChar(0));
}

QCborMap page(const QCborMap& request, OpenDocument* held, const std::string& folder) {
  const qint64 index = request.value(key("index")).toInteger(-1);
  QCborMap answer{{key("op"), key("page")}, {key("index"), index}};
  try {
    if (held == nullptr) throw PageImageFailure(PageImageProblemKind::noDocumentOpen);
    const QString name = request.value(key("name")).toString();
    if (folder.empty() || !plainName(name)) {
      throw PageImageFailure(PageImageProblemKind::noPlaceForImage);
    }
    PageRegion region;
    region.left = request.value(key("left")).toInteger();
    region.top = request.value(key("top")).toInteger();
    region.width = request.value(key("width")).toInteger();
    region.height = request.value(key("height")).toInteger();
    region.fullWidth = request.value(key("fullWidth")).toInteger();
    region.fullHeight = request.value(key("fullHeight")).toInteger();
    if (index < 0 || index >= held->document.pageCount() || region.isEmpty()) {
      throw PageImageFailure(PageImageProblemKind::noSuchPage);
    }
    checkRegionSize(region);  // as the program checked it
    const QImage image = renderPageRegion(held->document, static_cast<int>(index), region);
    if (image.isNull()) throw PageImageFailure(PageImageProblemKind::noImage);
    writePagePng(image, (std::filesystem::path(folder) / name.toStdString()).string());
  } catch (const PageImageFailure& e) {
    answer.insert(key("error"), problemMessage(e.problem()));
  } catch (const std::exception& e) {
    // The writer's message, as the program's own encoders report it.
    answer.insert(key("error"),
                  problemMessage({PageImageProblemKind::imageNotWritten, {}, e.what()}));
  }
  return answer;
}

// Ends with the program (also when it crashes) and keeps within its memory.
void bind(const QCborMap& hello) {
  bindPageImageHelper(hello.value(key("parent")).toInteger(0));
  const qint64 addressSpace = hello.value(key("addressSpace")).toInteger(0);
  if (addressSpace > 0 && !kSanitized) {
    const rlimit limit{static_cast<rlim_t>(addressSpace), static_cast<rlim_t>(addressSpace)};
    ::setrlimit(RLIMIT_AS, &limit);
  }
}

// Maps and touches the memory of a page's image now, while the program
// waits for files: the first touch of fresh memory costs about a tenth of a
// page's rendering per megabyte on some machines, and more when helpers
// touch theirs at once. Freed, it stays on the heap for the page images.
void warmHeap() {
  constexpr std::size_t kBytes = 12 << 20;  // more than A4 at 2 px/pt
  void* block = std::malloc(kBytes);
  if (block == nullptr) return;
  // Not zero: malloc and a zeroing would become a calloc, which touches
  // nothing. The barrier keeps the writes from going with the block.
  std::memset(block, 0xff, kBytes);
  asm volatile("" : : "r"(block) : "memory");
  std::free(block);
}

}  // namespace

void bindPageImageHelper(long long parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (parent != 0 && ::getppid() != parent) ::_exit(0);  // the program is already gone
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  ::syscall(SYS_capset, &header, none);
  // Dropping capabilities made it undumpable; the sanitizers' leak check
  // needs to trace it, as before.
  ::prctl(PR_SET_DUMPABLE, 1);
}

int servePageImages(int fd) {
  // One page after another: the buffers of the last page serve the next.
  pkg_core::keepImageBuffersForReuse();
  PageImageChannel channel(fd);
  std::unique_ptr<OpenDocument> held;
  std::string folder;
  while (channel.receiveSome()) {
    while (std::optional<QCborMap> request = channel.next()) {
      const QString op = request->value(key("op")).toString();
      QCborMap answer;
      if (op == QLatin1String("hello")) {
        bind(*request);
        warmHeap();
        folder = request->value(key("folder")).toString().toStdString();
        answer = {{key("op"), key("hello")}, {key("version"), kPageImageHelperVersion}};
      } else if (op == QLatin1String("open")) {
        answer = open(channel.takeFd(), held);
      } else if (op == QLatin1String("page")) {
        answer = page(*request, held.get(), folder);
      } else if (op == QLatin1String("rest")) {
        held.reset();  // waiting for the next batch: no file is kept
        continue;
      } else {
        return 2;
      }
      if (!channel.send(answer)) return 0;
    }
    if (channel.garbage()) return 2;
  }
  return 0;
}

}  // namespace ardentis
