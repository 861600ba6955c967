// The imposition form in process, with fake platform channels, driven as a
// user would: choose a folder, open and drop PDFs, Start, close.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QCborArray>
#include <QCborMap>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "app/korvo_vantor_worker_parameters_callback.h"
#include "form_fixture.h"
#include "form_test_support.h"
#include "held_read.h"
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
#include "pkg_widgets/rv_check_box.h"
#include "pkg_widgets/rv_disabled.h"
#include "pkg_widgets/rv_filled_button.h"
#include "pkg_widgets/rv_icon_button.h"
#include "pkg_widgets/rv_log_viewer_model.h"
#include "pkg_widgets/rv_single_directory_selector.h"
#include "platform_engine/channels.h"
#include "platform_engine/testing.h"
#include "platform_engine/view_controller.h"
#include "platform_plugins/plugins.h"
#include "providers/korvo_vantor_form_parameters_provider.h"
#include "providers/korvo_vantor_text_delegate.h"
#include "rur_eridu/page_info.h"
#include "widgets/korvo_vantor_form.h"
#include "worker/korvo_vantor_worker_callback.h"
#include "worker/korvo_vantor_worker_parameters.h"

namespace ardentis {
namespace {

using namespace testing::fixture;
using testing::FakePreferences;
using testing::TempFolder;
using testing::touch;

using testing::FakeApplication;
using testing::kMarker;
using testing::writePdf;

class FormTest : public testing::FormFixture {};

TEST_F(FormTest, ChooseOpenStartCloseGivesImposedFilesALogAndNoImagesLeft) {
  TempFolder inputs("form_inputs");
  const std::string a5 = writePdf(inputs, "Flyer A5.pdf", 2);
  const std::string upper = writePdf(inputs, "x.PDF", 1);
  const std::string text = inputs.file("notes.txt");
  touch(text);
  const std::string a4 = writePdf(inputs, "Poster.pdf", 1, 210, 297);

  EXPECT_TRUE(form_->openFolderButton()->disabled());  // no folder yet
  chooseFolder();
  waitUntil([this] { return !form_->openFolderButton()->disabled(); });
  EXPECT_FALSE(form_->openFolderButton()->disabled());
  EXPECT_EQ(*parameters_->file(), (fs::path(out()) / "KORVO vantor").string());
  EXPECT_FALSE(valid());                           // Start waits for a file to process
  EXPECT_FALSE(fs::exists(*parameters_->file()));  // only names the place
  EXPECT_EQ(form_->folderSelector()->path().toStdString(), out());

  openFiles({a5, text, upper});
  EXPECT_EQ(openedAt_.toStdString(), out());  // no stored folder yet: the output folder
  // Nothing done while the dialog is up; then the log is cleared for the files.
  ASSERT_GE(lines_.size(), 2u);
  EXPECT_EQ(lines_[0].first, "<0/0>");
  EXPECT_EQ(lines_[1].first, "<clear>");
  EXPECT_EQ(logTexts(ErrorSeverity::info), (std::vector<std::string>{a5, upper, "."}));
  // Left out: a warning, as the answer under it.
  EXPECT_TRUE(logTexts(ErrorSeverity::error).empty());
  EXPECT_EQ(logTexts(ErrorSeverity::warning),
            (std::vector<std::string>{"Left out: " + text + " (not a PDF file)",
                                      "2 of 3 files taken; 1 left out"}));
  EXPECT_TRUE(valid());
  EXPECT_EQ(logTexts(ErrorSeverity::ok).back(),
            "Page previews created. Press 'START PROCESSING' to generate the printable PDF files");
  EXPECT_EQ(parameters_->files(), (std::vector<std::string>{a5, upper}));
  ASSERT_EQ(parameters_->pages().at(a5).size(), 2u);
  EXPECT_EQ(imageFiles().size(), 3u);
  EXPECT_EQ(prefs_.values["initialDirectory"].toString().toStdString(), inputs.path().string());
  EXPECT_FALSE(busy().busy());

  // A second batch replaces the first; its images go, the new ones stay.
  const std::vector<std::string> firstImages = imageFiles();
  drop({dropped(a4), dropped(a5), withoutPath(QStringLiteral("clipping.pdf"))});
  EXPECT_EQ(parameters_->files(), (std::vector<std::string>{a4, a5}));
  parameters_->waitForDeletions();
  for (const std::string& image : firstImages) EXPECT_FALSE(fs::exists(image)) << image;
  EXPECT_EQ(imageFiles().size(), 3u);
  EXPECT_EQ(logTexts(ErrorSeverity::warning),
            (std::vector<std::string>{"Left out: clipping.pdf (no file path)",
                                      "2 of 3 files taken; 1 left out"}));
  EXPECT_TRUE(std::find(lines_.begin(), lines_.end(),
                        std::pair<std::string, ErrorSeverity>{"<3/3>", kMarker}) != lines_.end());

  click(form_->duplicatePerPageLabel());
  ASSERT_TRUE(start());
  EXPECT_FALSE(aborted_);
  const auto& log = pkg_simple_runner::WorkerRunnerModel::store().fetchAll();
  // The drop left a file out: the end says so, never plain "Ready".
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const pkg_core_ui::RVLogInfo& entry) {
    return entry.message().rfind("Ended (", 0) == 0;
  }));
  EXPECT_FALSE(std::any_of(log.begin(), log.end(), [](const pkg_core_ui::RVLogInfo& entry) {
    return entry.message().rfind("Ready", 0) == 0;
  }));
  for (const char* name : {"Flyer A5_vantor.pdf", "Poster_vantor.pdf"}) {
    const std::string pdf = (fs::path(out()) / name).string();
    ASSERT_TRUE(fs::exists(pdf)) << name;
    std::string report;
    EXPECT_EQ(testing::runTool({"qpdf", "--check", pdf}, &report), 0) << report;
    const auto info = rur_eridu::readPageInfo(pdf);
    EXPECT_TRUE(info.ok()) << info.message;
    EXPECT_GE(info.pages.size(), 1u);
  }
  std::ifstream logFile(fs::path(out()) / "KORVO vantor.log");
  const std::string logText((std::istreambuf_iterator<char>(logFile)), {});
  EXPECT_NE(logText.find("Duplicate per page: \u2713"), std::string::npos) << logText;
  EXPECT_EQ(prefs_.values["duplicatePerPage"], QCborValue(true));
  EXPECT_EQ(prefs_.values["file"].toString().toStdString(), *parameters_->file());

  // The refusal of the drop is part of the run's record.
  EXPECT_NE(logText.find("Left out: clipping.pdf (no file path)"), std::string::npos) << logText;
  EXPECT_NE(logText.find("Completed with warnings"), std::string::npos) << logText;

  closeWindow();  // no run: closes at once
  ASSERT_TRUE(waitUntil([this] { return destroyed_; }));
  parameters_->waitForDeletions();
  EXPECT_TRUE(imageFiles().empty());
  EXPECT_TRUE(parameters_->disposed());
}

