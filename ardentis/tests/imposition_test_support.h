#pragma once

// Helpers of the rendering and run tests: temporary folders, fixture files,
// and reading back rendered pixels.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "impose_fixtures.h"

namespace ardentis::testing {

// A fresh folder under the build tree, removed at destruction.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name);
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string writeFixture(const TempFolder& folder, const std::string& name,
                         const std::vector<impose_fixtures::FixturePage>& pages);

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// An RGB raster read from a PNG or rendered by pdftoppm.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb at(int x, int y) const;
};

Raster readPng(const std::string& path);
// Renders one page (from 1) of a PDF with pdftoppm at `dpi`.
Raster renderWithPdftoppm(const std::string& pdf, int page, int dpi);

bool near(const Rgb& a, const Rgb& b, int tolerance = 24);
Rgb fixtureColour(int pageIndex);

// While it lives, no file of this process may grow past `bytes`: a write
// past it fails as on a full disk (EFBIG, with SIGXFSZ ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  std::uint64_t oldSoft_;
  void (*oldHandler_)(int);
};

// Every file name under the folder, recursively (what a failure left behind).
std::vector<std::string> filesUnder(const std::filesystem::path& folder);

// Waits until a change to `path` made now gets another change time than the
// file has: the kernel stamps files from a clock that moves in ticks of a
// few milliseconds.
void afterChangeTimeOf(const std::string& path);

// Runs a command without a shell; answers its exit status and output.
int runTool(const std::vector<std::string>& argv, std::string* output = nullptr);

}  // namespace ardentis::testing
