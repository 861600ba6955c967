// A page-image helper that misbehaves as FAKE_PAGE_HELPER says. On page 1
// (from 0) of every file:
//   crash    crashes;   hang   never answers;   garbage   answers no message;
//   hog      takes far more memory than allowed;
//   fd       answers with a descriptor attached;
//   lie      says the page is done without writing it;
//   partial  dies while its image is half written.
// On the first page a helper takes:
//   leak     the first two helpers of the folder each keep 60% of the
//            helpers' own memory (half the cap, which the hello's address
//            space tells), so one stays under it and two pass it together;
//            each holds that page until the other has ended.
// At other moments:
//   crashopen  crashes while opening a file that holds "%crash-at-open";
//   refuse     lets go of the file it held at every open, as the real helper
//              does, takes a second over a file that holds "%slow-open" and
//              refuses one that holds "%refuse-at-open"; a page while it
//              holds no file is refused as the real helper refuses it;
//   exit       closes its channel before its hello, then exits with code 3;
//   tamper     bound as the real helper, tries all the while to write into
//              the program's memory files (/proc/<program>/fd), and leaves
//              "tampered" in the image folder when a write got through.
// Other pages get a small white image.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCborMap>
#include <QImage>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "page_images/page_image_channel.h"
#include "page_images/page_image_helper.h"
#include "page_images/png_writer.h"
#include "pkg_core/file_output.h"
#include "rur_eridu/page_info.h"

namespace {

const std::string kMode = FAKE_PAGE_HELPER;

QString key(const char* name) { return QString::fromLatin1(name); }

// The file's bytes mapped, as the real helper maps them: a fake holds no
// copy of its own, so its memory is its own working set only.
struct Mapped {
  ~Mapped() {
    if (data != nullptr) ::munmap(data, size);
  }
  std::span<const std::uint8_t> bytes() const {
    return {static_cast<const std::uint8_t*>(data), size};
  }
  void* data = nullptr;
  std::size_t size = 0;
};

void map(int fd, Mapped& mapped) {
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
    void* data =
        ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (data != MAP_FAILED) {
      mapped.data = data;
      mapped.size = static_cast<std::size_t>(st.st_size);
    }
  }
  if (fd >= 0) ::close(fd);
}

void misbehave(const std::string& target) {
  if (kMode == "crash") ::raise(SIGSEGV);
  if (kMode == "hang") {
    for (;;) ::pause();
  }
  if (kMode == "garbage") {
    const char junk[] = "\xff\xff\xff\x7f this is no answer";
    (void)::write(0, junk, sizeof junk);
    for (;;) ::pause();
  }
  if (kMode == "hog") {
    const std::size_t size = std::size_t{1} << 30;
    auto* block = static_cast<char*>(::malloc(size));
    for (std::size_t i = 0; block != nullptr && i < size; i += 4096) block[i] = 1;
    for (;;) ::pause();
  }
  if (kMode == "partial") {
    // Its temporary file is made at once; the image never gets further.
    auto* out = new pkg_core::FileOutput(target);
    (void)out;
    ::raise(SIGKILL);
  }
}

// Keeps `size` bytes, touched, for as long as the helper lives.
void keep(std::size_t size) {
  static std::vector<std::unique_ptr<char[]>> kept;
  kept.push_back(std::make_unique<char[]>(size));
  for (std::size_t i = 0; i < size; i += 4096) kept.back()[i] = 1;
}

// The process id written in `path`; 0 while there is none yet.
long pidIn(const std::string& path) {
  std::ifstream in(path);
  long pid = 0;
  return in >> pid ? pid : 0;
}

