/*
 * Builds the form as a test would meet it in a window and gives tests the means to drive it and
 * watch what it does. The constructor answers the platform channels, makes the shared objects and
 * the widget tree, listens on the bus, and connects a runner to the same bus, parameters, queue
 * and run control. Tests then act through helpers such as openFiles, drop and start, which turn
 * the event loop until the work is over. What happened is read from the recorded lines, the flags
 * set by the channel fakes, and the files in a temporary folder. The destructor takes things down
 * in a fixed order: gate, runner, widgets, then the remaining members.
 */
#pragma once

// The fixture of the tests of the form with its runner: one window's worth of
// shared objects around the form, the worker runner below it, and fakes for
// every platform channel the form uses. The lines the form sends on the bus
// are recorded with their severity; clear and progress events among them.

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <algorithm>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/korvo_vantor_worker_parameters_callback.h"
#include "form_test_support.h"
#include "imposition_test_support.h"
#include "pkg_application_scaffold/rv_snack_bars.h"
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
#include "widgets/korvo_vantor_form.h"
#include "worker/korvo_vantor_worker_callback.h"

namespace ardentis::testing {

namespace fixture {
namespace ch = platform_engine::channels;
namespace fs = std::filesystem;
using pkg_core::ErrorSeverity;
using pkg_simple_runner::BusyProvider;
using pkg_simple_runner::MyFormIsValidProvider;
using pkg_simple_runner::RVEventBus;
using pkg_state_management::RVMultiProvider;
using pkg_state_management::RVProvider;
using platform_engine::MethodCall;
using platform_engine::Reply;
using platform_engine::testing::click;
using platform_engine::testing::FakeChannel;
using platform_engine::testing::waitUntil;
}  // namespace fixture
using namespace fixture;

// Keeps cookies in a public map, so a test can preset or inspect them. Both calls answer before
// they return, with no turn of the event loop in between.
class FakeApplication : public pkg_core_ui::IApplication {
 public:
  // A key that was never set answers with an empty string, and the lookup adds it to the map as an
  // empty entry.
  void getCookie(const std::string& key, GetDone done) override { done(cookies[key], nullptr); }
  void setCookie(const std::string& key, const std::string& value, SetDone done) override {
    cookies[key] = value;
    done(nullptr);
  }
  std::map<std::string, std::string> cookies;
};

inline std::string writePdf(const TempFolder& folder, const std::string& name, int pages,
                            double widthMm = 148, double heightMm = 210) {
  return testing::writeFixture(folder, name, impose_fixtures::pagesMm(pages, widthMm, heightMm));
}

// Clear and progress events share the recorded lines under a severity the
// form never uses.
constexpr ErrorSeverity kMarker = ErrorSeverity::critical;

// One window's worth of shared objects around the form, the worker runner
// below it, and fakes for every platform channel the form uses.
class FormFixture : public ::testing::Test {
 protected:
  FormFixture() : work_("form_work") {
    fs::create_directories(out());
    fs::create_directories(images());
    for (const char* method : {ch::window_manager::kSetPreventClose}) {
      // The stored flag is what the next handler reports back, and it is also what the constructor
      // waits for at its end.
      window_.handle(method, [this](const MethodCall& call, Reply reply) {
        preventClose_ = call.argument(ch::window_manager::kIsPreventCloseArg).toBool();
        reply.success();
      });
    }
    window_.handle(ch::window_manager::kIsPreventClose,
                   [this](const MethodCall&, Reply reply) { reply.success(preventClose_); });
    // Only notes the request; the widgets stay alive, so a test can still look at them afterwards.
    window_.handle(ch::window_manager::kDestroy, [this](const MethodCall&, Reply reply) {
      destroyed_ = true;
      reply.success();
    });
    dialogs_.handle(ch::file_selector::kGetDirectoryPath, [this](const MethodCall&, Reply reply) {
      reply.success(QString::fromStdString(out()));
    });
    dialogs_.handle(ch::file_selector::kOpenFiles, [this](const MethodCall& call, Reply reply) {
      // Kept so a test can check in which folder the dialog was asked to start. The paths are read
      // from picks_ at the moment of the call, so they must be set before the click.
      openedAt_ = call.argument(ch::args::kInitialDirectory).toString();
      QCborArray paths;
      for (const std::string& path : picks_) paths.append(QString::fromStdString(path));
      reply.success(paths);
    });
    opener_.answer(ch::folder_opener::kOpenFolder, QCborValue(true));

    parameters_ =
        std::make_shared<KorvoVantorFormParametersProvider>(images(), GatedUnlink::through(gate_));
    // Page images come from helper processes, as on a machine of 4 cores or
    // more, on any machine the tests run on.
    PageImageHelperSettings helpers;
    helpers.program = ARDENTIS_PAGE_HELPER;
    helpers.count = 2;
    parameters_->setPageImageHelpers(helpers);
    // Waited for before the form is built, so that the form does not start while a restore is
    // still under way. The preferences map is still empty at this point, so reads from it answer
    // null.
    platform_engine::testing::await(parameters_->restored());
    application_ = std::make_shared<FakeApplication>();
    root_ = std::make_unique<QWidget>();
    root_->resize(1280, 720);
    // Where the form shows its answers, as the frame has it.
    snackBars_ = new pkg_application_scaffold::RVSnackBarHost(root_.get());
    // The texts are fixed to US English, whatever the language of the machine.
    locales_ = pkg_core_ui::RVLocalizations::install(
        root_.get(), pkg_core_ui::RVLocale("en", "US"),
        {korvoVantorTextDelegate(), pkg_simple_runner::SimpleRunnerText::delegate(),
         pkg_widgets::PkgWidgetsText::delegate()});
    // The form is built inside this scope and finds its shared objects through it. parameters_
    // belongs to the fixture and is also given to the runner, so the scope is told not to dispose
    // it.
    scope_ = new RVMultiProvider(
        {RVProvider<pkg_core_ui::IApplication>{.create = [this](QWidget*) { return application_; }},
         RVProvider<RVEventBus>::make(), RVProvider<BusyProvider>::make(),
         RVProvider<MyFormIsValidProvider>::make(),
         RVProvider<pkg_simple_runner::QueueProvider>::make(),
         RVProvider<pkg_simple_runner::RunControlProvider>::make(),
         RVProvider<KorvoVantorFormParametersProvider>{
             .create = [this](QWidget*) { return parameters_; }, .dispose = false}},
        [](QWidget* parent) { return new KorvoVantorForm(parent); }, root_.get());
    // The cast holds because the builder passed to the scope above returns a KorvoVantorForm.
    form_ = static_cast<KorvoVantorForm*>(scope_->child());
    bus_ = &RVProvider<RVEventBus>::of(form_);
    // The three subscriptions write to the same list, so tests can check the order of messages,
    // clears and progress. They are kept in events_ for as long as the fixture lives.
    events_.push_back(bus_->on<pkg_simple_runner::FormInfoEvent>(
        [this](const pkg_simple_runner::FormInfoEvent& e) {
          lines_.emplace_back(e.message, e.severity);
        }));
    events_.push_back(bus_->on<pkg_simple_runner::FormClearEvent>(
        [this](const pkg_simple_runner::FormClearEvent&) {
          lines_.emplace_back("<clear>", kMarker);
        }));
    events_.push_back(bus_->on<pkg_simple_runner::ProgressEvent>(
        [this](const pkg_simple_runner::ProgressEvent& e) {
          // Step 2 of 5 is recorded as "<2/5>", or as "<page 2/5>" when the event is secondary.
          lines_.emplace_back(std::string(e.secondary ? "<page " : "<") +
                                  std::to_string(e.current) + "/" + std::to_string(e.total) + ">",
                              kMarker);
        }));

    pkg_simple_runner::WorkerRunnerEnvironment env;
    env.bus = bus_;
    env.worker = {korvo_vantorWorkerCallback, korvo_vantorWorkerParametersCallback};
    env.formParameters = parameters_;
    env.queue = RVProvider<pkg_simple_runner::QueueProvider>::sharedOf(form_);
    // A callable rather than a value: the texts are looked up through the form each time it is
    // called.
    env.texts = [this] { return pkg_simple_runner::SimpleRunnerText::sharedOf(form_); };
    env.context = form_;
    env.runControl = RVProvider<pkg_simple_runner::RunControlProvider>::sharedOf(form_);
    // The fixture's own worker, not the shared instance, so holdWorker() holds back the runs of
    // this fixture alone.
    env.backgroundWorker = &worker_;
    env.portLinger = std::chrono::milliseconds(0);
    runner_ = std::make_unique<pkg_simple_runner::WorkerRunnerController>(env);
    QObject::connect(runner_.get(), &pkg_simple_runner::WorkerRunnerController::runEnded,
                     [this](bool aborted) {
                       runEnded_ = true;
                       aborted_ = aborted;
                     });
    root_->show();
    // Showing the window is not enough: a test may only begin once the request to prevent closing
    // has reached the fake window manager.
    waitUntil([this] { return preventClose_; });
  }
  ~FormFixture() override {
    gate_->open();  // the form parameters wait for their deletions when they go
    // The runner goes before the widgets because it was given plain pointers to the bus and the
    // form, which are reached through the tree under root_.
    runner_.reset();
    root_.reset();
  }

