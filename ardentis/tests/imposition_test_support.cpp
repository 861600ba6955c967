/*
 * Gives tests their scratch folders and fixture PDFs, and turns rendered pages into pixels that
 * can be compared. A page goes from runTool, which starts pdftoppm, through a PNG beside the PDF
 * to readPng and a packed Raster; near then compares its pixels with a fixtureColour. TempFolder
 * and FileSizeLimit undo their effect at destruction, the latter on state shared by the whole
 * process.
 */
#include "imposition_test_support.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <thread>

namespace ardentis::testing {

TempFolder::TempFolder(const std::string& name) {
  // The process id keeps test processes running side by side apart. Within one process two folders
  // of the same name are one path, and the second empties it.
  path_ = std::filesystem::path(ARDENTIS_BINARY_DIR) / "test-tmp" /
          (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string writeFixture(const TempFolder& folder, const std::string& name,
                         const std::vector<impose_fixtures::FixturePage>& pages) {
  const std::string path = folder.file(name);
  // The name may hold subfolders, as in "in/a.pdf".
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  impose_fixtures::writeFile(path, impose_fixtures::makePdf(pages));
  return path;
}

Rgb Raster::at(int x, int y) const {
  // No real pixel has negative channels, so -1 marks a point outside the raster.
  if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

static Raster fromQImage(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  Raster raster;
  raster.width = image.width();
  raster.height = image.height();
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = image.constScanLine(y);
    // Scan lines are padded to a multiple of 4 bytes, so just the pixel bytes are copied: a width
    // of 5 takes 15 of 16. Raster::at counts on rows without gaps.
    raster.rgb.insert(raster.rgb.end(), line, line + image.width() * 3);
  }
  return raster;
}

Raster readPng(const std::string& path) {
  QImage image(QString::fromStdString(path));
  if (image.isNull()) throw std::runtime_error("cannot read " + path);
  return fromQImage(image);
}

// Output holds stdout and stderr in one stream. The answer is 127 when the command cannot be
// executed and -1 when a signal ended it.
int runTool(const std::vector<std::string>& argv, std::string* output) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // Read to the end before waiting: a child blocked on a full pipe would never exit. The end
  // arrives because the parent has closed its own write end.
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Raster renderWithPdftoppm(const std::string& pdf, int page, int dpi) {
  // With -singlefile no page number is appended, so page 2 of a.pdf lands in a.pdf.render2.png.
  const std::string root = pdf + ".render" + std::to_string(page);
  const int status = runTool({"pdftoppm", "-png", "-singlefile", "-r", std::to_string(dpi), "-f",
                              std::to_string(page), "-l", std::to_string(page), pdf, root});
  if (status != 0) throw std::runtime_error("pdftoppm failed on " + pdf);
  Raster raster = readPng(root + ".png");
  std::filesystem::remove(root + ".png");
  return raster;
}

// The tolerance holds per channel and is inclusive: at 24, a difference of 24 in all three passes,
// 25 in one fails.
bool near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

Rgb fixtureColour(int pageIndex) {
  double r, g, b;
  impose_fixtures::pageColour(pageIndex, r, g, b);
  // Rounded, not truncated: 0.5 gives 127.5 and so 128.
  return {static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
          static_cast<int>(std::lround(b * 255))};
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  oldSoft_ = limit.rlim_cur;
  // The hard limit stays as it was, which lets the destructor raise the soft one again without
  // privileges.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  // By default this signal ends the process, so it is ignored before the limit takes hold.
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(oldSoft_);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, oldHandler_);
}

std::vector<std::string> filesUnder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list through the error code.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (!entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting makes results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

void afterChangeTimeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  const std::int64_t changed =
      static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  for (;;) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // Strictly later, since an equal reading would still give a new change the same stamp.
    if (static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec > changed) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace ardentis::testing
