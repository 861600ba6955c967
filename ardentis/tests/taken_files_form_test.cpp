// Files that change after they were taken, from the drop to the output:
// the form takes a file, the file is replaced or goes, Start is pressed.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QCborMap>
#include <algorithm>
#include <filesystem>

#include "app/korvo_vantor_worker_parameters_callback.h"
#include "form_test_support.h"
#include "imposition_test_support.h"
#include "pkg_core_ui/i_application.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_core_ui/rv_log_viewer_store.h"
#include "pkg_simple_runner/background_worker.h"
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

namespace ch = platform_engine::channels;
namespace fs = std::filesystem;
using pkg_simple_runner::BusyProvider;
using pkg_simple_runner::MyFormIsValidProvider;
using pkg_simple_runner::RVEventBus;
using pkg_state_management::RVMultiProvider;
using pkg_state_management::RVProvider;
using platform_engine::MethodCall;
using platform_engine::Reply;
using platform_engine::testing::FakeChannel;
using platform_engine::testing::waitUntil;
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

class NoCookies : public pkg_core_ui::IApplication {
 public:
  void getCookie(const std::string&, GetDone done) override { done("", nullptr); }
  void setCookie(const std::string&, const std::string&, SetDone done) override { done(nullptr); }
};

// Pages of `count` A5 pages, told apart by the colours from `firstColour` on.
std::vector<impose_fixtures::FixturePage> pagesFrom(int count, int firstColour) {
  auto pages = impose_fixtures::pagesMm(count, 148, 210);
  for (int i = 0; i < count; ++i) {
    impose_fixtures::pageColour(firstColour + i, pages[i].red, pages[i].green, pages[i].blue);
  }
  return pages;
}

// The form, the runner below it, and the platform channels they use; the
// output folder chosen.
class TakenFilesFormTest : public ::testing::Test {
 protected:
  TakenFilesFormTest() : work_("taken_form") {
    fs::create_directories(out());
    fs::create_directories(images());
    window_.handle(ch::window_manager::kSetPreventClose, [this](const MethodCall&, Reply reply) {
      preventClose_ = true;
      reply.success();
    });
    window_.handle(ch::window_manager::kIsPreventClose,
                   [](const MethodCall&, Reply reply) { reply.success(true); });
    window_.handle(ch::window_manager::kDestroy,
                   [](const MethodCall&, Reply reply) { reply.success(); });

    parameters_ = std::make_shared<KorvoVantorFormParametersProvider>(images());
    PageImageHelperSettings helpers;
    helpers.program = ARDENTIS_PAGE_HELPER;
    helpers.count = 2;
    parameters_->setPageImageHelpers(helpers);
    platform_engine::testing::await(parameters_->restored());
    parameters_->chooseFile((fs::path(out()) / "KORVO vantor").string());
    root_ = std::make_unique<QWidget>();
    pkg_core_ui::RVLocalizations::install(
        root_.get(), pkg_core_ui::RVLocale("en", "US"),
        {korvoVantorTextDelegate(), pkg_simple_runner::SimpleRunnerText::delegate(),
         pkg_widgets::PkgWidgetsText::delegate()});
    auto* scope = new RVMultiProvider(
        {RVProvider<pkg_core_ui::IApplication>{
             .create = [](QWidget*) { return std::make_shared<NoCookies>(); }},
         RVProvider<RVEventBus>::make(), RVProvider<BusyProvider>::make(),
         RVProvider<MyFormIsValidProvider>::make(),
         RVProvider<pkg_simple_runner::QueueProvider>::make(),
         RVProvider<pkg_simple_runner::RunControlProvider>::make(),
         RVProvider<KorvoVantorFormParametersProvider>{
             .create = [this](QWidget*) { return parameters_; }, .dispose = false}},
        [](QWidget* parent) { return new KorvoVantorForm(parent); }, root_.get());
    form_ = static_cast<KorvoVantorForm*>(scope->child());

    pkg_simple_runner::WorkerRunnerEnvironment env;
    env.bus = &RVProvider<RVEventBus>::of(form_);
    env.worker = {korvo_vantorWorkerCallback, korvo_vantorWorkerParametersCallback};
    env.formParameters = parameters_;
    env.queue = RVProvider<pkg_simple_runner::QueueProvider>::sharedOf(form_);
    env.texts = [this] { return pkg_simple_runner::SimpleRunnerText::sharedOf(form_); };
    env.context = form_;
    env.runControl = RVProvider<pkg_simple_runner::RunControlProvider>::sharedOf(form_);
    env.backgroundWorker = &worker_;
    env.portLinger = std::chrono::milliseconds(0);
    runner_ = std::make_unique<pkg_simple_runner::WorkerRunnerController>(env);
    QObject::connect(runner_.get(), &pkg_simple_runner::WorkerRunnerController::runEnded,
                     [this](bool) { runEnded_ = true; });
    root_->show();
    waitUntil([this] { return preventClose_; });
  }
  ~TakenFilesFormTest() override {
    runner_.reset();
    root_.reset();
  }

