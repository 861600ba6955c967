#include "page_images/page_image_renderer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "page_images/page_image_job.h"
#include "tp_pdf/pdf_image.h"

#include "imposition_test_support.h"

namespace ardentis {
namespace {

using namespace ardentis::testing;
using impose_fixtures::pageMm;
using impose_fixtures::pagesMm;

const Rgb kBlack{0, 0, 0};
const Rgb kRed{255, 0, 0};

TEST(PageImageRenderer, CutsToTheTrimBoxAtTwoPixelsPerPoint) {
  TempFolder folder("render-bleed");
  const std::string pdf = writeFixture(folder, "in/Flyer A5.pdf", pagesMm(2, 148, 210, 3));
  PageImageRenderer renderer(folder.file("images"), 2);
  PageImageNames names;
  const auto images = renderer.convertPdfToImages(pdf, names);
  ASSERT_EQ(images.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(images[i], folder.file("images/Flyer A5_" + std::to_string(i) + ".png"));
    const Raster r = readPng(images[i]);
    EXPECT_EQ(r.width, 839);
    EXPECT_EQ(r.height, 1190);
    // No bleed left in the image: the trim's corner marks sit in its corners.
    EXPECT_TRUE(near(r.at(3, 3), kBlack)) << i;
    EXPECT_TRUE(near(r.at(r.width - 4, r.height - 4), kRed)) << i;
    EXPECT_TRUE(near(r.at(r.width / 2, r.height / 2), fixtureColour(i))) << i;
  }
}

TEST(PageImageRenderer, ShowsThePageTurnedByItsRotation) {
  struct Case {
    int rotate;
    int width, height;
    // Where the trim's top-left mark ends up.
    bool right, bottom;
  };
  const std::vector<Case> cases = {
      {0, 839, 1190, false, false},  {90, 1190, 839, true, false},  {180, 839, 1190, true, true},
      {270, 1190, 839, false, true}, {-90, 1190, 839, false, true},  // the same turn as 270
  };
  TempFolder folder("render-rotate");
  PageImageRenderer renderer(folder.file("images"));
  for (const Case& c : cases) {
    // Uneven bleed shows whether the region follows the turn.
    auto page = pageMm(148, 210, 0, c.rotate);
    page.media.urx += 30;
    page.media.lly -= 12;
    const std::string pdf = writeFixture(folder, "rot" + std::to_string(c.rotate) + ".pdf", {page});
    PageImageNames names;
    const auto images = renderer.convertPdfToImages(pdf, names);
    ASSERT_EQ(images.size(), 1u);
    const Raster r = readPng(images[0]);
    EXPECT_EQ(r.width, c.width) << c.rotate;
    EXPECT_EQ(r.height, c.height) << c.rotate;
    const int x = c.right ? r.width - 4 : 3;
    const int y = c.bottom ? r.height - 4 : 3;
    EXPECT_TRUE(near(r.at(x, y), kBlack)) << c.rotate;
    const int ox = c.right ? 3 : r.width - 4;
    const int oy = c.bottom ? 3 : r.height - 4;
    EXPECT_TRUE(near(r.at(ox, oy), kRed)) << c.rotate;
  }
}

TEST(PageImageRenderer, SameFileNamesInOneBatchGetTheirOwnImages) {
  TempFolder folder("render-names");
  auto first = pageMm(100, 100);
  first.red = 0.1, first.green = 0.2, first.blue = 0.9;
  auto second = pageMm(100, 100);
  second.red = 0.9, second.green = 0.8, second.blue = 0.1;
  const std::string a = writeFixture(folder, "a/menu.pdf", {first});
  const std::string b = writeFixture(folder, "b/menu.pdf", {second});
  PageImageRenderer renderer(folder.file("images"));
  PageImageNames names;
  const auto imagesA = renderer.convertPdfToImages(a, names);
  const auto imagesB = renderer.convertPdfToImages(b, names);
  EXPECT_EQ(imagesA[0], folder.file("images/menu_0.png"));
  EXPECT_EQ(imagesB[0], folder.file("images/menu (2)_0.png"));
  EXPECT_TRUE(near(readPng(imagesA[0]).at(100, 100), {26, 51, 230}));
  EXPECT_TRUE(near(readPng(imagesB[0]).at(100, 100), {230, 204, 26}));

  // A new batch starts over and replaces the images of the same name.
  PageImageNames again;
  EXPECT_EQ(renderer.convertPdfToImages(b, again)[0], folder.file("images/menu_0.png"));
  EXPECT_TRUE(near(readPng(imagesA[0]).at(100, 100), {230, 204, 26}));
}

TEST(PageImageRenderer, FailedPageKeepsItsPlace) {
  TempFolder folder("render-failed");
  auto pages = pagesMm(3, 148, 210);
  pages[1].media = {0, 0, 0, 0};  // no area: nothing to render
  pages[1].trim.reset();
  const std::string pdf = writeFixture(folder, "a.b.pdf", pages);
  PageImageRenderer renderer(folder.file("images"));
  std::vector<std::string> debug;
  renderer.setDebugOutput([&](const std::string& line) { debug.push_back(line); });
  PageImageNames names;
  const auto images = renderer.convertPdfToImages(pdf, names);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0], folder.file("images/a.b_0.png"));
  EXPECT_EQ(images[1], "");
  EXPECT_EQ(images[2], folder.file("images/a.b_2.png"));
  EXPECT_FALSE(std::filesystem::exists(folder.file("images/a.b_1.png")));
  EXPECT_TRUE(near(readPng(images[2]).at(400, 600), fixtureColour(2)));
  ASSERT_EQ(debug.size(), 1u);
  EXPECT_TRUE(debug[0].starts_with("Error processing page: "));
}

