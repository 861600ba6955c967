// One open or drop without a window: the items in, the ordered lines, the
// progress and the record out, with the page images made as the form makes them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imposition_test_support.h"
#include "intake/intake.h"
#include "page_images/page_image_folder.h"
#include "page_images/page_image_job.h"

namespace ardentis {
namespace {

namespace fs = std::filesystem;
using pkg_core::ErrorSeverity;
using testing::TempFolder;

constexpr auto info = ErrorSeverity::info;
constexpr auto ok = ErrorSeverity::ok;
constexpr auto warning = ErrorSeverity::warning;
constexpr auto error = ErrorSeverity::error;

// A line as expected; one ending in "(" stands for any line it begins.
struct Line {
  std::string text;
  ErrorSeverity severity;
};

struct Ended {
  std::vector<std::pair<std::string, ErrorSeverity>> lines;
  std::vector<std::pair<int, int>> progress;
  IntakeEnd end;
};

class IntakeTest : public ::testing::Test {
 protected:
  IntakeTest() : folder_("intake"), images_(folder_.file("images")) {
    fs::create_directories(images_);
    fs::create_directories(folder_.file("in"));
  }

  std::string pdf(const std::string& name, int pages = 1) {
    return testing::writeFixture(folder_, "in/" + name, impose_fixtures::pagesMm(pages, 148, 210));
  }
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = folder_.file("in/" + name);
    std::ofstream(path) << text;
    return path;
  }
  static IntakeItem item(const std::string& path) {
    return {path, fs::path(path).filename().string()};
  }

  // The road of the form: judge, the batch on this thread, each file back in
  // turn, the end.
  Ended take(std::vector<IntakeItem> items, const std::vector<LeftOutFile>& refused,
             const std::vector<std::string>& kept, const std::string& language) {
    Ended ended;
    IntakeCalls calls;
    calls.line = [&](const std::string& line, ErrorSeverity severity) {
      ended.lines.emplace_back(line, severity);
    };
    calls.progress = [&](int done, int all) { ended.progress.emplace_back(done, all); };
    Intake intake(std::move(items), lookupKorvoVantorText(language), calls);
    const std::vector<std::string> files = intake.judge();
    intake.refusedByDrop(refused);
    PageImageCalls batch;
    batch.helpers.program = ARDENTIS_PAGE_HELPER;
    batch.helpers.count = 2;
    batch.onFile = [&](const PageImagesOfFile& made) {
      intake.fileMade(made, identityOf(made.file));
    };
    const PageImageFolder folder(images_, PageImageFolder::Existing{});
    const std::vector<PageImagesOfFile> made = makePageImages(files, folder, names_, batch);
    ended.end = intake.end(made, kept);
    return ended;
  }

