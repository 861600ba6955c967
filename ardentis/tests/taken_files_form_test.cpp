// Files that change after they were taken, from the drop to the output:
// the form takes a file, the file is replaced or goes, Start is pressed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QCborMap>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/korvo_vantor_worker_parameters_callback.h"
#include "form_fixture.h"
#include "form_test_support.h"
#include "imposition_test_support.h"
#include "pkg_core_ui/i_application.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_core_ui/rv_log_viewer_store.h"
#include "pkg_simple_runner/background_worker.h"
#include "pkg_simple_runner/run_events.h"
#include "pkg_simple_runner/run_status_providers.h"
#include "pkg_simple_runner/rv_event_bus.h"
#include "pkg_simple_runner/simple_runner_text.h"
#include "pkg_simple_runner/worker_runner_controller.h"
#include "pkg_simple_runner/worker_runner_model.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_widgets/pkg_widgets_text.h"
#include "platform_engine/channels.h"
#include "platform_engine/testing.h"
#include "providers/korvo_vantor_form_parameters_provider.h"
#include "providers/korvo_vantor_text_delegate.h"
#include "rur_eridu/page_info.h"
#include "widgets/korvo_vantor_form.h"
#include "worker/korvo_vantor_worker_callback.h"

namespace ardentis {
namespace {

using namespace testing::fixture;
using testing::FakePreferences;
using testing::TempFolder;

// Root reads a file whatever its mode; without these two capabilities this
// thread, and the threads it starts later (the run's), read as a user would.
class WithoutReadOverride {
 public:
  WithoutReadOverride() {
    if (::geteuid() != 0) return;
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = ::syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~WithoutReadOverride() {
    if (dropped_) ::syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

// Pages of `count` A5 pages, told apart by the colours from `firstColour` on.
std::vector<impose_fixtures::FixturePage> pagesFrom(int count, int firstColour) {
  auto pages = impose_fixtures::pagesMm(count, 148, 210);
  for (int i = 0; i < count; ++i) {
    impose_fixtures::pageColour(firstColour + i, pages[i].red, pages[i].green, pages[i].blue);
  }
  return pages;
}

// The form with its runner, the output folder chosen.
class TakenFilesFormTest : public testing::FormFixture {
 protected:
  TakenFilesFormTest() { parameters_->chooseFile((fs::path(out()) / "KORVO vantor").string()); }
};

// A corrected file copied over the one taken, then Start without a new drop:
// every sheet shows the new file's pages, and the run says why it took longer.
TEST_F(TakenFilesFormTest, AFileReplacedAfterItWasTakenIsImposedWithItsNewPages) {
  TempFolder inputs("taken_form_inputs");
  for (const int pages : {2, 6}) {
    SCOPED_TRACE(std::to_string(pages) + " pages over 4");
    const std::string name = "job " + std::to_string(pages);
    const std::string job = testing::writeFixture(inputs, name + ".pdf", pagesFrom(4, 0));
    dropPaths({job});
    ASSERT_EQ(parameters_->pages().at(job).size(), 4u);
    const std::vector<std::string> oldImages = parameters_->pages().at(job);

    const std::string corrected =
        testing::writeFixture(inputs, "corrected.pdf", pagesFrom(pages, 10));
    fs::copy_file(corrected, job, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(start());

    const std::vector<std::string> log = runLog();
    EXPECT_EQ(count(log, "Changed since it was taken, page images made again: " + job), 1)
        << ::testing::PrintToString(log);
    for (const std::string& line : log) {
      EXPECT_EQ(line.find("no page image"), std::string::npos) << line;
    }
    const std::string pdf = (fs::path(out()) / (name + "_vantor.pdf")).string();
    const auto info = rur_eridu::readPageInfo(pdf);
    ASSERT_TRUE(info.ok()) << info.message;
    ASSERT_EQ(info.pages.size(), static_cast<std::size_t>(pages / 2));
    // Each sheet holds two pages, one above the other: the new file's.
    for (int sheet = 0; sheet < pages / 2; ++sheet) {
      const testing::Raster r = testing::renderWithPdftoppm(pdf, sheet + 1, 150);
      const auto at = [&](double yMm) {
        return r.at(static_cast<int>(105 * 150 / 25.4), static_cast<int>(yMm * 150 / 25.4));
      };
      EXPECT_TRUE(testing::near(at(75), testing::fixtureColour(10 + 2 * sheet))) << sheet;
      EXPECT_TRUE(testing::near(at(221), testing::fixtureColour(11 + 2 * sheet))) << sheet;
    }

    // The form parameters hold the new images from then on; the old ones go.
    ASSERT_TRUE(waitUntil([&] { return parameters_->pages().at(job).size() == 0u + pages; }));
    parameters_->waitForDeletions();
    for (const std::string& image : oldImages) EXPECT_FALSE(fs::exists(image)) << image;
    ASSERT_TRUE(start());
    EXPECT_EQ(count(runLog(), "Changed since it was taken, page images made again: " + job), 0);
    EXPECT_TRUE(fs::exists(pdf));
  }
}

// Start's remake replaces a file's images: the run and the window go on while
// the old images wait to be deleted (a disk held at a shut gate); they go
// once it answers, and the new ones stay.
TEST_F(TakenFilesFormTest, ImagesReplacedAtStartAreDeletedAwayFromTheWindowThread) {
  TempFolder inputs("taken_form_inputs");
  const std::string job = testing::writeFixture(inputs, "job.pdf", pagesFrom(2, 0));
  dropPaths({job});
  const std::vector<std::string> oldImages = parameters_->pages().at(job);
  ASSERT_EQ(oldImages.size(), 2u);
  fs::copy_file(testing::writeFixture(inputs, "corrected.pdf", pagesFrom(4, 10)), job,
                fs::copy_options::overwrite_existing);

  gate_->shut();
  ASSERT_TRUE(start());
  ASSERT_TRUE(waitUntil([&] { return parameters_->pages().at(job).size() == 4u; }));
  const std::vector<std::string> newImages = parameters_->pages().at(job);
  ASSERT_TRUE(gate_->waitForOneWaiting());
  for (const std::string& image : oldImages) EXPECT_TRUE(fs::exists(image)) << image;
  const auto info = rur_eridu::readPageInfo((fs::path(out()) / "job_vantor.pdf").string());
  ASSERT_TRUE(info.ok()) << info.message;
  EXPECT_EQ(info.pages.size(), 2u);  // the four new pages, two to a sheet

  gate_->open();
  parameters_->waitForDeletions();
  for (const std::string& image : oldImages) EXPECT_FALSE(fs::exists(image)) << image;
  for (const std::string& image : newImages) EXPECT_TRUE(fs::exists(image)) << image;
  EXPECT_FALSE(gate_->onWindowThread());
}

TEST_F(TakenFilesFormTest, AFileGoneOrUnreadableAtStartIsLeftOutWithItsReasonAndTheOthersRun) {
  TempFolder inputs("taken_form_gone");
  // Before the run's thread starts, so it cannot read a file of mode 0.
  const WithoutReadOverride asAUser;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"gone", [](const std::string& f) { fs::remove(f); }, "no longer exists"},
      // A chmod moves the change time: its images are made again, and that fails.
      {"unreadable", [](const std::string& f) { ::chmod(f.c_str(), 0); },
       "the file cannot be read"},
      // Not made again (it cannot be looked at), but the same fact in the same words.
      {"in a closed folder",
       [](const std::string& f) { ::chmod(fs::path(f).parent_path().c_str(), 0); },
       "the file cannot be read"},
      {"a pipe now",
       [](const std::string& f) {
         fs::remove(f);
         ::mkfifo(f.c_str(), 0600);
       },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own, which only the case may close.
    fs::create_directory(inputs.file(c.name));
    const std::string changed =
        testing::writeFixture(inputs, std::string(c.name) + "/" + c.name + ".pdf", pagesFrom(2, 0));
    const std::string kept =
        testing::writeFixture(inputs, std::string("kept ") + c.name + ".pdf", pagesFrom(2, 0));
    dropPaths({changed, kept});
    ASSERT_EQ(parameters_->files(), (std::vector<std::string>{changed, kept}));
    c.change(changed);
    const bool started = start();
    ::chmod(inputs.file(c.name).c_str(), 0700);
    ASSERT_TRUE(started);
    const std::vector<std::string> log = runLog();
    EXPECT_EQ(count(log, "Left out: " + changed + " (" + c.reason + ")"), 1)
        << ::testing::PrintToString(log);
    for (const std::string& line : log) {
      EXPECT_EQ(line.find("made again"), std::string::npos) << line;
    }
    EXPECT_FALSE(fs::exists(fs::path(out()) / (std::string(c.name) + "_vantor.pdf")));
    EXPECT_TRUE(fs::exists(fs::path(out()) / (std::string("kept ") + c.name + "_vantor.pdf")));
  }
}

// A corrected file of the same size written over the old one in place, its
// times put back (cp -p over it, a sync tool, touch -r): its change time
// tells, and the sheets carry the new pages.
TEST_F(TakenFilesFormTest, AFileRewrittenInPlaceWithItsSizeAndTimesPutBackIsMadeAgain) {
  TempFolder inputs("taken_form_in_place");
  std::string before = impose_fixtures::makePdf(pagesFrom(4, 0));
  std::string after = impose_fixtures::makePdf(pagesFrom(4, 10));
  // Blank lines after the end of a PDF are read past: both of one size.
  before.resize(std::max(before.size(), after.size()), '\n');
  after.resize(before.size(), '\n');
  const std::string job = inputs.file("job.pdf");
  impose_fixtures::writeFile(job, before);
  const std::string other = testing::writePdf(inputs, "other.pdf", 1, 210, 297);
  dropPaths({job, other});
  ASSERT_EQ(parameters_->files(), (std::vector<std::string>{job, other}));

  struct stat st {};
  ASSERT_EQ(::stat(job.c_str(), &st), 0);
  testing::afterChangeTimeOf(job);
  {
    std::fstream inPlace(job, std::ios::in | std::ios::out | std::ios::binary);
    inPlace.write(after.data(), static_cast<std::streamsize>(after.size()));
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, job.c_str(), times, 0), 0);
  const FileIdentity now = identityOf(job).value();
  ASSERT_EQ(now.size, static_cast<std::uintmax_t>(st.st_size));
  ASSERT_EQ(now.inode, static_cast<std::uint64_t>(st.st_ino));
  ASSERT_EQ(now.modified, parameters_->taken().madeFrom().at(job).modified);

  ASSERT_TRUE(start());
  const std::vector<std::string> log = runLog();
  EXPECT_EQ(count(log, "Changed since it was taken, page images made again: " + job), 1)
      << ::testing::PrintToString(log);
  const std::string pdf = (fs::path(out()) / "job_vantor.pdf").string();
  ASSERT_EQ(rur_eridu::readPageInfo(pdf).pages.size(), 2u);
  for (int sheet = 0; sheet < 2; ++sheet) {
    const testing::Raster r = testing::renderWithPdftoppm(pdf, sheet + 1, 150);
    const auto at = [&](double yMm) {
      return r.at(static_cast<int>(105 * 150 / 25.4), static_cast<int>(yMm * 150 / 25.4));
    };
    EXPECT_TRUE(testing::near(at(75), testing::fixtureColour(10 + 2 * sheet))) << sheet;
    EXPECT_TRUE(testing::near(at(221), testing::fixtureColour(11 + 2 * sheet))) << sheet;
  }
}

// A corrected file still arriving when Start is pressed: left out with the
// reason it has then, without a word that images were made. It stays taken,
// and every later Start looks at it again: unchanged, the same reason, once;
// complete, it is made again and imposed.
TEST_F(TakenFilesFormTest, AFileCaughtHalfCopiedAtStartIsTakenOnceItIsComplete) {
  TempFolder inputs("taken_form_half");
  const std::string job = testing::writeFixture(inputs, "job.pdf", pagesFrom(4, 0));
  const std::string kept = testing::writePdf(inputs, "kept.pdf", 1, 210, 297);
  dropPaths({job, kept});
  const std::string corrected = impose_fixtures::makePdf(pagesFrom(2, 10));
  impose_fixtures::writeFile(job, corrected.substr(0, corrected.size() / 2));
  const std::string pdf = (fs::path(out()) / "job_vantor.pdf").string();

  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "unchanged since" : "half copied");
    ASSERT_TRUE(start());
    const std::vector<std::string> log = runLog();
    std::vector<std::string> named;
    for (const std::string& line : log) {
      if (line.find(job) != std::string::npos) named.push_back(line);
    }
    ASSERT_FALSE(named.empty());
    EXPECT_TRUE(named.back().starts_with("Left out: " + job + " (")) << named.back();
    EXPECT_EQ(count(log, named.back()), 1);
    EXPECT_EQ(count(log, "Changed since it was taken: " + job), again ? 0 : 1)
        << ::testing::PrintToString(log);
    for (const std::string& line : log)
      EXPECT_EQ(line.find("made again"), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_TRUE(fs::exists(fs::path(out()) / "kept_vantor.pdf"));
    // Still taken, without images.
    ASSERT_TRUE(waitUntil([&] { return parameters_->taken().withoutImages().count(job) == 1; }));
    EXPECT_EQ(parameters_->files(), (std::vector<std::string>{job, kept}));
    EXPECT_TRUE(parameters_->pages().at(job).empty());
  }

  impose_fixtures::writeFile(job, corrected);
  ASSERT_TRUE(start());
  const std::vector<std::string> log = runLog();
  EXPECT_EQ(count(log, "Left out before, taken now: " + job), 1) << ::testing::PrintToString(log);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(rur_eridu::readPageInfo(pdf).pages.size(), 1u);
  ASSERT_TRUE(waitUntil([&] { return parameters_->pages().at(job).size() == 2u; }));
  EXPECT_EQ(parameters_->taken().withoutImages().count(job), 0u);
}

// A file refused at the drop is looked at again at Start once its version
// changed, whatever the reason (caught half copied, not there yet, locked, a
// folder where the file is to be): imposed once it is whole, with no line
// left from the drop. Unchanged, a refusal stands with its reason at every
// Start. At the drop the refusal is a warning, as the answer under it.
TEST_F(TakenFilesFormTest, AFileRefusedAtTheDropIsLookedAtAgainAtStart) {
  TempFolder inputs("taken_form_refused");
  const std::string whole = impose_fixtures::makePdf(pagesFrom(2, 10));
  const auto locked = [&](const std::string& job) {
    const std::string plain = inputs.file("plain.pdf");
    impose_fixtures::writeFile(plain, whole);
    ASSERT_EQ(testing::runTool({"qpdf", "--encrypt", "secret", "owner", "256", "--", plain, job}),
              0);
  };
  const auto saved = [&](const std::string& job) {
    fs::remove_all(job);
    impose_fixtures::writeFile(job, whole);
  };
  struct Case {
    const char* name;
    std::function<void(const std::string& job)> atDrop;
    std::function<void(const std::string& job)> change;  // none: left as it was
    std::string stands;                                  // the reason that stands, if any
  };
  const std::vector<Case> cases = {
      {"half copied",
       [&](const std::string& job) {
         impose_fixtures::writeFile(job, whole.substr(0, whole.size() / 2));
       },
       saved, ""},
      {"not there yet", [](const std::string&) {}, saved, ""},
      {"locked", locked, nullptr, "needs a password"},
      {"locked, then saved unlocked", locked, saved, ""},
      {"a folder", [](const std::string& job) { fs::create_directory(job); }, nullptr,
       "a folder, not a file"},
      {"a folder, then a PDF saved where it was",
       [](const std::string& job) { fs::create_directory(job); }, saved, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string job = inputs.file(std::string(c.name) + ".pdf");
    const std::string kept =
        testing::writePdf(inputs, std::string("kept ") + c.name + ".pdf", 1, 210, 297);
    c.atDrop(job);
    dropPaths({job, kept});
    EXPECT_EQ(logTexts(ErrorSeverity::error), std::vector<std::string>{});
    const std::vector<std::string> warnings = logTexts(ErrorSeverity::warning);
    ASSERT_EQ(warnings.size(), 2u) << ::testing::PrintToString(warnings);
    EXPECT_TRUE(warnings[0].starts_with("Left out: " + job + " (")) << warnings[0];
    EXPECT_EQ(warnings[1], "1 of 2 files taken; 1 left out");
    if (c.change) {
      testing::afterChangeTimeOf(job);
      c.change(job);
    }

    const std::string pdf = (fs::path(out()) / (std::string(c.name) + "_vantor.pdf")).string();
    for (const bool again : {false, true}) {
      SCOPED_TRACE(again ? "the next Start" : "the first Start");
      ASSERT_TRUE(start());
      const std::vector<std::string> log = runLog();
      EXPECT_TRUE(fs::exists(fs::path(out()) / (std::string("kept ") + c.name + "_vantor.pdf")));
      if (!c.stands.empty()) {
        EXPECT_EQ(count(log, "Left out: " + job + " (" + c.stands + ")"), 1)
            << ::testing::PrintToString(log);
        EXPECT_FALSE(fs::exists(pdf));
        continue;
      }
      for (const std::string& line : log) {
        EXPECT_FALSE(line.starts_with("Left out: ")) << line;
        EXPECT_FALSE(line.starts_with("Completed with")) << line;
      }
      EXPECT_EQ(count(log, "Left out before, taken now: " + job), again ? 0 : 1)
          << ::testing::PrintToString(log);
      ASSERT_TRUE(fs::exists(pdf));
      EXPECT_EQ(rur_eridu::readPageInfo(pdf).pages.size(), 1u);
      ASSERT_TRUE(waitUntil([&] { return parameters_->pages().at(job).size() == 2u; }));
      EXPECT_EQ(parameters_->taken().withoutImages().count(job), 0u);
    }
  }
}

// Files replaced by something that is no PDF, or cut short: the line says
// that the file changed, then its outcome; never that images were made.
TEST_F(TakenFilesFormTest, AChangedFileThatCannotBeMadeAgainSaysItChangedThenWhy) {
  TempFolder inputs("taken_form_outcome");
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
  };
  const std::vector<Case> cases = {
      {"text", [](const std::string& f) { impose_fixtures::writeFile(f, "just some text\n"); }},
      {"truncated",
       [](const std::string& f) {
         const std::string whole = impose_fixtures::makePdf(pagesFrom(3, 5));
         impose_fixtures::writeFile(f, whole.substr(0, whole.size() / 3));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string job =
        testing::writeFixture(inputs, std::string(c.name) + ".pdf", pagesFrom(2, 0));
    dropPaths({job});
    testing::afterChangeTimeOf(job);
    c.change(job);
    ASSERT_TRUE(start());
    const std::vector<std::string> log = runLog();
    const auto changed = std::find(log.begin(), log.end(), "Changed since it was taken: " + job);
    ASSERT_NE(changed, log.end()) << ::testing::PrintToString(log);
    ASSERT_NE(changed + 1, log.end());
    EXPECT_TRUE((changed + 1)->starts_with("Left out: " + job + " (")) << *(changed + 1);
    for (const std::string& line : log)
      EXPECT_EQ(line.find("made again"), std::string::npos) << line;
  }
}

// One reason, one outcome: a file left out while the other file is written
// is a warning whichever road found it, the run ends "Completed with
// warnings" with the warning bar, and the file is called changed only when
// another version of a taken file was read. Each road is started twice: the
// second Start finds the file as the first left it.
TEST_F(TakenFilesFormTest, EveryRoadToALeftOutFileEndsInOneSeverity) {
  TempFolder inputs("taken_form_roads");
  // Before the threads that read files start, so none reads a file of mode 0.
  const WithoutReadOverride asAUser;
  const std::string whole = impose_fixtures::makePdf(pagesFrom(2, 10));
  const auto broken = [](const std::string& f) { impose_fixtures::writeFile(f, "no PDF\n"); };
  const auto wholeAgain = [&](const std::string& f) { impose_fixtures::writeFile(f, whole); };
  const auto nothing = [](const std::string&) {};
  std::vector<std::string> bars;
  // The runner page colours its bar by this event: errors red, warnings amber.
  const auto ready =
      bus_->on<pkg_simple_runner::ReadyEvent>([&](const pkg_simple_runner::ReadyEvent& e) {
        bars.push_back(e.withErrors ? "red" : e.withWarnings ? "amber" : "plain");
      });
  struct Start {
    std::vector<std::string> lines;  // the lines naming the file, "%" for its path
    std::string end;                 // the run's closing line, "" for a clean run
    std::string bar;
  };
  struct Road {
    const char* name;
    std::function<void(const std::string&)> atDrop;  // the file as it is dropped
    std::function<void(const std::string&)> change;  // after the drop, before Start
    Start first;
    Start next;
  };
  const Start warned{{"Left out: % (invalid file format)"}, "Completed with warnings", "amber"};
  const Start unreadable{
      {"Left out: % (the file cannot be read)"}, "Completed with warnings", "amber"};
  const std::vector<Road> roads = {
      {"refused at the drop", broken, nothing, warned, warned},
      {"replaced by a broken file",
       wholeAgain,
       broken,
       {{"Changed since it was taken: %", warned.lines[0]}, warned.end, warned.bar},
       warned},
      {"deleted",
       wholeAgain,
       [](const std::string& f) { fs::remove(f); },
       {{"Left out: % (no longer exists)"}, warned.end, warned.bar},
       {{"Left out: % (no longer exists)"}, warned.end, warned.bar}},
      {"unreadable after the drop (mode 000)", wholeAgain,
       [](const std::string& f) { ::chmod(f.c_str(), 0); }, unreadable, unreadable},
      {"unreadable at the drop (mode 000)",
       [&](const std::string& f) {
         wholeAgain(f);
         ::chmod(f.c_str(), 0);
       },
       nothing, unreadable, unreadable},
      {"refused at the drop, whole at Start",
       broken,
       wholeAgain,
       {{"Left out before, taken now: %"}, "", "plain"},
       {{}, "", "plain"}},
      {"a link to nothing at the drop",
       [](const std::string& f) { fs::create_symlink(f + ".gone", f); },
       nothing,
       {{"Left out: % (a link whose target is missing)"}, warned.end, warned.bar},
       {{"Left out: % (a link whose target is missing)"}, warned.end, warned.bar}},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const std::string job = inputs.file(std::string(road.name) + ".pdf");
    const std::string kept =
        testing::writePdf(inputs, std::string("kept ") + road.name + ".pdf", 1, 210, 297);
    road.atDrop(job);
    dropPaths({job, kept});
    testing::afterChangeTimeOf(job);
    road.change(job);
    for (const Start* expected : {&road.first, &road.next}) {
      SCOPED_TRACE(expected == &road.first ? "the first Start" : "the next Start");
      bars.clear();
      ASSERT_TRUE(start());
      ASSERT_TRUE(waitUntil([&] { return !bars.empty(); }));
      const std::vector<std::string> log = runLog();
      std::vector<std::string> named;
      for (const std::string& line : log) {
        if (line.find(job) != std::string::npos) named.push_back(line);
      }
      std::vector<std::string> lines;
      for (std::string line : expected->lines)
        lines.push_back(line.replace(line.find('%'), 1, job));
      EXPECT_EQ(named, lines) << ::testing::PrintToString(log);
      std::string end;
      for (const char* closing : {"Completed with errors", "Completed with warnings"}) {
        if (end.empty() && count(log, closing) > 0) end = closing;
      }
      EXPECT_EQ(end, expected->end);
      EXPECT_EQ(bars, std::vector<std::string>{expected->bar});
      EXPECT_TRUE(fs::exists(fs::path(out()) / (std::string("kept ") + road.name + "_vantor.pdf")));
    }
    ::chmod(job.c_str(), 0600);
  }
}

// A page lost in the remake is named once in the run's log, with its reason.
TEST_F(TakenFilesFormTest, APageLostInTheRemakeIsNamedOnce) {
  TempFolder inputs("taken_form_lost");
  const std::string menu = testing::writeFixture(inputs, "menu.pdf", pagesFrom(3, 0));
  dropPaths({menu});
  ASSERT_EQ(parameters_->pages().at(menu).size(), 3u);
  PageImageHelperSettings helpers;
  helpers.program = std::string(FAKE_PAGE_HELPER_DIR) + "/fake-page-helper-crash";
  helpers.count = 2;
  parameters_->setPageImageHelpers(helpers);
  testing::afterChangeTimeOf(menu);
  impose_fixtures::writeFile(menu, impose_fixtures::makePdf(pagesFrom(3, 10)));
  ASSERT_TRUE(start());
  const std::vector<std::string> log = runLog();
  std::vector<std::string> page2;
  for (const std::string& line : log) {
    if (line.starts_with(menu + ", page 2")) page2.push_back(line);
  }
  ASSERT_EQ(page2.size(), 1u) << ::testing::PrintToString(log);
  EXPECT_TRUE(page2[0].starts_with(menu + ", page 2: no page image, the page renderer crashed"))
      << page2[0];
  EXPECT_TRUE(fs::exists(fs::path(out()) / "menu_vantor.pdf"));
}

// Many files touched by a backup or sync tool: the remake reaches the record
// in one pass (one notification, not one per file, each a pass over the whole
// record), and its progress only goes forward.
TEST_F(TakenFilesFormTest, ManyChangedFilesReachTheRecordInOnePassAndProgressOnlyGoesForward) {
  TempFolder inputs("taken_form_many");
  constexpr int kFiles = 40;
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    files.push_back(testing::writePdf(inputs, "job " + std::to_string(i) + ".pdf", 1));
  }
  dropPaths(files);
  ASSERT_EQ(parameters_->files().size(), static_cast<std::size_t>(kFiles));
  const std::vector<std::string> before = parameters_->taken().images();
  testing::afterChangeTimeOf(files.back());
  for (const std::string& file : files)
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), nullptr, 0), 0);