TEST(PageImageRenderer, UnreadableFileFailsAsAWhole) {
  TempFolder folder("render-unreadable");
  impose_fixtures::writeFile(folder.file("broken.pdf"), "not a pdf at all");
  PageImageRenderer renderer(folder.file("images"));
  PageImageNames names;
  const std::vector<std::pair<std::string, PageImageProblemKind>> cases = {
      {"broken.pdf", PageImageProblemKind::invalidFileFormat},
      {"missing.pdf", PageImageProblemKind::fileNotFound},
  };
  for (const auto& [name, kind] : cases) {
    try {
      renderer.convertPdfToImages(folder.file(name), names);
      ADD_FAILURE() << name;
    } catch (const PageImageFailure& e) {
      EXPECT_EQ(e.problem().kind, kind) << name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder.file("images/broken_0.png")));
}

}  // namespace
}  // namespace ardentis

namespace ardentis {
namespace {

using namespace ardentis::testing;
using impose_fixtures::pageMm;
using impose_fixtures::pagesMm;

TEST(PageImageRenderer, RegionFollowsTheCropBox) {
  // 3 mm bleed cropped away by the CropBox: the image is still the trim,
  // with the trim's corner marks in its corners and no bleed at its edges.
  TempFolder folder("render-crop");
  auto page = pageMm(148, 210, 3);
  page.crop = page.trim;
  const std::string pdf = writeFixture(folder, "cropped.pdf", {page});
  PageImageRenderer renderer(folder.file("images"));
  PageImageNames names;
  const auto images = renderer.convertPdfToImages(pdf, names);
  ASSERT_EQ(images.size(), 1u);
  const Raster r = readPng(images[0]);
  EXPECT_EQ(r.width, 839);
  EXPECT_EQ(r.height, 1190);
  EXPECT_TRUE(near(r.at(3, 3), {0, 0, 0}));
  EXPECT_TRUE(near(r.at(r.width - 4, r.height - 4), {255, 0, 0}));
  // The page's own colour right up to the top edge: no light-blue bleed.
  EXPECT_TRUE(near(r.at(r.width / 2, 1), {255, 153, 51}));
  EXPECT_TRUE(near(r.at(1, r.height / 2), {255, 153, 51}));
}

TEST(PageImageRenderer, PagesPastTheWritersLimitAreRefused) {
  using Kind = PageImageProblemKind;
  impose_fixtures::FixturePage vast;  // 2e9 pt: past int in pixels, never wrapped
  vast.media = {0, 0, 2e9, 2e9};
  impose_fixtures::FixturePage vastAroundSmall = vast;
  vastAroundSmall.trim = impose_fixtures::Box{0, 0, 100, 100};
  const tp_pdf::PdfDecodeLimits limits;
  const auto writer = static_cast<std::int64_t>(limits.maxPixels);
  const auto side = static_cast<std::int64_t>(limits.maxDimension);
  struct Case {
    const char* what;
    impose_fixtures::FixturePage page;
    PageImageProblem why;  // with the image's pixels, as the line gives them
  };
  const Case cases[] = {
      // 5 m by 5 m: 28346 pixels a side, far past the writer's pixel limit.
      {"5 m", pageMm(5000, 5000), {Kind::tooLarge, {28346, 28346, writer, side}}},
      {"2e9 pt", vast, {Kind::tooLarge, {4'000'000'000, 4'000'000'000, writer, side}}},
      // A small trim box, but the page it is cut from cannot be drawn.
      {"2e9 pt around 100 pt",
       vastAroundSmall,
       {Kind::pageTooLargeToDraw, {200, 200, std::numeric_limits<int>::max()}}},
  };
  for (const Case& c : cases) {
    TempFolder folder("render-huge");
    const std::string pdf = writeFixture(folder, "poster.pdf", {c.page, pageMm(148, 210)});
    PageImageRenderer renderer(folder.file("images"));
    PageImageNames names;
    const PageImagesResult result = renderer.render(pdf, names);
    ASSERT_EQ(result.images.size(), 2u) << c.what;
    EXPECT_EQ(result.images[0], "") << c.what;
    EXPECT_NE(result.images[1], "") << c.what;
    ASSERT_EQ(result.failures.size(), 1u) << c.what;
    EXPECT_EQ(result.failures[0].first, 0);
    EXPECT_EQ(result.failures[0].second, c.why) << c.what;
  }
}

// The peak of this process's resident memory since `reset` (VmHWM, reset
// through clear_refs), less what it held then; -1 where the system does
// not allow the reset.
class PeakMemory {
 public:
  PeakMemory() : ok_(std::ofstream("/proc/self/clear_refs") << "5"), start_(field("VmRSS:")) {}
  bool ok() const { return ok_ && start_ > 0; }
  std::int64_t grown() const { return field("VmHWM:") - start_; }