  TempFolder folder_;
  std::string images_;
  PageImageNames names_;
};

TEST_F(IntakeTest, LinesComeInTheOrderGivenAndTheAnswerCountsWhatWasLeftOut) {
  const std::string a = pdf("a.pdf", 2), b = pdf("b.pdf");
  const std::string notes = file("notes.txt", "notes");
  const std::string fake = file("fake.pdf", "no PDF at all");
  const std::string gone = folder_.file("in/gone.pdf");
  const std::string folder = folder_.file("in/scans.pdf");
  fs::create_directories(folder);
  const IntakeItem noPath{std::nullopt, "clipping.pdf"};
  const std::string previews =
      "Page previews created. Press 'START PROCESSING' to generate the printable PDF files";
  struct Case {
    const char* name;
    std::vector<IntakeItem> items;
    std::vector<LeftOutFile> refused;  // by the drop area
    std::vector<std::string> kept;     // the record held before
    std::string language;
    std::vector<Line> lines;
    std::vector<std::string> taken;
    std::optional<std::string> answer;  // the warning in sight
  };
  const std::vector<Case> cases = {
      {"all taken",
       {item(a), item(b)},
       {},
       {},
       "en",
       {{a, info}, {b, info}, {".", info}, {previews, ok}},
       {a, b},
       std::nullopt},
      {"refusals among them",
       {item(a), item(notes), item(gone), noPath, item(folder), item(b)},
       {},
       {},
       "en",
       {{a, info},
        {"Left out: " + notes + " (not a PDF file)", error},
        {"Left out: " + gone + " (no longer exists)", error},
        {"Left out: clipping.pdf (no file path)", warning},
        {"Left out: " + folder + " (a folder, not a file)", error},
        {b, info},
        {".", info},
        {previews, ok},
        {"2 of 6 files taken; 4 left out", warning}},
       {a, b},
       "2 of 6 files taken; 4 left out"},
      {"the drop area's refusals first",
       {item(a), item(fake)},
       {{"https://example.com/x.pdf", LeftOutReason(LeftOutKind::notALocalFile)}},
       {},
       "en",
       {{"Left out: https://example.com/x.pdf (not a local file)", warning},
        {a, info},
        {"Left out: " + fake + " (", error},
        {".", info},
        {previews, ok},
        {"1 of 3 files taken; 2 left out", warning}},
       {a},
       "1 of 3 files taken; 2 left out"},
      {"nothing taken: the files that stay, then the answer",
       {item(fake), item(notes)},
       {},
       {"/kept/1.pdf", "/kept/2.pdf"},
       "en",
       {{"Left out: " + fake + " (", error},
        {"Left out: " + notes + " (not a PDF file)", error},
        {".", info},
        {"Stays: /kept/1.pdf", info},
        {"Stays: /kept/2.pdf", info},
        {"No file was taken (2 left out); the 2 files taken before stay", warning}},
       {},
       "No file was taken (2 left out); the 2 files taken before stay"},
      {"in Dutch",
       {item(notes), item(a)},
       {},
       {},
       "nl",
       {{"Overgeslagen: " + notes + " (geen PDF-bestand)", error},
        {a, info},
        {".", info},
        {"Paginavoorbeelden aangemaakt. Druk op 'START VERWERKING' om de afdrukbare "
         "PDF-bestanden te genereren",
         ok},
        {"1 van 2 bestanden toegevoegd; 1 overgeslagen", warning}},
       {a},
       "1 van 2 bestanden toegevoegd; 1 overgeslagen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended ended = take(c.items, c.refused, c.kept, c.language);
    ASSERT_EQ(ended.lines.size(), c.lines.size()) << ::testing::PrintToString(ended.lines);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const std::string& want = c.lines[i].text;
      const std::string& got = ended.lines[i].first;
      if (want.ends_with("(")) {
        EXPECT_TRUE(got.starts_with(want)) << got;
      } else {
        EXPECT_EQ(got, want);
      }
      EXPECT_EQ(ended.lines[i].second, c.lines[i].severity) << got;
    }
    // Items counted as their lines come out, from none to all, never back.
    const int items = static_cast<int>(c.items.size());
    ASSERT_EQ(ended.progress.size(), static_cast<std::size_t>(items + 1));
    for (int i = 0; i <= items; ++i) {
      EXPECT_EQ(ended.progress[i], std::make_pair(i, items));
    }
    EXPECT_EQ(ended.end.warning, c.answer);
    if (c.taken.empty()) {
      // The earlier record stays; nothing this intake wrote does.
      EXPECT_FALSE(ended.end.record);
    } else {
      ASSERT_TRUE(ended.end.record);
      const TakenFiles& record = *ended.end.record;
      EXPECT_EQ(record.files(), c.taken);
      EXPECT_EQ(record.leftOut().size(), c.items.size() + c.refused.size() - c.taken.size());
      for (const std::string& taken : c.taken) {
        EXPECT_EQ(record.madeFrom().at(taken), identityOf(taken).value()) << taken;
        for (const std::string& image : record.pages().at(taken)) {
          EXPECT_TRUE(fs::is_regular_file(image)) << image;
        }
      }
    }
    for (const std::string& image : ended.end.unlisted) fs::remove(image);
  }
}

}  // namespace
}  // namespace ardentis
