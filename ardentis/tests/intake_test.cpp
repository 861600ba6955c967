// One open or drop without a window: the items in, the ordered lines, the
// progress and the record out, with the page images made as the form makes them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QEventLoop>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "imposition_test_support.h"
#include "intake/intake.h"
#include "intake/intake_batch.h"
#include "page_images/page_image_folder.h"
#include "page_images/page_image_job.h"
#include "worker/page_images_again.h"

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

  // The road of the form: the drop area's refusals, the batch on a thread of
  // its own (`make` may step in before makePageImages), each answer back on
  // this thread in turn, the end.
  using Make = std::function<std::vector<PageImagesOfFile>(const std::vector<std::string>&,
                                                           const PageImageCalls&)>;
  Ended take(std::vector<IntakeItem> items, const std::vector<LeftOutFile>& refused,
             const std::vector<std::string>& kept, const std::string& language,
             const std::function<std::vector<PageImagesOfFile>(
                 Make, const std::vector<std::string>&, const PageImageCalls&)>& around = {},
             int helpers = 2) {
    Ended ended;
    IntakeCalls calls;
    calls.line = [&](const std::string& line, ErrorSeverity severity) {
      ended.lines.emplace_back(line, severity);
    };
    calls.progress = [&](int done, int all) { ended.progress.emplace_back(done, all); };
    auto intake =
        std::make_shared<Intake>(std::move(items), lookupKorvoVantorText(language), calls);
    intake->refusedByDrop(refused);
    const PageImageFolder folder(images_, PageImageFolder::Existing{});
    const Make make = [&](const std::vector<std::string>& files, const PageImageCalls& reports) {
      PageImageCalls batch = reports;
      batch.helpers.program = ARDENTIS_PAGE_HELPER;
      batch.helpers.count = helpers;
      return makePageImages(files, folder, names_, batch);
    };
    QObject receiver;
    QThreadPool pool;
    QEventLoop loop;
    std::vector<PageImagesOfFile> made;
    bool back = false;
    IntakeBatchCalls batch;
    batch.make = [&](const std::vector<std::string>& files, const PageImageCalls& reports) {
      return around ? around(make, files, reports) : make(files, reports);
    };
    batch.wanted = [] { return true; };
    batch.failed = [](const std::string& why) { ADD_FAILURE() << why; };
    batch.ended = [&](const std::vector<PageImagesOfFile>& all, const std::string& failure) {
      EXPECT_EQ(failure, "");
      made = all;
      back = true;
      loop.quit();
    };
    auto answers = std::make_shared<IntakeReceiver>(&receiver);
    startIntakeBatch(pool, answers, intake, std::move(batch));
    // A bound for a batch that never ends, not the way out.
    QTimer::singleShot(std::chrono::minutes(2), &loop, &QEventLoop::quit);
    if (!back) loop.exec();
    answers->close();
    pool.waitForDone();
    EXPECT_TRUE(back);
    ended.end = intake->end(made, kept);
    return ended;
  }

  TempFolder folder_;
  std::string images_;
  PageImageNames names_;
};