TEST_F(FormTest, ClosingWhileAFileRendersCancelsItAndLeavesNoImages) {
  TempFolder inputs("form_inputs");
  const std::string longFile = writePdf(inputs, "long.pdf", 120);
  chooseFolder();
  picks_ = {longFile};
  click(form_->dropZone());
  // The window goes on answering while the file renders.
  ASSERT_TRUE(waitUntil([this] { return !imageFiles().empty(); }, 60000));
  ASSERT_TRUE(form_->taking());
  EXPECT_TRUE(busy().busy());
  form_->onWindowClose();
  ASSERT_TRUE(waitUntil([this] { return destroyed_; }));
  parameters_->waitForDeletions();
  EXPECT_TRUE(imageFiles().empty());
  EXPECT_FALSE(busy().busy());
  EXPECT_TRUE(parameters_->files().empty());
}

// A drop that replaces a record and the close leave the deletions to their
// own thread: with the disk held (a shut gate), the drop ends and the window
// goes; the images go once the disk answers.
TEST_F(FormTest, ADropAndTheCloseLeaveTheDeletionsToTheirOwnThread) {
  TempFolder inputs("form_inputs");
  const std::string a = writePdf(inputs, "a.pdf", 3);
  const std::string b = writePdf(inputs, "b.pdf", 2);
  chooseFolder();
  openFiles({a});
  ASSERT_EQ(imageFiles().size(), 3u);
  gate_->shut();
  dropPaths({b});
  EXPECT_EQ(parameters_->files(), std::vector<std::string>{b});
  EXPECT_FALSE(busy().busy());
  ASSERT_TRUE(gate_->waitForOneWaiting());
  EXPECT_EQ(imageFiles().size(), 5u);  // the first record's wait at the gate

  closeWindow();
  ASSERT_TRUE(waitUntil([this] { return destroyed_; }));
  EXPECT_TRUE(parameters_->disposed());
  EXPECT_EQ(gate_->deleted(), 0);
  EXPECT_EQ(imageFiles().size(), 5u);

  gate_->open();
  parameters_->waitForDeletions();
  EXPECT_TRUE(imageFiles().empty());
  EXPECT_EQ(gate_->deleted(), 5);
  EXPECT_FALSE(gate_->onWindowThread());
}

// A share whose first answer to a stat hangs until it is opened; after a
// minute it answers all the same (a bound for a form that waits for it,
// which the test then tells).
class HungShare {
 public:
  static Intake::Stat stat(const std::shared_ptr<HungShare>& share) {
    return [share](const char* path, struct ::stat* st) {
      std::unique_lock lock(share->mutex_);
      if (++share->asked_ == 1) {
        share->held_ = true;
        share->changed_.notify_all();
        share->answeredUnopened_ =
            !share->changed_.wait_for(lock, std::chrono::minutes(1), [&] { return share->open_; });
        share->held_ = false;
      }
      return ::stat(path, st);
    };
  }
  bool held() {
    std::lock_guard lock(mutex_);
    return held_;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool answeredUnopened() {
    std::lock_guard lock(mutex_);
    return answeredUnopened_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int asked_ = 0;
  bool held_ = false;
  bool open_ = false;
  bool answeredUnopened_ = false;
};

// A close or a signal while a drop of thousands of files waits for a stat on
// a share that hangs: the window goes while the stat still hangs.
class SlowLookTest : public testing::FormFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(SlowLookTest, ACloseOrASignalDuringTheLookEndsAtOnce) {
  const bool signal = GetParam();
  TempFolder inputs("form_inputs");
  const std::string a = writePdf(inputs, "a.pdf", 1);
  chooseFolder();
  auto share = std::make_shared<HungShare>();
  form_->setStat(HungShare::stat(share));
  form_->onDragDone(std::vector<pkg_core_ui::RVPlatformFile>(3000, dropped(a)));
  ASSERT_TRUE(waitUntil([&] { return share->held(); }, 60000));
  EXPECT_TRUE(form_->taking());
  if (signal) {
    form_->onWindowTerminate();
  } else {
    closeWindow();
  }
  ASSERT_TRUE(waitUntil([this] { return destroyed_; }, 120000));
  EXPECT_TRUE(share->held());
  EXPECT_TRUE(parameters_->disposed());
  EXPECT_FALSE(busy().busy());
  share->open();
  EXPECT_FALSE(share->answeredUnopened());
  parameters_->waitForDeletions();
  EXPECT_TRUE(imageFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(CloseAndSignal, SlowLookTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Signal" : "CloseButton");
                         });

// A close or a signal while a dropped file is read from a share that hangs,
// for the helpers (the file sealed for them) and in the program: the window
// goes while the read is still held, and the read left behind reads no
// further step once it is let go.
class SlowReadTest : public testing::FormFixture,
                     public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(SlowReadTest, ACloseOrASignalDuringTheReadOfAFileEndsAtOnce) {
  const auto [inHelpers, signal] = GetParam();
  TempFolder inputs("form_inputs");
  const std::string a = writePdf(inputs, "a.pdf", 2);
  chooseFolder();
  if (!inHelpers) {
    PageImageHelperSettings none;
    none.count = -1;
    parameters_->setPageImageHelpers(none);
  }
  testing::HeldRead held;
  form_->setRead(held.step());
  form_->onDragDone({dropped(a)});
  // The batch starts from the event loop.
  ASSERT_TRUE(waitUntil([&] { return held.held(); }, 60000));
  if (signal) {
    form_->onWindowTerminate();
  } else {
    closeWindow();
  }
  const bool closed = waitUntil([this] { return destroyed_; }, 120000);
  const bool stillHeld = held.held();
  held.open();
  ASSERT_TRUE(closed);
  EXPECT_TRUE(stillHeld);
  EXPECT_TRUE(parameters_->disposed());
  EXPECT_FALSE(busy().busy());
  form_->setRead({});
  EXPECT_TRUE(waitUntil([&] { return held.ended(); }, 60000));
  EXPECT_EQ(held.calls(), 1);
  parameters_->waitForDeletions();
  EXPECT_TRUE(imageFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(RoadsAndEnds, SlowReadTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                           return std::string(std::get<0>(info.param) ? "Helpers" : "Here") +
                                  (std::get<1>(info.param) ? "Signal" : "CloseButton");
                         });

TEST_F(FormTest, PagesComeFromHelpersAndAPageOneOfThemLostIsNamed) {
  TempFolder inputs("form_inputs");
  const std::string menu = writePdf(inputs, "menu.pdf", 3);
  const std::string flyer = writePdf(inputs, "flyer.pdf", 1);
  chooseFolder();
  PageImageHelperSettings helpers;
  helpers.program = std::string(FAKE_PAGE_HELPER_DIR) + "/fake-page-helper-crash";
  helpers.count = 2;
  parameters_->setPageImageHelpers(helpers);
  openFiles({menu, flyer});
  EXPECT_EQ(logTexts(ErrorSeverity::info), (std::vector<std::string>{menu, flyer, "."}));
  const std::vector<std::string> errors = logTexts(ErrorSeverity::error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with(menu + ", page 2: no page image, the page renderer crashed"))
      << errors[0];
  ASSERT_EQ(parameters_->pages().at(menu).size(), 3u);
  EXPECT_EQ(parameters_->pages().at(menu)[1], "");
  EXPECT_EQ(imageFiles().size(), 3u);
  // Progress per page of the file at hand, then the secondary pair hidden.
  std::vector<std::string> pages;
  for (const auto& [text, severity] : lines_) {
    if (text.starts_with("<page ")) pages.push_back(text);
  }
  for (const char* page : {"<page 1/3>", "<page 2/3>", "<page 3/3>"}) {
    EXPECT_EQ(std::count(pages.begin(), pages.end(), page), 1) << page;
  }
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.back(), "<page 1/1>");
}

// Helpers that end before their hello: the files the helper road already
// told keep their line, the rest are made in the program, each file once.
TEST_F(FormTest, WhenNoHelperStartsEveryFileIsToldOnce) {
  TempFolder inputs("form_inputs");
  const std::string plain = writePdf(inputs, "plain.pdf", 1);
  const std::string locked = inputs.file("locked.pdf");
  ASSERT_EQ(testing::runTool({"qpdf", "--encrypt", "secret", "owner", "256", "--", plain, locked}),
            0);
  const std::string a = writePdf(inputs, "a.pdf", 2);
  const std::string b = writePdf(inputs, "b.pdf", 3);
  chooseFolder();
  PageImageHelperSettings helpers;
  helpers.program = std::string(FAKE_PAGE_HELPER_DIR) + "/fake-page-helper-exit";
  helpers.count = 2;
  parameters_->setPageImageHelpers(helpers);
  openFiles({locked, a, b});
  EXPECT_EQ(logTexts(ErrorSeverity::warning),
            (std::vector<std::string>{"Left out: " + locked + " (needs a password)",
                                      "2 of 3 files taken; 1 left out"}));
  EXPECT_EQ(logTexts(ErrorSeverity::info),
            (std::vector<std::string>{
                "Page images are made in the program itself: the page renderer ended (exit code 3)",
                a, b, "."}));
  EXPECT_EQ(parameters_->taken().withImages(), (std::vector<std::string>{a, b}));
  ASSERT_EQ(parameters_->pages().at(b).size(), 3u);
  for (const std::string& image : parameters_->pages().at(b)) {
    EXPECT_TRUE(std::filesystem::is_regular_file(image)) << image;
  }
}

// The lines of a file's pages without an image come in page order, lost
// pages and refused ones alike.
TEST_F(FormTest, LinesOfMissingPagesAreInPageOrder) {
  TempFolder inputs("form_inputs");
  const std::string menu =
      testing::writeFixture(inputs, "menu.pdf",
                            {impose_fixtures::pageMm(148, 210), impose_fixtures::pageMm(148, 210),
                             impose_fixtures::pageMm(5000, 5000)});
  chooseFolder();
  PageImageHelperSettings helpers;
  helpers.program = std::string(FAKE_PAGE_HELPER_DIR) + "/fake-page-helper-crash";
  helpers.count = 2;
  parameters_->setPageImageHelpers(helpers);
  openFiles({menu});
  std::vector<std::string> pages;
  for (const auto& [text, severity] : lines_) {
    if (text.starts_with(menu + ", page ")) pages.push_back(text);
  }
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[0].starts_with(menu + ", page 2: no page image, the page renderer crashed"))
      << pages[0];
  EXPECT_TRUE(pages[1].starts_with(menu + ", page 3: the page image would be")) << pages[1];
}

// In the Dutch window the reasons a page has no page image are Dutch too.
TEST_F(FormTest, ReasonsForMissingPageImagesAreInTheWindowsLanguage) {
  TempFolder inputs("form_inputs");
  const std::string menu = writePdf(inputs, "menu.pdf", 3);
  // 5 m by 5 m: past the writer's limit. Its third page keeps it taken.
  const std::string poster =
      testing::writeFixture(inputs, "poster.pdf",
                            {impose_fixtures::pageMm(5000, 5000), impose_fixtures::pageMm(148, 210),
                             impose_fixtures::pageMm(148, 210)});
  chooseFolder();
  PageImageHelperSettings helpers;
  helpers.program = std::string(FAKE_PAGE_HELPER_DIR) + "/fake-page-helper-crash";
  helpers.count = 2;
  parameters_->setPageImageHelpers(helpers);
  locales_->setLocale(pkg_core_ui::RVLocale("nl", "NL"));
  openFiles({menu, poster});
  const std::vector<std::string> errors = logTexts(ErrorSeverity::error);
  ASSERT_EQ(errors.size(), 2u);
  // The helper crashes on the second page of every file.
  const std::string crashed = ": geen paginabeeld, de paginarenderer is gecrasht (signaal ";
  EXPECT_TRUE(errors[0].starts_with(menu + ", pagina 2" + crashed)) << errors[0];
  EXPECT_TRUE(errors[1].starts_with(poster + ", pagina 2" + crashed)) << errors[1];
  const std::vector<std::string> warnings = logTexts(ErrorSeverity::warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with(
      poster +
      ", pagina 1: het paginabeeld zou 28346 x 28346 pixels worden, meer dan het "
      "programma kan opslaan ("))
      << warnings[0];
  for (const std::string& line : errors) {
    EXPECT_EQ(line.find("page renderer"), std::string::npos) << line;
  }
}

TEST_F(FormTest, CancelledDialogChangesNothing) {
  chooseFolder();
  openFiles({});
  // Not a line: only the panel behind the dialog showed nothing done.
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].first, "<0/0>");
  EXPECT_TRUE(parameters_->files().empty());
  EXPECT_FALSE(busy().busy());
}