  std::string out() const { return work_.file("out"); }
  std::string images() const { return work_.file("images"); }
  BusyProvider& busy() { return RVProvider<BusyProvider>::of(form_); }
  bool valid() { return RVProvider<MyFormIsValidProvider>::of(form_).isValid(); }
  std::vector<std::string> imageFiles() const { return testing::filesUnder(images()); }

  // Goes through the fake directory dialog, which answers with out(). The wait only asks for some
  // value, so it ends at once if a folder was set before. A failed ASSERT here leaves this helper,
  // not the calling test; the same goes for the helpers below.
  void chooseFolder() {
    form_->folderSelector()->choose();
    ASSERT_TRUE(waitUntil([this] { return parameters_->file().has_value(); }));
  }
  void openFiles(std::vector<std::string> picks) {
    picks_ = std::move(picks);
    // Cleared before the click, so the list holds the lines of this batch only.
    lines_.clear();
    click(form_->dropZone());
    ASSERT_TRUE(waitUntil([this] { return !form_->taking(); }, 60000));
    settle();
  }
  void drop(std::vector<pkg_core_ui::RVPlatformFile> files) {
    lines_.clear();
    // Hands the files straight to the form, so the open dialog, picks_ and openedAt_ play no part.
    form_->onDragDone(std::move(files));
    ASSERT_TRUE(waitUntil([this] { return !form_->taking(); }, 60000));
    settle();
  }
  // The bus may still carry the batch's last lines: a line sent now arrives
  // after them.
  void settle() {
    // The marker severity keeps this line apart from a message of the form with the same text.
    const std::pair<std::string, ErrorSeverity> sent{"<settled>", kMarker};
    bus_->fire(pkg_simple_runner::FormInfoEvent{sent.first, sent.second});
    ASSERT_TRUE(waitUntil(
        [&] { return std::find(lines_.begin(), lines_.end(), sent) != lines_.end(); }, 10000));
    // Taken out again, so that tests comparing the whole list do not see it.
    lines_.erase(std::remove(lines_.begin(), lines_.end(), sent), lines_.end());
  }
  void dropPaths(const std::vector<std::string>& paths) {
    std::vector<pkg_core_ui::RVPlatformFile> files;
    for (const std::string& path : paths) files.push_back(dropped(path));
    drop(std::move(files));
  }
  static int count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }
  static pkg_core_ui::RVPlatformFile dropped(const std::string& path) {
    pkg_core_ui::RVPlatformFile file;
    file.path = QString::fromStdString(path);
    // For "/in/a.pdf" the name is "a.pdf".
    file.name = QString::fromStdString(fs::path(path).filename().string());
    return file;
  }
  // A dropped file with a name and its path left unset.
  static pkg_core_ui::RVPlatformFile withoutPath(const QString& name) {
    pkg_core_ui::RVPlatformFile file;
    file.name = name;
    return file;
  }
  // Returns the texts of one severity in order of arrival; with kMarker, that gives the clear and
  // progress entries.
  std::vector<std::string> logTexts(ErrorSeverity severity) {
    settle();  // the bus delivers on later turns
    std::vector<std::string> texts;
    for (const auto& [text, s] : lines_) {
      if (s == severity) texts.push_back(text);
    }
    return texts;
  }
  bool start() {
    // Cleared first, or the end of an earlier run would count as the end of this one. True means
    // only that the run ended; aborted_ tells how.
    runEnded_ = false;
    runner_->process();
    return waitUntil([this] { return runEnded_; }, 120000);
  }
  // The close button, as the window manager reports it.
  static void closeWindow() {
    // Travels the other way from the window_ fake: from the platform to the program.
    platform_engine::Messenger::instance().invokeMethod(
        ch::kWindowManagerEvents, ch::window_manager_events::kClose, QCborMap{});
  }
  // Holds the background worker until the returned promise is set.
  std::shared_ptr<std::promise<void>> holdWorker() {
    auto release = std::make_shared<std::promise<void>>();
    // The job holds only the future, so dropping the last pointer to the promise frees the worker
    // too. A shared future keeps the lambda copyable.
    worker_.post([held = release->get_future().share()] { held.wait(); });
    return release;
  }
  // Reads the runner model's own store, which the fixture does not clear, unlike lines_.
  std::vector<std::string> runLog() const {
    std::vector<std::string> lines;
    for (const auto& entry : pkg_simple_runner::WorkerRunnerModel::store().fetchAll()) {
      lines.push_back(entry.message());
    }
    return lines;
  }