  int notified = 0;
  parameters_->addListener([&] { ++notified; });
  lines_.clear();
  ASSERT_TRUE(start());
  ASSERT_TRUE(waitUntil([&] { return parameters_->taken().images() != before; }));
  // Start's own validation notifies once; the remake once more.
  EXPECT_EQ(notified, 2);
  for (const std::string& file : files) {
    EXPECT_EQ(parameters_->pages().at(file).size(), 1u) << file;
    EXPECT_NE(parameters_->pages().at(file), std::vector<std::string>{}) << file;
  }
  EXPECT_EQ(count(runLog(), "Changed since it was taken, page images made again: " + files[0]), 1);

  // The remake's progress: counted over all its files, never back, to full.
  std::vector<std::pair<int, int>> remake;
  for (const auto& [text, severity] : lines_) {
    int current = 0, total = 0;
    if (severity == testing::kMarker &&
        std::sscanf(text.c_str(), "<%d/%d>", &current, &total) == 2 && total >= kFiles) {
      remake.emplace_back(current, total);
    }
  }
  ASSERT_GE(remake.size(), 2u);
  for (std::size_t i = 1; i < remake.size(); ++i) {
    EXPECT_EQ(remake[i].second, remake[0].second);
    EXPECT_GE(remake[i].first, remake[i - 1].first) << i;
  }
  EXPECT_EQ(remake.back().first, remake.back().second);
}

}  // namespace
}  // namespace ardentis