TEST_F(FormTest, AnOpenThatTakesNothingKeepsTheEarlierFilesAndSaysSo) {
  TempFolder inputs("form_inputs");
  const std::string a5 = writePdf(inputs, "a.pdf", 1);
  const std::string other = inputs.file("a.pdf.txt");
  touch(other);
  const std::string bare = inputs.file("pdf");
  touch(bare);
  chooseFolder();
  openFiles({a5});
  ASSERT_EQ(imageFiles().size(), 1u);
  openFiles({other, bare});
  // Under load the bus may need more than a turn or two.
  waitUntil([this] { return logTexts(ErrorSeverity::warning).size() == 3; }, 5000);
  EXPECT_TRUE(logTexts(ErrorSeverity::error).empty());
  EXPECT_EQ(
      logTexts(ErrorSeverity::warning),
      (std::vector<std::string>{"Left out: " + other + " (not a PDF file)",
                                "Left out: " + bare + " (not a PDF file)",
                                "No file was taken (2 left out); the 1 file taken before stays"}));
  // The log was cleared for the batch: the file that stays is named again.
  EXPECT_EQ(logTexts(ErrorSeverity::info), (std::vector<std::string>{".", "Stays: " + a5}));
  EXPECT_TRUE(logTexts(ErrorSeverity::ok).empty());  // no "Page previews created"
  EXPECT_EQ(parameters_->files(), (std::vector<std::string>{a5}));
  EXPECT_EQ(imageFiles().size(), 1u);
  EXPECT_TRUE(valid());
  // A dropped folder alone: the same, with its reason.
  drop({dropped(inputs.path().string())});
  waitUntil([this] { return logTexts(ErrorSeverity::warning).size() == 2; }, 5000);
  EXPECT_EQ(
      logTexts(ErrorSeverity::warning),
      (std::vector<std::string>{"Left out: " + inputs.path().string() + " (a folder, not a file)",
                                "No file was taken (1 left out); the 1 file taken before stays"}));
  EXPECT_EQ(parameters_->files(), (std::vector<std::string>{a5}));
  EXPECT_TRUE(valid());
  // In Dutch too, and each of several files that stay.
  const std::string b5 = writePdf(inputs, "b.pdf", 1);
  openFiles({a5, b5});
  locales_->setLocale(pkg_core_ui::RVLocale("nl", "NL"));
  openFiles({other});
  waitUntil([this] { return logTexts(ErrorSeverity::info).size() == 3; }, 5000);
  EXPECT_EQ(logTexts(ErrorSeverity::warning),
            (std::vector<std::string>{
                "Overgeslagen: " + other + " (geen PDF-bestand)",
                "Er is geen bestand toegevoegd (1 overgeslagen); de 2 eerder toegevoegde bestanden "
                "blijven staan"}));
  EXPECT_EQ(logTexts(ErrorSeverity::info),
            (std::vector<std::string>{".", "Blijft staan: " + a5, "Blijft staan: " + b5}));
}