 private:
  static std::int64_t field(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind(name, 0) == 0) return std::stoll(line.substr(name.size())) * 1024;
    }
    return -1;
  }
  bool ok_;
  std::int64_t start_;
};

// A file made in this process (too large for the helpers) is held once:
// the rasteriser reads the reader's bytes through a view, never a copy of
// them. Measured loosely, as the peak of resident memory while it renders:
// a copy would add the file's size again.
TEST(PageImageRenderer, AFileIsHeldOnceWhileItsPagesRender) {
  TempFolder folder("render-once");
  std::string bytes = impose_fixtures::makePdf(pagesMm(2, 100, 100));
  const std::size_t padding = std::size_t{160} << 20;
  bytes.insert(bytes.find("%%EOF"), "\n%" + std::string(padding, 'x') + "\n");
  const std::string pdf = folder.file("large.pdf");
  impose_fixtures::writeFile(pdf, bytes);
  bytes = std::string();
  PageImageRenderer renderer(folder.file("images"), 1);
  PageImageNames names;
  const PeakMemory peak;
  if (!peak.ok()) GTEST_SKIP() << "the peak of resident memory cannot be reset here";
  const PageImagesResult result = renderer.render(pdf, names);
  EXPECT_EQ(std::count(result.images.begin(), result.images.end(), ""), 0);
  ASSERT_EQ(result.images.size(), 2u);
  EXPECT_GT(peak.grown(), static_cast<std::int64_t>(padding));
  EXPECT_LT(peak.grown(), static_cast<std::int64_t>(padding + padding / 2));
}

TEST(PageImageRenderer, UnwritableImagesFailTheirPagesAndLeaveNothing) {
  TempFolder folder("render-full");
  const std::string pdf = writeFixture(folder, "in/menu.pdf", pagesMm(2, 148, 210));
  PageImageRenderer renderer(folder.file("images"));
  renderer.setDebugOutput(nullptr);
  PageImageNames names;
  PageImagesResult result;
  {
    FileSizeLimit full(2000);  // each image needs more
    result = renderer.render(pdf, names);
  }
  EXPECT_EQ(result.images, (std::vector<std::string>{"", ""}));
  ASSERT_EQ(result.failures.size(), 2u);
  EXPECT_EQ(result.failures[1].second.kind, PageImageProblemKind::imageNotWritten);
  EXPECT_EQ(result.failures[1].second.path, folder.file("images/menu_1.png"));
  EXPECT_EQ(result.failures[1].second.detail, std::strerror(EFBIG));
  EXPECT_EQ(filesUnder(folder.file("images")), std::vector<std::string>{});
}