// A close during a drop of thousands of files from a slow share: the look
// asks about no item once the flag is set, whenever it comes.
TEST_F(IntakeTest, TheLookAnswersTheCancelBetweenItems) {
  const std::string a = pdf("a.pdf");
  const std::vector<IntakeItem> items(3000, item(a));
  for (const int setAt : {1, 2, 2999, 3000}) {
    std::atomic<bool> cancel = false;
    int asked = 0;
    const auto judgement = Intake::look(items, &cancel, [&](const char* path, struct ::stat* st) {
      if (++asked == setAt) cancel = true;
      return ::stat(path, st);
    });
    EXPECT_EQ(asked, setAt) << setAt;
    EXPECT_EQ(judgement.has_value(), setAt == 3000) << setAt;
  }
  // Not set: every item looked at, the PDF handed over.
  const auto all = Intake::look({item(a), item(folder_.file("in"))});
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->files, std::vector<std::string>{a});
  EXPECT_EQ(all->refusals.size(), 2U);
}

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
    // Left out for a reason a new version can change: kept to look at again
    // at Start.
    std::vector<std::string> lookedAgain = {};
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
        {"Left out: " + notes + " (not a PDF file)", warning},
        {"Left out: " + gone + " (no longer exists)", warning},
        {"Left out: clipping.pdf (no file path)", warning},
        {"Left out: " + folder + " (a folder, not a file)", warning},
        {b, info},
        {".", info},
        {previews, ok},
        {"2 of 6 files taken; 4 left out", warning}},
       {a, b},
       "2 of 6 files taken; 4 left out",
       {gone, folder}},
      {"the drop area's refusals first",
       {item(a), item(fake)},
       {{"https://example.com/x.pdf", LeftOutReason(LeftOutKind::notALocalFile)}},
       {},
       "en",
       {{"Left out: https://example.com/x.pdf (not a local file)", warning},
        {a, info},
        {"Left out: " + fake + " (", warning},
        {".", info},
        {previews, ok},
        {"1 of 3 files taken; 2 left out", warning}},
       {a},
       "1 of 3 files taken; 2 left out",
       {fake}},
      {"nothing taken: the files that stay, then the answer",
       {item(fake), item(notes)},
       {},
       {"/kept/1.pdf", "/kept/2.pdf"},
       "en",
       {{"Left out: " + fake + " (", warning},
        {"Left out: " + notes + " (not a PDF file)", warning},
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
       {{"Overgeslagen: " + notes + " (geen PDF-bestand)", warning},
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
      EXPECT_EQ(record.withImages(), c.taken);
      std::vector<std::string> lookedAgain;
      for (const auto& [file, why] : record.withoutImages()) lookedAgain.push_back(file);
      EXPECT_EQ(lookedAgain, c.lookedAgain);
      EXPECT_EQ(record.leftOut().size() + lookedAgain.size(),
                c.items.size() + c.refused.size() - c.taken.size());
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

// What a record holds is what its images were made from: the identity comes
// with each file's answer from the descriptor its bytes were read from, never
// from a look at the path. A file replaced after it was looked at is recorded
// as the version rendered; a file whose answer has no identity is left out
// with its line, and at Start, its version unknown, it is made again.
TEST_F(IntakeTest, TheRecordHoldsTheVersionItsImagesWereMadeFrom) {
  struct Case {
    const char* name;
    int helpers;
    bool loseIdentity;  // else: replaced between the look and the batch
  };
  const std::vector<Case> cases = {
      {"replaced, helpers", 2, false},
      {"replaced, in this process", -1, false},
      {"identity lost, helpers", 2, true},
      {"identity lost, in this process", -1, true},
  };
  const auto text = lookupKorvoVantorText("en");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kept = pdf(std::string("kept ") + c.name + ".pdf");
    const std::string job = pdf(std::string(c.name) + ".pdf", 4);
    const std::string replacement = pdf(std::string("new ") + c.name + ".pdf", 3);
    const auto around = [&](const Make& make, const std::vector<std::string>& files,
                            const PageImageCalls& reports) {
      if (!c.loseIdentity) {
        // Another file under the name: another inode, other pages.
        fs::rename(replacement, job);
        return make(files, reports);
      }
      const auto strip = [&](PageImagesOfFile made) {
        if (made.file == job) made.madeFrom.reset();
        return made;
      };
      PageImageCalls stripped = reports;
      stripped.onFile = [&](const PageImagesOfFile& made) { reports.onFile(strip(made)); };
      std::vector<PageImagesOfFile> all = make(files, stripped);
      for (PageImagesOfFile& made : all) made = strip(made);
      return all;
    };
    const Ended ended = take({item(kept), item(job)}, {}, {}, "en", around, c.helpers);
    ASSERT_TRUE(ended.end.record);
    TakenFiles record = *ended.end.record;
    const auto hasLine = [&](const std::string& text, ErrorSeverity severity) {
      return std::find(ended.lines.begin(), ended.lines.end(), std::make_pair(text, severity)) !=
             ended.lines.end();
    };
    if (c.loseIdentity) {
      EXPECT_TRUE(hasLine("Left out: " + job + " (the file cannot be read)", warning))
          << ::testing::PrintToString(ended.lines);
      EXPECT_EQ(record.withImages(), std::vector<std::string>{kept});
      EXPECT_EQ(record.madeFrom().count(job), 0u);
      // Its images are written, listed nowhere: to delete.
      EXPECT_EQ(std::set<std::string>(ended.end.unlisted.begin(), ended.end.unlisted.end()).size(),
                4u);
    } else {
      EXPECT_TRUE(hasLine(job, info)) << ::testing::PrintToString(ended.lines);
      EXPECT_EQ(record.withImages(), (std::vector<std::string>{kept, job}));
      EXPECT_EQ(record.madeFrom().at(job), identityOf(job).value());
      EXPECT_EQ(record.pages().at(job).size(), 3u);
      // Corrected once more before Start.
      impose_fixtures::writeFile(job,
                                 impose_fixtures::makePdf(impose_fixtures::pagesMm(2, 148, 210)));
    }

    // Start: the file is made again, as the version it is now.
    std::vector<std::string> lines;
    RunReporter reporter = RunReporter::quiet();
    reporter.info = [&](const std::string& line) { lines.push_back(line); };
    reporter.error = [&](const std::string& line) { lines.push_back("error: " + line); };
    PageImagesAgain again;
    again.folder = images_;
    again.helpers.program = ARDENTIS_PAGE_HELPER;
    again.helpers.count = c.helpers;
    makeChangedAgain(record, again, nullptr, reporter, *text);
    // Left out at the drop, it was never taken: it is taken now.
    const std::string made = c.loseIdentity
                                 ? "Left out before, taken now: " + job
                                 : "Changed since it was taken, page images made again: " + job;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), made), 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(record.withImages(), (std::vector<std::string>{kept, job}));
    EXPECT_EQ(record.pages().at(job).size(), c.loseIdentity ? 4u : 2u);
    EXPECT_EQ(record.madeFrom().at(job), identityOf(job).value());
    for (const std::string& image : ended.end.unlisted) fs::remove(image);
  }
}

}  // namespace
}  // namespace ardentis