// A batch starts at 0 of its items, not at the full bar the last run left,
// and counts an item once its lines are in the log.
TEST_F(FormTest, ProgressStartsAtNoneAndCountsItemsDone) {
  TempFolder inputs("form_inputs");
  const std::string a = writePdf(inputs, "a.pdf", 2);
  const std::string text = inputs.file("notes.txt");
  touch(text);
  const std::string b = writePdf(inputs, "b.pdf", 1);
  chooseFolder();
  const auto shown = [this] {
    std::vector<std::string> seen;
    for (const auto& [line, severity] : lines_) {
      if (!line.starts_with("<page ")) seen.push_back(line);
    }
    return seen;
  };
  for (const bool dropping : {false, true}) {
    SCOPED_TRACE(dropping ? "drop" : "open");
    if (dropping) {
      drop({dropped(a), dropped(text), dropped(b)});
    } else {
      openFiles({a, text, b});
    }
    std::vector<std::string> expected{
        "<clear>", "<0/3>", a,       "<1/3>", "Left out: " + text + " (not a PDF file)",
        "<2/3>",   b,       "<3/3>", "."};
    // The open dialog comes first, with nothing done behind it.
    if (!dropping) expected.insert(expected.begin(), "<0/0>");
    const std::vector<std::string> seen = shown();
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + expected.size()), expected);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "<3/3>"), 1);
  }
}

// A file without a single page image would give the run nothing to write:
// it is left out at the open with its reason, and alone it enables nothing.
TEST_F(FormTest, AFileWithoutAnyPageImageIsLeftOutWithItsReason) {
  TempFolder inputs("form_inputs");
  const std::string good = writePdf(inputs, "good.pdf", 1);
  // 5 m by 5 m: past the writer's limit.
  const std::string poster =
      testing::writeFixture(inputs, "poster.pdf", {impose_fixtures::pageMm(5000, 5000)});
  const std::string posters = testing::writeFixture(
      inputs, "posters.pdf",
      {impose_fixtures::pageMm(5000, 5000), impose_fixtures::pageMm(5000, 5000)});
  const std::string tooLarge =
      "the page image would be 28346 x 28346 pixels, more than the writer takes (";
  struct Case {
    const char* name;
    std::vector<std::string> picks;
    std::vector<std::string> leftOut;
    std::vector<std::string> taken;
  };
  const std::vector<Case> cases = {
      {"its only page too large", {poster}, {poster}, {}},
      {"every page too large", {posters}, {posters}, {}},
      {"beside a file taken", {poster, good}, {poster}, {good}},
  };
  chooseFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parameters_->setTaken({});
    parameters_->doValidate(form_);
    openFiles(c.picks);
    EXPECT_TRUE(logTexts(ErrorSeverity::error).empty());
    const std::vector<std::string> warnings = logTexts(ErrorSeverity::warning);
    ASSERT_EQ(warnings.size(), c.leftOut.size() + 1);
    for (std::size_t i = 0; i < c.leftOut.size(); ++i) {
      EXPECT_TRUE(warnings[i].starts_with("Left out: " + c.leftOut[i] + " (" + tooLarge))
          << warnings[i];
    }
    // Its pages are not named again as pages without an image; alone, it
    // takes nothing.
    EXPECT_EQ(warnings.back(), c.taken.empty() ? "No file was taken (1 left out)"
                                               : "1 of 2 files taken; 1 left out");
    EXPECT_EQ(parameters_->taken().withImages(), c.taken);
    EXPECT_EQ(valid(), !c.taken.empty());
  }
}

// A file the form takes beside files it refuses, each for its own reason.
struct RefusedInputs {
  explicit RefusedInputs(const TempFolder& inputs)
      : good(writePdf(inputs, "good.pdf", 1)),
        pipe(inputs.file("x.pdf")),
        folder(inputs.file("scans.pdf")),
        empty(testing::writeFixture(inputs, "empty.pdf",
                                    std::vector<impose_fixtures::FixturePage>{})),
        gone(inputs.file("gone.pdf")),
        text(inputs.file("notes.txt")) {
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(folder);
    touch(text);
  }
  const std::string good, pipe, folder, empty, gone, text;
};

TEST_F(FormTest, RefusalsAtTheDropNameTheFileOnceWithItsReason) {
  TempFolder inputs("form_inputs");
  const RefusedInputs in(inputs);
  const auto& [good, pipe, folder, empty, gone, text] = in;
  const std::string broken = inputs.file("broken.pdf");
  std::ofstream(broken) << "not a pdf at all";
  struct Case {
    std::string file;
    std::string reason;  // "": any reason, named once
  };
  const std::vector<Case> cases = {
      {pipe, "not a regular file"}, {folder, "a folder, not a file"}, {broken, ""},
      {empty, "no pages"},          {gone, "no longer exists"},       {text, "not a PDF file"},
  };
  chooseFolder();
  std::vector<pkg_core_ui::RVPlatformFile> items;
  for (const Case& c : cases) items.push_back(dropped(c.file));
  items.push_back(dropped(good));
  drop(items);  // returns: the pipe is never opened
  EXPECT_TRUE(logTexts(ErrorSeverity::error).empty());
  // Warnings, as the answer under them.
  std::vector<std::string> refusals = logTexts(ErrorSeverity::warning);
  ASSERT_EQ(refusals.size(), cases.size() + 1);
  EXPECT_EQ(refusals.back(), "1 of 7 files taken; 6 left out");
  refusals.pop_back();
  // Those that may be whole later are kept to look at again at Start.
  const auto& again = parameters_->taken().withoutImages();
  ASSERT_EQ(parameters_->leftOut().size() + again.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].file);
    const std::string prefix = "Left out: " + cases[i].file + " (";
    EXPECT_TRUE(refusals[i].starts_with(prefix)) << refusals[i];
    if (!cases[i].reason.empty()) {
      EXPECT_EQ(refusals[i], prefix + cases[i].reason + ")");
    }
    // The file is named once: "x.pdf: x.pdf: ..." no more.
    EXPECT_EQ(refusals[i].find(cases[i].file, prefix.size()), std::string::npos) << refusals[i];
    const auto& standing = parameters_->leftOut();
    EXPECT_TRUE(again.count(cases[i].file) ||
                std::any_of(standing.begin(), standing.end(),
                            [&](const LeftOutFile& left) { return left.file == cases[i].file; }));
  }
  EXPECT_EQ(parameters_->taken().withImages(), (std::vector<std::string>{good}));

  // At Start the run repeats them after its settings lines, ends with
  // warnings, and its log file holds them.
  ASSERT_TRUE(start());
  const auto log = runLog();
  const auto dot = std::find(log.begin() + 6, log.end(), ".");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto at = std::find(log.begin(), log.end(), refusals[i]);
    ASSERT_NE(at, log.end()) << refusals[i];
    // Looked at again after the settings, with its present reason.
    if (again.count(cases[i].file)) {
      EXPECT_GT(at, dot);
    } else {
      EXPECT_LT(at, dot);
    }
  }
  EXPECT_EQ(log.back(), "Completed with warnings");
  std::ifstream logFile(fs::path(out()) / "KORVO vantor.log");
  const std::string logText((std::istreambuf_iterator<char>(logFile)), {});
  for (const std::string& line : refusals) EXPECT_NE(logText.find(line), std::string::npos) << line;
}

