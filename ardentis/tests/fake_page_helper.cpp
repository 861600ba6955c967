// A page-image helper that misbehaves on page 1 (from 0) of every file, as
// FAKE_PAGE_HELPER says: "crash", "hang", "garbage" or "hog" (takes far
// more memory than allowed). Other pages get a small white image.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCborMap>
#include <QImage>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "page_images/page_image_channel.h"
#include "page_images/page_image_helper.h"
#include "page_images/png_writer.h"
#include "rur_eridu/page_info.h"

namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

int pagesOf(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return -1;
  ::close(fd);
  return static_cast<int>(rur_eridu::readPageInfo(bytes).pages.size());
}

void misbehave(int fd) {
  const std::string mode = FAKE_PAGE_HELPER;
  if (mode == "crash") ::raise(SIGSEGV);
  if (mode == "hang") {
    for (;;) ::pause();
  }
  if (mode == "garbage") {
    const char junk[] = "\xff\xff\xff\x7f this is no answer";
    (void)::write(fd, junk, sizeof junk);
    for (;;) ::pause();
  }
  if (mode == "hog") {
    const std::size_t size = std::size_t{1} << 30;
    auto* block = static_cast<char*>(::malloc(size));
    for (std::size_t i = 0; block != nullptr && i < size; i += 4096) block[i] = 1;
    for (;;) ::pause();
  }
}

}  // namespace

int main() {
  ardentis::PageImageChannel channel(0);
  std::string folder;
  while (channel.receiveSome()) {
    while (auto request = channel.next()) {
      const QString op = request->value(key("op")).toString();
      QCborMap answer;
      if (op == QLatin1String("hello")) {
        // Bound to the program as the real helper is.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != request->value(key("parent")).toInteger()) return 0;
        folder = request->value(key("folder")).toString().toStdString();
        answer = {{key("op"), key("hello")}, {key("version"), ardentis::kPageImageHelperVersion}};
      } else if (op == QLatin1String("open")) {
        answer = {{key("op"), key("opened")}, {key("pages"), pagesOf(channel.takeFd())}};
      } else if (op == QLatin1String("rest")) {
        continue;
      } else {
        const qint64 index = request->value(key("index")).toInteger();
        if (index == 1) misbehave(0);
        QImage white(8, 8, QImage::Format_RGB32);
        white.fill(Qt::white);
        ardentis::writePagePng(white, (std::filesystem::path(folder) /
                                       request->value(key("name")).toString().toStdString())
                                          .string());
        answer = {{key("op"), key("page")}, {key("index"), index}};
      }
      if (!channel.send(answer)) return 0;
    }
  }
  return 0;
}