// One of the first two helpers of the folder: it keeps its share and waits
// until the other one has ended. Later helpers leak nothing.
void leakOnce(const std::string& folder, std::size_t ownMemory) {
  for (int slot = 0; slot < 2; ++slot) {
    const std::string mine = folder + "/leak-" + std::to_string(slot);
    const int fd = ::open(mine.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    const std::string pid = std::to_string(::getpid()) + "\n";
    (void)::write(fd, pid.data(), pid.size());
    ::close(fd);
    keep(ownMemory / 5 * 3);
    const std::string other = folder + "/leak-" + std::to_string(1 - slot);
    for (;;) {
      const long pid = pidIn(other);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

// Tries to write into every memory file of the program it can open.
void tamper(const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(::getppid()) + "/fd";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::ofstream(folder + "/tried").put('x');
  while (std::chrono::steady_clock::now() < until) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
      std::error_code linkError;
      const std::string link = std::filesystem::read_symlink(entry.path(), linkError).string();
      if (link.find("memfd:") == std::string::npos) continue;
      const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) continue;
      if (::pwrite(fd, "XXXX", 4, 0) == 4) std::ofstream(folder + "/tampered").put('x');
      ::close(fd);
    }
  }
}

}  // namespace

int main() {
  ardentis::PageImageChannel channel(0);
  if (kMode == "exit") {
    channel.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 3;
  }
  std::string folder;
  std::size_t ownMemory = 0;  // of all helpers together
  bool holding = false;
  bool leaked = false;
  while (channel.receiveSome()) {
    while (auto request = channel.next()) {
      const QString op = request->value(key("op")).toString();
      QCborMap answer;
      int passFd = -1;
      if (op == QLatin1String("hello")) {
        const auto parent = request->value(key("parent")).toInteger();
        folder = request->value(key("folder")).toString().toStdString();
        // The address space is 2.5 times the cap; the helpers' own memory half the cap.
        ownMemory = static_cast<std::size_t>(request->value(key("addressSpace")).toInteger()) / 5;
        if (kMode == "tamper") {
          ardentis::bindPageImageHelper(parent);  // as the real helper is
          std::thread([folder] { tamper(folder); }).detach();
        } else {
          ::prctl(PR_SET_PDEATHSIG, SIGKILL);
          if (::getppid() != parent) return 0;
        }
        answer = {{key("op"), key("hello")}, {key("version"), ardentis::kPageImageHelperVersion}};
      } else if (op == QLatin1String("open")) {
        Mapped mapped;
        map(channel.takeFd(), mapped);
        const std::span<const std::uint8_t> bytes = mapped.bytes();
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (kMode == "crashopen" && text.find("%crash-at-open") != std::string_view::npos) {
          ::raise(SIGSEGV);
        }
        holding = false;
        if (kMode == "refuse" && text.find("%slow-open") != std::string_view::npos) {
          std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        if (kMode == "refuse" && text.find("%refuse-at-open") != std::string_view::npos) {
          answer = {{key("op"), key("refused")},
                    {key("why"), ardentis::problemMessage(
                                     {ardentis::PageImageProblemKind::invalidFileFormat})}};
        } else {
          holding = true;
          answer = {{key("op"), key("opened")},
                    {key("pages"), static_cast<int>(rur_eridu::readPageInfo(bytes).pages.size())}};
        }
      } else if (op == QLatin1String("rest")) {
        continue;
      } else {
        const qint64 index = request->value(key("index")).toInteger();
        const std::string target =
            (std::filesystem::path(folder) / request->value(key("name")).toString().toStdString())
                .string();
        if (index == 1) misbehave(target);
        if (kMode == "leak" && !leaked) {
          leaked = true;
          leakOnce(folder, ownMemory);
        }
        answer = {{key("op"), key("page")}, {key("index"), index}};
        if (kMode == "refuse" && !holding) {
          answer.insert(key("error"),
                        ardentis::problemMessage({ardentis::PageImageProblemKind::noDocumentOpen}));
          if (!channel.send(answer)) return 0;
          continue;
        }
        if (index == 1 && kMode == "fd") passFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (index != 1 || kMode != "lie") {
          QImage white(8, 8, QImage::Format_RGB32);
          white.fill(Qt::white);
          ardentis::writePagePng(white, target);
        }
      }
      if (!channel.send(answer, passFd)) return 0;
      if (passFd >= 0) ::close(passFd);
    }
  }
  return 0;
}