// A pipe, a file gone since the dialog listed it or a dangling link chosen
// in the open dialog among PDF files: its own line, as at a drop, and the
// others are taken; the pipe is never opened.
TEST_F(FormTest, ABadFileChosenInTheOpenDialogGetsItsLineAndTheOthersAreTaken) {
  TempFolder inputs("form_inputs");
  const RefusedInputs in(inputs);
  const std::string dangling = inputs.file("link.pdf");
  fs::create_symlink(inputs.file("moved.pdf"), dangling);
  const struct {
    std::string file;
    std::string reason;
  } cases[] = {
      {in.pipe, "not a regular file"},
      {in.gone, "no longer exists"},
      {dangling, "a link whose target is missing"},
  };
  chooseFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    openFiles({c.file, in.good});
    EXPECT_EQ(logTexts(ErrorSeverity::warning),
              (std::vector<std::string>{"Left out: " + c.file + " (" + c.reason + ")",
                                        "1 of 2 files taken; 1 left out"}));
    EXPECT_EQ(parameters_->taken().withImages(), (std::vector<std::string>{in.good}));
    EXPECT_TRUE(valid());
  }
}

// Files left out at a drop are named in the language of that moment; the
// record the run repeats at Start follows the language at Start, whole.
TEST_F(FormTest, LeftOutFilesAreRepeatedAtStartInTheLanguageOfStart) {
  TempFolder inputs("form_inputs");
  const RefusedInputs in(inputs);
  const auto& [good, pipe, folder, empty, gone, text] = in;
  const std::string secret = inputs.file("secret.pdf");
  ASSERT_EQ(testing::runTool({"qpdf", "--encrypt", "pw", "owner", "256", "--", good, secret}), 0);
  struct Refused {
    std::string name;
    QCborMap item;  // as the drag-and-drop facility sends it
    std::string english;
    std::string dutch;
  };
  namespace ev = ch::drag_and_drop_events;
  const auto fileItem = [](const std::string& path) {
    return QCborMap{{ev::kFormats, QCborArray{"text/uri-list"}},
                    {ev::kUri, QUrl::fromLocalFile(QString::fromStdString(path)).toString()}};
  };
  const std::vector<Refused> refused = {
      {"https://example.com/a.pdf",
       QCborMap{{ev::kFormats, QCborArray{"text/uri-list"}},
                {ev::kUri, "https://example.com/a.pdf"}},
       "not a local file", "geen lokaal bestand"},
      {"text/plain", QCborMap{{ev::kFormats, QCborArray{"text/plain"}}}, "not a file",
       "geen bestand"},
      {"clipping.pdf",
       QCborMap{{ev::kFormats, QCborArray{"application/pdf"}},
                {ev::kData, QCborMap{{"application/pdf", QByteArray("%PDF-1.7")}}},
                {"name", "clipping.pdf"}},
       "no file path", "geen bestandspad"},
      {pipe, fileItem(pipe), "not a regular file", "geen gewoon bestand"},
      {folder, fileItem(folder), "a folder, not a file", "een map, geen bestand"},
      {empty, fileItem(empty), "no pages", "geen pagina's"},
      {gone, fileItem(gone), "no longer exists", "bestaat niet meer"},
      {text, fileItem(text), "not a PDF file", "geen PDF-bestand"},
      {secret, fileItem(secret), "needs a password", "heeft een wachtwoord nodig"},
  };
  QCborArray items;
  for (const Refused& r : refused) items.append(r.item);
  items.append(fileItem(good));

  struct Switch {
    pkg_core_ui::RVLocale atDrop, atStart;
    bool dutchAtStart;
  };
  const std::vector<Switch> switches = {
      {pkg_core_ui::RVLocale("en", "US"), pkg_core_ui::RVLocale("nl", "NL"), true},
      {pkg_core_ui::RVLocale("nl", "NL"), pkg_core_ui::RVLocale("en", "US"), false},
  };
  chooseFolder();
  for (const Switch& sw : switches) {
    SCOPED_TRACE(sw.atStart.toString().toStdString());
    const auto reasonOf = [](const Refused& r, bool dutch) { return dutch ? r.dutch : r.english; };
    const auto lineOf = [&](const Refused& r, bool dutch) {
      return (dutch ? "Overgeslagen: " : "Left out: ") + r.name + " (" + reasonOf(r, dutch) + ")";
    };
    locales_->setLocale(sw.atDrop);
    lines_.clear();
    // Through the drop facility, as a drag from the file manager arrives.
    const QPoint at = form_->dropArea()->mapTo(root_.get(), form_->dropArea()->rect().center());
    const QCborMap where{{ch::args::kX, at.x()}, {ch::args::kY, at.y()}};
    QCborMap dropped = where;
    dropped.insert(QString(ev::kItems), items);
    ASSERT_EQ(platform_engine::testing::callAndWait(ch::kDragAndDropEvents, ev::kOver, dropped)
                  .value()
                  .toString(),
              ev::kCopy);
    platform_engine::testing::callAndWait(ch::kDragAndDropEvents, ev::kEnter, where);
    ASSERT_TRUE(platform_engine::testing::callAndWait(ch::kDragAndDropEvents, ev::kDrop, dropped)
                    .value()
                    .toBool());
    ASSERT_TRUE(waitUntil(
        [this] { return !form_->taking() && !logTexts(ErrorSeverity::ok).empty(); }, 60000));
    EXPECT_EQ(parameters_->taken().withImages(), (std::vector<std::string>{good}));
    const auto& again = parameters_->taken().withoutImages();
    ASSERT_EQ(parameters_->leftOut().size() + again.size(), refused.size());
    // The lines of the drop, in its language.
    std::vector<std::string> shown;
    for (const auto& [line, severity] : lines_) shown.push_back(line);
    // Every refusal in one shape, a password as any other reason.
    for (const Refused& r : refused) {
      const std::string line = lineOf(r, !sw.dutchAtStart);
      EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end()) << line;
    }

    locales_->setLocale(sw.atStart);
    ASSERT_TRUE(start());
    const auto log = runLog();
    // The record follows the run's settings lines, before its ".".
    const auto settings = std::find_if(log.begin(), log.end(), [&](const std::string& line) {
      return line.starts_with(sw.dutchAtStart ? "Uitvoer per bestand: " : "Output per file: ");
    });
    ASSERT_NE(settings, log.end());
    const auto dot = std::find(settings, log.end(), ".");
    for (const Refused& r : refused) {
      const auto found = std::find(settings, log.end(), lineOf(r, sw.dutchAtStart));
      ASSERT_NE(found, log.end()) << lineOf(r, sw.dutchAtStart);
      // One looked at again comes after the settings, with its present reason.
      if (again.count(r.name)) {
        EXPECT_GT(found, dot) << lineOf(r, sw.dutchAtStart);
      } else {
        EXPECT_LT(found, dot) << lineOf(r, sw.dutchAtStart);
      }
    }
    // No record line of the other language, and none mixed.
    const std::string other = sw.dutchAtStart ? "Left out: " : "Overgeslagen: ";
    const std::string own = sw.dutchAtStart ? "Overgeslagen: " : "Left out: ";
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const std::string& line) { return line.starts_with(own); }),
              static_cast<long>(refused.size()));
    for (const std::string& line : log) EXPECT_FALSE(line.starts_with(other)) << line;
  }
}

