// Our page list against QtPdf's (PDFium) on real-world files fetched by
// scripts/fetch-corpus. Skips when the corpus is absent.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPdfDocument>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "rur_eridu/page_info.h"

namespace {

// A set ARDENTIS_CORPUS_DIR wins, even when its value is empty, while an empty XDG_CACHE_HOME
// counts as unset and falls through to HOME. With none of the three, cache stays empty and the
// result is a path relative to the working directory.
std::filesystem::path corpusDir() {
  if (const char* dir = std::getenv("ARDENTIS_CORPUS_DIR"))
    return std::filesystem::path(dir) / "tree";
  std::filesystem::path cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
    cache = xdg;
  } else if (const char* home = std::getenv("HOME")) {
    cache = std::filesystem::path(home) / ".cache";
  }
  return cache / "ardentis-corpus" / "tree";
}

// An absent directory gives an empty list, which both tests turn into a skip. The extension
// comparison is case-sensitive, so a name ending in ".PDF" is left out.
std::vector<std::filesystem::path> corpusFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  const auto dir = corpusDir();
  if (!std::filesystem::is_directory(dir, ec)) return files;
  // Passing the error code makes a failed open or step end the walk instead of throwing, so files
  // found before the failure are still returned.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file() && it->path().extension() == ".pdf") files.push_back(it->path());
  }
  // Directory iteration has no set order; sorting keeps reports comparable between runs.
  std::sort(files.begin(), files.end());
  return files;
}

struct Rect {
  double l, b, r, t;
  // Also true for inverted edges, which is what intersecting two boxes that don't overlap
  // produces.
  bool empty() const { return r - l <= 0 || t - b <= 0; }
};

// A PDF rectangle may name either pair of opposite corners: 612 792 0 0 becomes 0 0 612 792. The
// min/max arithmetic in pageSize relies on this ordering.
Rect normalised(const rur_eridu::PageBox& box) {
  return {std::min(box.llx, box.urx), std::min(box.lly, box.ury), std::max(box.llx, box.urx),
          std::max(box.lly, box.ury)};
}

// The visible page as a viewer sizes it: the crop box within the media box
// (a missing media box is US letter), turned by the rotation.
std::pair<double, double> pageSize(const rur_eridu::PageInfo& p) {
  Rect media = p.media ? normalised(*p.media) : Rect{0, 0, 612, 792};
  // A media box without area is treated like a missing one.
  if (media.empty()) media = {0, 0, 612, 792};
  Rect box = media;
  if (p.crop) {
    const Rect crop = normalised(*p.crop);
    if (!crop.empty()) {
      // For media 0 0 612 792 and crop -10 10 700 500 this gives 0 10 612 500, a page of 612 x
      // 490. A crop box without area never gets here and leaves the media box in force.
      box = {std::max(crop.l, media.l), std::max(crop.b, media.b), std::min(crop.r, media.r),
             std::min(crop.t, media.t)};
      // A crop wholly outside the media box yields a 0 x 0 page rather than a negative width or
      // height.
      if (box.empty()) box = {0, 0, 0, 0};
    }
  }
  const double w = box.r - box.l, h = box.t - box.b;
  // Expects a rotation already reduced to 0-359; a quarter turn either way swaps the sides.
  return (p.rotate == 90 || p.rotate == 270) ? std::pair{h, w} : std::pair{w, h};
}

TEST(Corpus, PageCountsAndSizesMatchQtPdf) {
  const auto files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus under " << corpusDir() << " (scripts/fetch-corpus)";
  int matchedFiles = 0, matchedPages = 0, qtRefused = 0;
  std::vector<std::string> mismatches;
  for (const auto& file : files) {
    QPdfDocument qt;
    // A file QtPdf can't open offers nothing to compare with, so it is counted but is no mismatch.
    // A file that QtPdf opens and our reader fails on is one.
    if (qt.load(QString::fromStdString(file.string())) != QPdfDocument::Error::None) {
      ++qtRefused;
      continue;
    }
    const rur_eridu::PageInfoResult ours = rur_eridu::readPageInfo(file.string());
    if (!ours.ok()) {
      mismatches.push_back(file.string() + ": " + ours.message);
      continue;
    }
    // Must come before the page loop, which indexes our list with QtPdf's page numbers.
    if (static_cast<int>(ours.pages.size()) != qt.pageCount()) {
      mismatches.push_back(file.string() + ": " + std::to_string(ours.pages.size()) +
                           " pages, QtPdf " + std::to_string(qt.pageCount()));
      continue;
    }
    bool same = true;
    for (int i = 0; i < qt.pageCount(); ++i) {
      const QSizeF want = qt.pagePointSize(i);
      const auto [w, h] = pageSize(ours.pages[static_cast<std::size_t>(i)]);
      // A hundredth of a point of slack keeps rounding differences from counting.
      if (std::abs(w - want.width()) > 0.01 || std::abs(h - want.height()) > 0.01) {
        mismatches.push_back(file.string() + " page " + std::to_string(i + 1) + ": " +
                             std::to_string(w) + " x " + std::to_string(h) + ", QtPdf " +
                             std::to_string(want.width()) + " x " + std::to_string(want.height()));
        // The first differing page settles the file, so one file adds at most one entry.
        same = false;
        break;
      }
    }
    if (same) {
      ++matchedFiles;
      matchedPages += qt.pageCount();
    }
  }
  std::cout << "corpus: " << files.size() << " files, " << matchedFiles << " matched with "
            << matchedPages << " pages, " << qtRefused << " refused by QtPdf, " << mismatches.size()
            << " mismatches\n";
  for (std::size_t i = 0; i < std::min<std::size_t>(mismatches.size(), 30); ++i) {
    std::cout << "  " << mismatches[i] << "\n";
  }
  EXPECT_TRUE(mismatches.empty());
  // Without this, a corpus that QtPdf refuses entirely would pass with nothing compared.
  EXPECT_GT(matchedFiles, 0);
}

// Only a real repair may warn: a file that qpdf checks clean reads without one.
TEST(Corpus, FilesQpdfChecksCleanGetNoRepairWarning) {
  const auto files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus under " << corpusDir() << " (scripts/fetch-corpus)";
  int clean = 0;
  std::vector<std::string> warned;
  for (const auto& file : files) {
    QProcess qpdf;
    qpdf.start("qpdf", {"--check", QString::fromStdString(file.string())});
    // -1 waits without a timeout, so a slow check of a large file isn't cut short.
    qpdf.waitForFinished(-1);
    // qpdf also exits non-zero when it merely warns, so such files drop out here too.
    if (qpdf.exitStatus() != QProcess::NormalExit || qpdf.exitCode() != 0) continue;
    ++clean;
    const rur_eridu::PageInfoResult ours = rur_eridu::readPageInfo(file.string());
    if (!ours.warnings.empty()) warned.push_back(file.string() + ": " + ours.warnings.front());
  }
  std::cout << "corpus: " << clean << " files checked clean by qpdf, " << warned.size()
            << " with a repair warning\n";
  for (const auto& w : warned) std::cout << "  " << w << "\n";
  EXPECT_TRUE(warned.empty());
}

}  // namespace

int main(int argc, char** argv) {
  // Lives until the tests have returned, so the Qt objects they create have an application. It
  // also takes Qt's own options out of argv before GoogleTest parses the rest.
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