TEST(PageImageRenderer, OnlyRegularFilesAreOpened) {
  TempFolder folder("render-pipe");
  const std::string pipe = folder.file("pipe.pdf");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directories(folder.file("dir.pdf"));
  PageImageRenderer renderer(folder.file("images"));
  PageImageNames names;
  for (const std::string& path : {pipe, folder.file("dir.pdf")}) {
    try {
      renderer.render(path, names);
      ADD_FAILURE() << path;
    } catch (const PageImageFailure& e) {
      EXPECT_EQ(e.problem().kind, PageImageProblemKind::notRegularFile);
      EXPECT_EQ(std::string(e.what()), "not a regular file");
    }
  }
}

TEST(PageImageJob, MakesABatchAndStopsWhenCancelled) {
  TempFolder folder("render-job");
  const std::string a = writeFixture(folder, "a/menu.pdf", pagesMm(2, 148, 210));
  const std::string b = writeFixture(folder, "b/menu.pdf", pagesMm(1, 148, 210));
  impose_fixtures::writeFile(folder.file("broken.pdf"), "not a pdf");
  PageImageFolder images(folder.file("images"));
  std::vector<std::string> seen;
  PageImageNames names;
  PageImageCalls calls;
  calls.helpers.count = -1;
  calls.onFile = [&](const PageImagesOfFile& f) { seen.push_back(f.file); };
  const auto made = makePageImages({a, folder.file("broken.pdf"), b}, images, names, calls);
  EXPECT_EQ(seen, (std::vector<std::string>{a, folder.file("broken.pdf"), b}));
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[0].images, (std::vector<std::string>{images.path() + "/menu_0.png",
                                                      images.path() + "/menu_1.png"}));
  EXPECT_TRUE(made[1].images.empty());
  ASSERT_TRUE(made[1].error.has_value());
  EXPECT_EQ(made[1].error->kind, PageImageProblemKind::invalidFileFormat);
  EXPECT_EQ(made[2].images, (std::vector<std::string>{images.path() + "/menu (2)_0.png"}));
  EXPECT_EQ(pageMapOf(made).at(b), made[2].images);
  EXPECT_EQ(images.remove(imagesOf(made)), 3);

  std::atomic<bool> cancel = true;
  calls.cancel = &cancel;
  EXPECT_TRUE(makePageImages({a, b}, images, names, calls).empty());
}

// The caller's progress call failing ends the batch on either road: the
// failure reaches the caller, and no image of the batch is left behind
// (nothing lists them). Thrown while encoders still write the pages
// rendered before it.
TEST(PageImageJob, AProgressCallThatThrowsEndsTheBatchAndLeavesNoImages) {
  struct Case {
    const char* road;
    int helpers;  // -1: in this process
    int throwAt;  // pages done when the call throws
  };
  const Case cases[] = {
      {"here, first page", -1, 1},
      {"here, last page", -1, 6},
      {"helpers, first page", 2, 1},
  };
  for (const Case& c : cases) {
    TempFolder folder("render-progress");
    const std::string a = writeFixture(folder, "a.pdf", pagesMm(6, 148, 210));
    const std::string b = writeFixture(folder, "b.pdf", pagesMm(1, 148, 210));
    PageImageFolder images(folder.file("images"));
    PageImageNames names;
    PageImageCalls calls;
    calls.helpers.program = ARDENTIS_PAGE_HELPER;
    calls.helpers.count = c.helpers;
    std::vector<std::string> reported;
    calls.onFile = [&](const PageImagesOfFile& f) { reported.push_back(f.file); };
    calls.onPage = [&](int, int done, int) {
      if (done == c.throwAt) throw std::runtime_error("progress lost");
    };
    try {
      makePageImages({a, b}, images, names, calls);
      ADD_FAILURE() << c.road << ": nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "progress lost") << c.road;
    }
    EXPECT_EQ(reported, std::vector<std::string>{}) << c.road;
    EXPECT_EQ(filesUnder(images.path()), std::vector<std::string>{}) << c.road;
  }
}

}  // namespace
}  // namespace ardentis