TEST_F(FormTest, StartIsEnabledOnlyWithAFolderAndAUsableFile) {
  TempFolder inputs("form_inputs");
  const std::string a5 = writePdf(inputs, "a.pdf", 1);
  const std::string text = inputs.file("notes.txt");
  touch(text);
  EXPECT_FALSE(valid());
  // Greyed out, Start says what it waits for.
  EXPECT_EQ(parameters_->startNeeds(form_),
            "Choose the output folder and open or drop PDF files first");
  openFiles({a5});  // no folder yet
  EXPECT_FALSE(valid());
  EXPECT_FALSE(parameters_->doValidate(form_));
  EXPECT_EQ(parameters_->startNeeds(form_), "Choose the output folder first");
  locales_->setLocale(pkg_core_ui::RVLocale("nl", "NL"));
  EXPECT_TRUE(waitUntil(
      [this] { return parameters_->startNeeds(form_) == "Kies eerst de uitvoer map"; }, 5000));
  locales_->setLocale(pkg_core_ui::RVLocale("en", "US"));
  ASSERT_TRUE(waitUntil(
      [this] { return parameters_->startNeeds(form_) == "Choose the output folder first"; }, 5000));
  // The selector takes input again once the form has redrawn after the open.
  ASSERT_TRUE(waitUntil([this] { return !busy().busy(); }));
  ASSERT_TRUE(waitUntil([this] { return !form_->folderSelector()->row()->disabled(); }));
  chooseFolder();
  EXPECT_TRUE(valid());
  EXPECT_EQ(parameters_->startNeeds(form_), std::nullopt);
  // Pressed anyway when nothing can run, Start says why.
  parameters_->setTaken({});
  EXPECT_EQ(parameters_->startNeeds(form_), "Open or drop PDF files first");
  lines_.clear();
  runner_->process();
  waitUntil([this] { return runLog().size() > 0 && runLog().back().starts_with("Not started"); });
  EXPECT_EQ(runLog().back(), "Not started: open or drop PDF files first");
  EXPECT_FALSE(valid());
  EXPECT_FALSE(runner_->isRunning());
}

TEST_F(FormTest, ClosingDuringARunAsksAndStopsOnlyWhenTold) {
  TempFolder inputs("form_inputs");
  const std::string a5 = writePdf(inputs, "a.pdf", 2);
  const std::string a4 = writePdf(inputs, "b.pdf", 1, 210, 297);
  chooseFolder();
  openFiles({a5, a4});
  ASSERT_EQ(imageFiles().size(), 3u);
  // The job waits behind this one, so the run is certainly under way.
  auto release = holdWorker();
  runEnded_ = false;
  runner_->process();
  ASSERT_TRUE(runner_->isRunning());

  // In the language of the window: "Keep running" leaves window and run alone.
  locales_->setLocale(pkg_core_ui::RVLocale("nl", "NL"));
  closeWindow();
  ASSERT_TRUE(waitUntil([this] { return form_->stopQuestion() != nullptr; }));
  QMessageBox* question = form_->stopQuestion();
  EXPECT_EQ(question->windowTitle(), "Verwerking stoppen?");
  auto* keep = question->findChild<QPushButton*>(QStringLiteral("keepRunning"));
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(keep->text(), "Laten doorlopen");
  keep->click();
  ASSERT_TRUE(waitUntil([this] { return form_->stopQuestion() == nullptr; }));
  settle();
  EXPECT_FALSE(destroyed_);
  EXPECT_TRUE(runner_->isRunning());
  EXPECT_EQ(imageFiles().size(), 3u);

  // "Stop": the window stays until the job has ended; then the log file is
  // written, the images go and the window closes.
  locales_->setLocale(pkg_core_ui::RVLocale("en", "US"));
  closeWindow();
  ASSERT_TRUE(waitUntil([this] { return form_->stopQuestion() != nullptr; }));
  EXPECT_EQ(form_->stopQuestion()->windowTitle(), "Stop the run?");
  auto* stop = form_->stopQuestion()->findChild<QPushButton*>(QStringLiteral("stopRun"));
  ASSERT_NE(stop, nullptr);
  stop->click();
  settle();
  EXPECT_FALSE(destroyed_);
  EXPECT_EQ(imageFiles().size(), 3u);  // the job may still read them
  release->set_value();
  ASSERT_TRUE(waitUntil([this] { return destroyed_; }, 60000));
  EXPECT_TRUE(runEnded_);
  parameters_->waitForDeletions();
  EXPECT_TRUE(imageFiles().empty());
  EXPECT_TRUE(parameters_->disposed());
  // Stopped before its first sheet: no output, not even a temporary file.
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(out())) {
    written.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(written, std::vector<std::string>{"KORVO vantor.log"});
  std::ifstream logFile(fs::path(out()) / "KORVO vantor.log");
  const std::string logText((std::istreambuf_iterator<char>(logFile)), {});
  EXPECT_NE(logText.find("Stopped before the end: no output was completed"), std::string::npos)
      << logText;
  EXPECT_NE(logText.find("Stopped ("), std::string::npos) << logText;
}

TEST_F(FormTest, AFileNeedingAPasswordGetsOneLineAndAPermissionsOnlyFileIsTaken) {
  TempFolder inputs("form_inputs");
  const std::string plain = writePdf(inputs, "plain.pdf", 1);
  const std::string locked = inputs.file("locked.pdf"), secret = inputs.file("secret.pdf");
  ASSERT_EQ(testing::runTool({"qpdf", "--encrypt", "", "owner", "256", "--", plain, locked}), 0);
  ASSERT_EQ(testing::runTool({"qpdf", "--encrypt", "pw", "owner", "256", "--", plain, secret}), 0);
  chooseFolder();
  drop({dropped(secret), dropped(locked)});
  EXPECT_EQ(logTexts(ErrorSeverity::warning),
            (std::vector<std::string>{"Left out: " + secret + " (needs a password)",
                                      "1 of 2 files taken; 1 left out"}));
  EXPECT_EQ(parameters_->taken().withImages(), (std::vector<std::string>{locked}));
  EXPECT_EQ(imageFiles().size(), 1u);
}

TEST_F(FormTest, ADropWhileBusyIsNotTaken) {
  TempFolder inputs("form_inputs");
  const std::string a5 = writePdf(inputs, "a.pdf", 1);
  busy().setBusy(true);
  waitUntil([this] { return form_->dropArea()->disabled(); });
  EXPECT_TRUE(form_->dropArea()->disabled());
  lines_.clear();
  form_->onDragDone({dropped(a5)});
  EXPECT_FALSE(form_->taking());
  EXPECT_TRUE(parameters_->files().empty());
  EXPECT_TRUE(logTexts(ErrorSeverity::info).empty());
}