  // Declared first and so destroyed last, after the runner that points to it.
  pkg_simple_runner::BackgroundWorker worker_;
  // The channel fakes stand before parameters_ and root_, so they can answer while those are built
  // and while they go.
  FakePreferences prefs_;
  FakeChannel window_{ch::kWindowManager};
  FakeChannel dialogs_{ch::kFileSelector};
  FakeChannel opener_{ch::kFolderOpener};
  TempFolder work_;
  std::vector<std::string> picks_;
  QString openedAt_;
  bool preventClose_ = false;
  bool destroyed_ = false;
  bool runEnded_ = false;
  bool aborted_ = false;
  // Before the page images are deleted; open unless a test shuts it.
  std::shared_ptr<GatedUnlink> gate_ = GatedUnlink::make();
  // Shared by the form's scope, the runner and the tests.
  std::shared_ptr<KorvoVantorFormParametersProvider> parameters_;
  std::shared_ptr<FakeApplication> application_;
  std::unique_ptr<QWidget> root_;
  pkg_core_ui::RVLocalizations* locales_ = nullptr;
  RVMultiProvider* scope_ = nullptr;
  pkg_application_scaffold::RVSnackBarHost* snackBars_ = nullptr;
  KorvoVantorForm* form_ = nullptr;
  RVEventBus* bus_ = nullptr;
  std::vector<pkg_simple_runner::RVEventSubscription> events_;
  // Text and severity in order of arrival; openFiles() and drop() empty it.
  std::vector<std::pair<std::string, ErrorSeverity>> lines_;
  std::unique_ptr<pkg_simple_runner::WorkerRunnerController> runner_;
};

}  // namespace ardentis::testing