  std::string out() const { return work_.file("out"); }
  std::string images() const { return work_.file("images"); }

  void drop(const std::vector<std::string>& paths) {
    std::vector<pkg_core_ui::RVPlatformFile> files;
    for (const std::string& path : paths) {
      pkg_core_ui::RVPlatformFile file;
      file.path = QString::fromStdString(path);
      file.name = QString::fromStdString(fs::path(path).filename().string());
      files.push_back(file);
    }
    form_->onDragDone(std::move(files));
    ASSERT_TRUE(waitUntil([this] { return !form_->taking(); }, 60000));
  }
  bool start() {
    runEnded_ = false;
    runner_->process();
    return waitUntil([this] { return runEnded_; }, 120000);
  }
  static std::vector<std::string> runLog() {
    std::vector<std::string> lines;
    for (const auto& entry : pkg_simple_runner::WorkerRunnerModel::store().fetchAll()) {
      lines.push_back(entry.message());
    }
    return lines;
  }
  static int count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }

  pkg_simple_runner::BackgroundWorker worker_;
  FakePreferences prefs_;
  FakeChannel window_{ch::kWindowManager};
  TempFolder work_;
  bool preventClose_ = false;
  bool runEnded_ = false;
  std::shared_ptr<KorvoVantorFormParametersProvider> parameters_;
  std::unique_ptr<QWidget> root_;
  KorvoVantorForm* form_ = nullptr;
  std::unique_ptr<pkg_simple_runner::WorkerRunnerController> runner_;
};

// A corrected file copied over the one taken, then Start without a new drop:
// every sheet shows the new file's pages, and the run says why it took longer.
TEST_F(TakenFilesFormTest, AFileReplacedAfterItWasTakenIsImposedWithItsNewPages) {
  TempFolder inputs("taken_form_inputs");
  for (const int pages : {2, 6}) {
    SCOPED_TRACE(std::to_string(pages) + " pages over 4");
    const std::string name = "job " + std::to_string(pages);
    const std::string job = testing::writeFixture(inputs, name + ".pdf", pagesFrom(4, 0));
    drop({job});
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
    for (const std::string& image : oldImages) EXPECT_FALSE(fs::exists(image)) << image;
    ASSERT_TRUE(start());
    EXPECT_EQ(count(runLog(), "Changed since it was taken, page images made again: " + job), 0);
    EXPECT_TRUE(fs::exists(pdf));
  }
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
      {"unreadable", [](const std::string& f) { ::chmod(f.c_str(), 0); }, "unreadable"},
      {"a pipe now",
       [](const std::string& f) {
         fs::remove(f);
         ::mkfifo(f.c_str(), 0600);
       },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string changed =
        testing::writeFixture(inputs, std::string(c.name) + ".pdf", pagesFrom(2, 0));
    const std::string kept =
        testing::writeFixture(inputs, std::string("kept ") + c.name + ".pdf", pagesFrom(2, 0));
    drop({changed, kept});
    ASSERT_EQ(parameters_->files(), (std::vector<std::string>{changed, kept}));
    c.change(changed);
    ASSERT_TRUE(start());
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

}  // namespace
}  // namespace ardentis