// The output folder removed outside the program: the button goes dim at
// once, and a press that slipped in says why nothing opens.
TEST_F(FormTest, TheOpenFolderButtonKnowsWhenTheFolderIsGone) {
  chooseFolder();
  ASSERT_TRUE(waitUntil([this] { return !form_->openFolderButton()->disabled(); }));
  fs::remove_all(out());
  EXPECT_TRUE(waitUntil([this] { return form_->openFolderButton()->disabled(); }, 5000));
  lines_.clear();
  form_->onOpenOutputFolder();
  waitUntil([this] { return !lines_.empty(); });
  EXPECT_EQ(logTexts(ErrorSeverity::error),
            (std::vector<std::string>{"Failed to open folder " + out() + ": no longer exists"}));
  EXPECT_TRUE(opener_.calls().empty());
  // Made again and chosen again: the button works again.
  fs::create_directories(out());
  chooseFolder();
  EXPECT_TRUE(waitUntil([this] { return !form_->openFolderButton()->disabled(); }, 5000));
}

// Renamed away and back, or made again, outside the program: the button
// follows the folder with no change of the form.
TEST_F(FormTest, TheOpenFolderButtonFollowsTheFolderRenamedAwayAndMadeAgain) {
  chooseFolder();
  ASSERT_TRUE(waitUntil([this] { return !form_->openFolderButton()->disabled(); }));
  fs::rename(out(), out() + " old");
  EXPECT_TRUE(waitUntil([this] { return form_->openFolderButton()->disabled(); }, 5000));
  fs::rename(out() + " old", out());
  EXPECT_TRUE(waitUntil([this] { return !form_->openFolderButton()->disabled(); }, 5000));
  fs::remove_all(out());
  EXPECT_TRUE(waitUntil([this] { return form_->openFolderButton()->disabled(); }, 5000));
  fs::create_directories(out());
  EXPECT_TRUE(waitUntil([this] { return !form_->openFolderButton()->disabled(); }, 5000));
}

// The opener's reason stands in the window's language; a message that names
// no reason this program knows (the system's own words) stays as given.
TEST_F(FormTest, OpeningTheOutputFolderFailingIsShownInTheWindowsLanguage) {
  namespace fo = ch::folder_opener;
  struct Case {
    QCborMap details;  // as the folder opener answers
    std::string english;
    std::string dutch;
  };
  const auto opener = [](const char* reason) {
    return QCborMap{{fo::kReason, reason}, {fo::kProgram, "xdg-open"}};
  };
  QCborMap failed = opener(fo::kFailed);
  failed.insert(QString(fo::kStatus), 3);
  const std::vector<Case> cases = {
      {opener(fo::kNotStarted), "could not start xdg-open", "xdg-open kon niet worden gestart"},
      {failed, "no program opened it (xdg-open ended with status 3)",
       "geen programma heeft de map geopend (xdg-open eindigde met status 3)"},
      {opener(fo::kCrashed), "no program opened it (xdg-open stopped unexpectedly)",
       "geen programma heeft de map geopend (xdg-open stopte onverwacht)"},
      {QCborMap{{fo::kReason, fo::kNotAFolder}}, "no longer exists", "bestaat niet meer"},
      {QCborMap{}, "Permission denied", "Permission denied"},
  };
  // The opener's message is English, for logs.
  QCborMap details;
  std::string message;
  opener_.handle(fo::kOpenFolder, [&](const MethodCall&, Reply reply) {
    reply.error(fo::kOpenFailed, QString::fromStdString(message), details);
  });
  chooseFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    details = c.details;
    message = c.english;
    for (const bool dutch : {false, true}) {
      locales_->setLocale(dutch ? pkg_core_ui::RVLocale("nl", "NL")
                                : pkg_core_ui::RVLocale("en", "US"));
      lines_.clear();
      form_->onOpenOutputFolder();
      waitUntil([this] { return !lines_.empty(); });
      const std::string line = dutch ? "Kan map " + out() + " niet openen: " + c.dutch
                                     : "Failed to open folder " + out() + ": " + c.english;
      EXPECT_EQ(logTexts(ErrorSeverity::error), std::vector<std::string>{line});
    }
  }
}

// An opener that gives up only after a while, as xdg-open without a file
// manager does on a busy machine, still gets its line when it ends.
TEST_F(FormTest, AnOpenerThatFailsLateStillGetsItsLine) {
  const std::string slow = work_.file("slow-opener");
  std::ofstream(slow) << "#!/bin/sh\nsleep 4\nexit 3\n";
  fs::permissions(slow, fs::perms::owner_read | fs::perms::owner_exec);
  platform_engine::ViewController view;
  platform_plugins::registerFolderOpener(
      view.registrarForPlugin(platform_plugins::kFolderOpenerPlugin),
      [&](const QString&, const QStringList& arguments,
          std::function<void(const platform_plugins::ProgramEnd&)> done) {
        platform_plugins::watchedProgramRunner()(QString::fromStdString(slow), arguments,
                                                 std::move(done));
      });
  chooseFolder();
  lines_.clear();
  form_->onOpenOutputFolder();
  ASSERT_TRUE(waitUntil([this] { return !lines_.empty(); }, 60000));
  EXPECT_EQ(logTexts(ErrorSeverity::error),
            std::vector<std::string>{"Failed to open folder " + out() + ": no program opened it (" +
                                     platform_plugins::folderOpenerProgram().toStdString() +
                                     " ended with status 3)"});
}

TEST_F(FormTest, TextsFollowTheLanguageAndAFailedFolderWriteDoesNotStopTheOpen) {
  EXPECT_EQ(form_->dropText()->text(), "Drop files here, or click to select");
  EXPECT_EQ(form_->duplicatePerPageLabel()->text(), "Duplicate per page");
  locales_->setLocale(pkg_core_ui::RVLocale("nl", "NL"));
  EXPECT_EQ(form_->dropText()->text(), "Sleep hier bestanden naar toe, of klik om te selecteren");
  EXPECT_EQ(form_->outputPerFileLabel()->text(), "Uitvoer per bestand");

  TempFolder inputs("form_inputs");
  const std::string a5 = writePdf(inputs, "a.pdf", 1);
  prefs_.failWrites.insert("initialDirectory");
  chooseFolder();
  openFiles({a5});
  EXPECT_EQ(parameters_->files(), (std::vector<std::string>{a5}));
  EXPECT_EQ(logTexts(ErrorSeverity::ok).back().rfind("Paginavoorbeelden aangemaakt", 0), 0u);
  EXPECT_EQ(prefs_.values.count("initialDirectory"), 0u);
}

// Files dragged over the drop zone change it plainly: a deeper blue and a
// dashed outline, gone again when the drag leaves.
TEST_F(FormTest, TheDropZoneShowsAFileDragOverIt) {
  QWidget* zone = form_->dropZone();
  zone->resize(400, 120);
  const auto look = [zone] { return zone->grab().toImage(); };
  const QImage rest = look();
  form_->onDragEntered();
  const QImage hovered = look();
  const QPoint middle(zone->width() / 4, zone->height() / 2);
  EXPECT_LT(hovered.pixelColor(middle).lightness(), rest.pixelColor(middle).lightness() - 15);
  // The outline: white dashes near the edge where the resting zone is plain blue.
  int outline = 0;
  for (int x = 10; x < zone->width() - 10; ++x)
    outline += hovered.pixelColor(x, 5) == QColor(Qt::white);
  EXPECT_GT(outline, 20);
  form_->onDragExited();
  EXPECT_EQ(look(), rest);
}

