// The whole corpus read in this one process (page count and page boxes of
// every page of every file) against one external tool process per file, as a
// caller without our reader would do it.
//   bench_rur_eridu_corpus [--runs N] [--tool pdfinfo|qpdf] [--warnings] [DIR]
// DIR defaults to the tree of scripts/fetch-corpus. Prints the median wall
// time of each side over N runs (after one warm-up run that fills the page
// cache) and their ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "rur_eridu/page_info.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path defaultCorpus() {
  if (const char* d = std::getenv("ARDENTIS_CORPUS_DIR"); d && *d) return fs::path(d) / "tree";
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) {
    return fs::path(x) / "ardentis-corpus" / "tree";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "/") / ".cache" / "ardentis-corpus" / "tree";
}

std::vector<std::string> pdfsUnder(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".pdf") out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct InProcess {
  std::size_t pages = 0;
  std::size_t unreadable = 0;
  std::size_t withWarnings = 0;
  double checksum = 0;  // keeps the boxes from being optimised away
};

InProcess readAll(const std::vector<std::string>& files, bool printWarnings) {
  InProcess r;
  for (const auto& f : files) {
    const rur_eridu::PageInfoResult info = rur_eridu::readPageInfo(f);
    if (!info.ok()) ++r.unreadable;
    if (!info.warnings.empty()) {
      ++r.withWarnings;
      if (printWarnings) std::printf("  %s: %s\n", f.c_str(), info.warnings.front().c_str());
    }
    r.pages += info.pages.size();
    for (const auto& p : info.pages) {
      if (p.media) r.checksum += p.media->width();
      if (p.trim) r.checksum += p.trim->height();
    }
  }
  return r;
}

// One process per file, its output dropped; the program by absolute path.
bool runTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> toolArgs(const std::string& tool, const std::string& file) {
  if (tool == "qpdf") return {"/usr/bin/qpdf", "--show-npages", file};
  // Every page's boxes, as our side reads them.
  return {"/usr/bin/pdfinfo", "-box", "-f", "1", "-l", "100000000", file};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::string tool = "pdfinfo";
  bool printWarnings = false;
  fs::path dir = defaultCorpus();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--tool" && i + 1 < argc) {
      tool = argv[++i];
    } else if (a == "--warnings") {
      printWarnings = true;
    } else if (!a.starts_with("--")) {
      dir = a;
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--tool pdfinfo|qpdf] [--warnings] [DIR]\n",
                   argv[0]);
      return 2;
    }
  }
  if (tool != "pdfinfo" && tool != "qpdf") {
    std::fprintf(stderr, "unknown tool %s\n", tool.c_str());
    return 2;
  }
  const std::vector<std::string> files = pdfsUnder(dir);
  if (files.empty()) {
    std::fprintf(stderr, "no PDF files under %s (scripts/fetch-corpus)\n", dir.c_str());
    return 1;
  }
  if (!fs::exists(toolArgs(tool, "")[0])) {
    std::fprintf(stderr, "%s is not installed\n", toolArgs(tool, "")[0].c_str());
    return 1;
  }
  std::uintmax_t bytes = 0;
  for (const auto& f : files) bytes += fs::file_size(f);

  // Warm-up: both sides read every file once, so the page cache holds them.
  const InProcess first = readAll(files, printWarnings);
  std::size_t toolFailures = 0;
  for (const auto& f : files) toolFailures += runTool(toolArgs(tool, f)) ? 0 : 1;

  std::vector<double> ours, theirs;
  for (int r = 0; r < runs; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    const InProcess again = readAll(files, false);
    ours.push_back(seconds(t0));
    if (again.pages != first.pages) std::fprintf(stderr, "page count changed between runs\n");
    t0 = std::chrono::steady_clock::now();
    for (const auto& f : files) runTool(toolArgs(tool, f));
    theirs.push_back(seconds(t0));
  }
  const double a = median(ours), b = median(theirs);
  std::printf("files %zu (%.1f MB), pages %zu, unreadable %zu, with reader warnings %zu\n",
              files.size(), static_cast<double>(bytes) / 1e6, first.pages, first.unreadable,
              first.withWarnings);
  std::printf("one process, our reader:  %.3f s (median of %d)\n", a, runs);
  std::printf("one %s process per file: %.3f s (median of %d; %zu exits not 0)\n", tool.c_str(), b,
              runs, toolFailures);
  std::printf("ratio %.1fx\n", b / a);
  return 0;
}