// The keyboard reaches the drop zone right after the options, the zone shows
// that it has the focus, and Enter or Space opens the dialog as a click does.
TEST_F(FormTest, TabReachesTheDropZoneWhereEnterOrSpaceOpensTheDialog) {
  TempFolder inputs("form_inputs");
  const std::string a = writePdf(inputs, "a.pdf", 1);
  const std::string b = writePdf(inputs, "b.pdf", 1);
  QApplication::setActiveWindow(root_.get());  // focus goes only to the active window
  const auto press = [](Qt::Key key) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, key, Qt::NoModifier);
      QApplication::sendEvent(QApplication::focusWidget(), &event);
    }
  };
  QWidget* zone = form_->dropZone();
  const QImage resting = zone->grab().toImage();
  form_->outputPerFileBox()->button()->setFocus(Qt::TabFocusReason);
  press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), zone);
  EXPECT_NE(zone->grab().toImage(), resting);

  const std::vector<std::pair<Qt::Key, std::string>> cases{{Qt::Key_Return, a}, {Qt::Key_Space, b}};
  for (const auto& [key, pdf] : cases) {
    picks_ = {pdf};
    press(key);
    ASSERT_TRUE(waitUntil([this] { return !form_->taking() && !busy().busy(); }, 60000));
    EXPECT_EQ(parameters_->files(), (std::vector<std::string>{pdf})) << key;
    // The dialog has closed: the focus is still where the user left it.
    EXPECT_EQ(QApplication::focusWidget(), zone) << key;
  }
  // Other keys do nothing to it.
  picks_ = {a};
  press(Qt::Key_A);
  settle();
  EXPECT_EQ(parameters_->files(), (std::vector<std::string>{b}));
}

// The answer to a drop includes its refusals, in sight when it ends: the
// last line counts them in the warning colour, and so does a snack bar; a
// drop that takes nothing, or brings no file at all, says so the same way.
TEST_F(FormTest, ADropsRefusalsAreCountedInSightWhenItEnds) {
  TempFolder inputs("form_inputs");
  const std::string fake = inputs.file("notes.pdf");
  std::ofstream(fake) << "a text file named .pdf";
  const std::string plain = writePdf(inputs, "plain.pdf", 1);
  const std::string locked = inputs.file("locked.pdf");
  ASSERT_EQ(testing::runTool({"qpdf", "--encrypt", "pw", "owner", "256", "--", plain, locked}), 0);
  std::vector<pkg_core_ui::RVPlatformFile> items{dropped(fake), dropped(locked)};
  for (int i = 0; i < 20; ++i) {
    items.push_back(dropped(writePdf(inputs, "good " + std::to_string(i) + ".pdf", 1)));
  }
  chooseFolder();
  const QColor warningColour = pkg_widgets::RVLogViewerModel::severityColor(ErrorSeverity::warning);
  struct Case {
    const char* name;
    std::vector<pkg_core_ui::RVPlatformFile> items;
    pkg_core_ui::RVLocale locale;
    std::string answer;
    std::size_t taken;
  };
  const std::vector<Case> cases = {
      {"two of 22 refused", items, pkg_core_ui::RVLocale("en", "US"),
       "20 of 22 files taken; 2 left out", 20},
      {"nothing taken",
       {dropped(inputs.path().string()), dropped(locked)},
       pkg_core_ui::RVLocale("nl", "NL"),
       "Er is geen bestand toegevoegd (2 overgeslagen); de 20 eerder toegevoegde bestanden "
       "blijven staan",
       20},
      {"no file at all",
       {},
       pkg_core_ui::RVLocale("en", "US"),
       "The drop held no file; nothing was taken",
       20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    locales_->setLocale(c.locale);
    snackBars_->clearSnackBars();
    drop(c.items);
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(lines_.back(), std::make_pair(c.answer, ErrorSeverity::warning));
    EXPECT_EQ(snackBars_->currentText().toStdString(), c.answer);
    EXPECT_EQ(snackBars_->currentBackground(), warningColour);
    EXPECT_EQ(parameters_->taken().withImages().size(), c.taken);
    EXPECT_FALSE(busy().busy());
  }
}

// Each answer has its own snack bar, and the bar of the answer before goes:
// an open or drop that refuses nothing shows none, and an error the log
// shows in red stands in a bar of its own colour, as a refused Start does.
TEST_F(FormTest, EachAnswerTakesDownTheBarOfTheOneBefore) {
  namespace fo = ch::folder_opener;
  TempFolder inputs("form_inputs");
  const std::string good = writePdf(inputs, "good.pdf", 1);
  chooseFolder();
  const QColor red = pkg_widgets::RVLogViewerModel::severityColor(ErrorSeverity::error);
  const auto redLine = [this] {
    return std::any_of(lines_.begin(), lines_.end(),
                       [](const auto& line) { return line.second == ErrorSeverity::error; });
  };
  struct Case {
    const char* name;
    std::function<void()> act;
    bool redBar;  // else no bar at all
  };
  const std::vector<Case> cases = {
      {"an open that refuses nothing", [&] { openFiles({good}); }, false},
      {"a drop that refuses nothing", [&] { dropPaths({good}); }, false},
      {"the folder opener fails",
       [&] {
         opener_.handle(fo::kOpenFolder, [](const MethodCall&, Reply reply) {
           reply.error(fo::kOpenFailed, QStringLiteral("Permission denied"), QCborMap{});
         });
         form_->onOpenOutputFolder();
         ASSERT_TRUE(waitUntil(redLine, 10000));
       },
       true},
      {"the output folder is gone",
       [&] {
         fs::remove_all(out());
         form_->onOpenOutputFolder();
         ASSERT_TRUE(waitUntil(redLine, 10000));
         fs::create_directories(out());
       },
       true},
      {"the open dialog fails",
       [&] {
         dialogs_.handle(ch::file_selector::kOpenFiles, [](const MethodCall&, Reply reply) {
           reply.error(QStringLiteral("dialog"), QStringLiteral("No dialog could be shown"));
         });
         click(form_->dropZone());
         ASSERT_TRUE(waitUntil(redLine, 10000));
         ASSERT_TRUE(waitUntil([this] { return !busy().busy(); }, 10000));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer of a drop before, still in sight.
    snackBars_->clearSnackBars();
    snackBars_->show({QStringLiteral("1 of 6 files taken; 5 left out"),
                      pkg_widgets::RVLogViewerModel::severityColor(ErrorSeverity::warning),
                      std::chrono::seconds(15)});
    lines_.clear();
    c.act();
    settle();
    const std::vector<std::string> reds = logTexts(ErrorSeverity::error);
    if (!c.redBar) {
      EXPECT_TRUE(reds.empty());
      EXPECT_FALSE(snackBars_->isShowing()) << snackBars_->currentText().toStdString();
      continue;
    }
    ASSERT_EQ(reds.size(), 1u);
    EXPECT_EQ(snackBars_->currentText().toStdString(), reds.front());
    EXPECT_EQ(snackBars_->currentBackground(), red);
    EXPECT_EQ(snackBars_->waiting(), 0u);
  }
}

}  // namespace
}  // namespace ardentis
