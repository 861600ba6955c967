/*
 * Runs the complete start-up, simpleRunner, against fake platform channels and checks the calls to
 * the window manager, the shared objects and what ends up in the window. StartupRun is the common
 * harness: start() calls simpleRunner and turns the loop until the done callback has stored an
 * outcome, after which a test reads the view's root. The fake channels must exist before start(),
 * because start-up calls them. Delays of the application run on a manual clock and are stepped by
 * hand; channel replies, pool threads and animations run in real time and need waitUntil.
 */
#include <gtest/gtest.h>

#include <QCborMap>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVariantAnimation>
#include <atomic>
#include <cstdlib>
#include <map>

#include <platform_engine/channels.h>
#include <platform_engine/testing.h>
#include <platform_engine/view_controller.h>

#include "pkg_application_scaffold/rv_app_bar.h"
#include "pkg_application_scaffold/rv_snack_bars.h"
#include "pkg_application_scaffold/rv_timers.h"
#include "pkg_core_ui/navigator_key.h"
#include "pkg_core_ui/rv_log_viewer_store.h"
#include "pkg_dark_mode/rv_dark_mode_model.h"
#include "pkg_local_services/local_services.h"
#include "pkg_locale/rv_locale_model.h"
#include "pkg_locale/rv_locale_picker.h"
#include "pkg_simple_runner/form_parameters_provider.h"
#include "pkg_simple_runner/run_log.h"
#include "pkg_simple_runner/run_status_providers.h"
#include "pkg_simple_runner/simple_runner.h"
#include "pkg_simple_runner/simple_runner_app.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_widgets/rv_about.h"
#include "pkg_widgets/rv_failed_application.h"
#include "pkg_widgets/rv_filled_button.h"
#include "pkg_widgets/rv_license_registry.h"
#include "tp_feedback/feedback_bottom_sheet.h"
#include "tp_feedback/feedback_overlay.h"

namespace pkg_simple_runner {
namespace {

using namespace std::chrono_literals;
namespace ch = platform_engine::channels;
namespace wm = ch::window_manager;
using platform_engine::MethodCall;
using platform_engine::Reply;
using platform_engine::testing::FakeChannel;
using platform_engine::testing::waitUntil;

// simpleRunner takes the form as a template argument, and the list of shared objects is checked
// against this class name, so renaming it breaks that test.
class TestFormParameters : public FormParametersProvider {
 public:
  bool doValidate(QWidget*) override { return true; }
};

// A window manager that records its calls and reports the given window state.
struct FakeWindowManager {
  FakeChannel channel{ch::kWindowManager};
  bool fullScreen = false, maximized = false, minimized = false;
  FakeWindowManager() {
    // Calls whose answer carries no information get an empty value. A call missing from this list
    // would get no success reply from here, so a new window call in start-up needs an entry.
    for (const char* m : {wm::kEnsureInitialized, wm::kWaitUntilReadyToShow, wm::kSetTitleBarStyle,
                          wm::kSetFullScreen, wm::kUnmaximize, wm::kRestore, wm::kSetMinimumSize,
                          wm::kSetSkipTaskbar, wm::kSetTitle, wm::kShow, wm::kFocus, wm::kSetSize})
      channel.answer(m, QCborValue());
    // The three state queries read the fields when they are asked, so a test can set them after
    // construction, as long as it does so before start(). They capture `this`, so the object must
    // stay where it was made.
    channel.handle(wm::kIsFullScreen,
                   [this](const MethodCall&, Reply r) { r.success(fullScreen); });
    channel.handle(wm::kIsMaximized, [this](const MethodCall&, Reply r) { r.success(maximized); });
    channel.handle(wm::kIsMinimized, [this](const MethodCall&, Reply r) { r.success(minimized); });
  }
  // Names in the order of arrival, which the start-up test compares one by one.
  QStringList methods() const {
    QStringList names;
    for (const MethodCall& c : channel.calls()) names << c.method;
    return names;
  }
};

// A user without stored choices: both getters answer null, so the application falls back to its
// defaults, and writing a string reports success.
struct FakePreferences {
  FakeChannel channel{ch::kPreferences};
  FakePreferences() {
    channel.answer(ch::preferences::kGetString, QCborValue(QCborValue::Null));
    channel.answer(ch::preferences::kGetBool, QCborValue(QCborValue::Null));
    channel.answer(ch::preferences::kSetString, true);
  }
};

// One application start in a window of its own. Make the fake channels first, then this, so that
// this is destroyed while they still exist.
struct StartupRun {
  QMainWindow window;
  // Created without a parent and given to the window in the constructor; setCentralWidget takes
  // ownership, so it is not deleted here.
  platform_engine::ViewController* view = new platform_engine::ViewController();
  pkg_application_scaffold::RVManualTimers clock;
  std::vector<std::string> steps;
  std::optional<SimpleRunnerOutcome> outcome;
  std::shared_ptr<TestFormParameters> form = std::make_shared<TestFormParameters>();

  StartupRun() { window.setCentralWidget(view); }
  // The navigator key is shared by the whole process. Detaching it keeps a later test from finding
  // the frame of this one, and the failed-start test relies on an empty key.
  ~StartupRun() { pkg_core_ui::navigatorKey().attach(nullptr); }

  // Returns the status of simpleRunner, which says little about success: a start that aborts
  // returns 0 too. Read `outcome` for the result.
  int start(std::vector<pkg_local_services::LocalService> required = {},
            pkg_local_services::LocalServices* services = nullptr,
            bool checkPackageManager = false) {
    SimpleRunnerOptions options;
    // Keeps the outcome and drops the exception, so a test that needs the reason of a failure has
    // to store it here.
    options.done = [this](SimpleRunnerOutcome o, std::exception_ptr) { outcome = o; };
    options.trace = [this](const std::string& s) { steps.push_back(s); };
    options.timers = &clock;
    options.services = services;
    options.checkPackageManager = checkPackageManager;
    options.installDiagnostics = false;
    // The title and the year in the build line come back in the test of the makers' notice, so a
    // change here must be made there as well.
    int status = simpleRunner<TestFormParameters>(
        *view, std::make_shared<pkg_application_scaffold::FooterProvider>(),
        std::make_shared<pkg_application_scaffold::HeaderProvider>(), std::move(required), {}, form,
        {"KORVO vantor",
         {"ardentis", "Build 2026-11-01 - 12:41:56", "Revision 50988", "Version 0.0.13"},
         [](QWidget* parent) { return new QWidget(parent); },
         {}},
        options);
    // The result of the wait is ignored: after ten seconds without an outcome the optional is
    // still empty, and the ASSERT on `outcome` in the test reports it.
    waitUntil([this] { return outcome.has_value(); }, 10000);
    return status;
  }
};

TEST(SimpleRunnerTest, StartsInOrderAndSetsTheWindowUp) {
  // Each query is followed by its undoing call only when it answers true: isFullScreen by
  // setFullScreen, isMaximized by unmaximize, isMinimized by restore. The remaining calls and
  // their order are equal in the three cases.
  struct Case {
    const char* name;
    bool full, max, min;
    QStringList expected;
  } cases[] = {
      {"normal window",
       false,
       false,
       false,
       {"ensureInitialized", "waitUntilReadyToShow", "setTitleBarStyle", "isFullScreen",
        "isMaximized", "isMinimized", "setMinimumSize", "setSkipTaskbar", "setTitle", "show",
        "focus", "setSize"}},
      {"full screen and minimised",
       true,
       false,
       true,
       {"ensureInitialized", "waitUntilReadyToShow", "setTitleBarStyle", "isFullScreen",
        "setFullScreen", "isMaximized", "isMinimized", "restore", "setMinimumSize",
        "setSkipTaskbar", "setTitle", "show", "focus", "setSize"}},
      {"maximised",
       false,
       true,
       false,
       {"ensureInitialized", "waitUntilReadyToShow", "setTitleBarStyle", "isFullScreen",
        "isMaximized", "unmaximize", "isMinimized", "setMinimumSize", "setSkipTaskbar", "setTitle",
        "show", "focus", "setSize"}},
  };
  for (const Case& c : cases) {
    // New fakes in each pass, so the recorded calls begin empty.
    FakeWindowManager windows;
    windows.fullScreen = c.full;
    windows.maximized = c.max;
    windows.minimized = c.min;
    FakePreferences preferences;
    StartupRun run;
    EXPECT_EQ(run.start(), 0);
    ASSERT_EQ(run.outcome, SimpleRunnerOutcome::running) << c.name;
    // The outcome can be known before the last window calls have arrived, so their number is
    // awaited. Waiting for at least that many lets a surplus call through to the comparison below,
    // which then names it.
    waitUntil([&] { return windows.methods().size() >= c.expected.size(); });
    EXPECT_EQ(windows.methods(), c.expected) << c.name;
    EXPECT_EQ(run.steps, (std::vector<std::string>{
                             "binding", "date formats", "crash handler", "window manager",
                             "colour tables", "logging", "licence", "window options", "wrapper",
                             "required services", "shared objects", "root view"}))
        << c.name;
    // The smallest size and the first size are the same, and each is sent exactly once.
    for (const char* sized : {wm::kSetMinimumSize, wm::kSetSize}) {
      auto calls = windows.channel.callsOf(sized);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].argument(ch::args::kWidth).toInteger(), 1280);
      EXPECT_EQ(calls[0].argument(ch::args::kHeight).toInteger(), 720);
    }
    EXPECT_EQ(windows.channel.callsOf(wm::kSetTitle)[0].argument(ch::args::kTitle).toString(),
              "KORVO vantor");
    EXPECT_FALSE(
        windows.channel.callsOf(wm::kSetSkipTaskbar)[0].argument(wm::kIsSkipTaskbarArg).toBool());
  }
}

TEST(SimpleRunnerTest, SharedObjectsInTheirOrder) {
  SimpleRunnerArguments args{
      std::make_shared<pkg_application_scaffold::FooterProvider>(),
      std::make_shared<pkg_application_scaffold::HeaderProvider>(),
      {},
      {},
      [] {
        // A form made by the application is handed over with dispose off, so the tree does not
        // dispose of it; the expected list below says the same.
        return pkg_state_management::RVProvider<TestFormParameters>{
            .create = [](QWidget*) { return std::make_shared<TestFormParameters>(); },
            .dispose = false};
      },
      {}};
  auto entries = sharedObjects(args, {"KORVO vantor", {}, {}, {}});
  // Order matters here as well as content. The form and the build version are the two entries the
  // tree leaves undisposed.
  struct Expected {
    const char* type;
    bool disposed;
  } expected[] = {
      {"IApplication", true},
      {"FeedbackData", true},
      {"HeaderProvider", true},
      {"FooterProvider", true},
      {"QueueProvider", true},
      {"AutoRunProvider", true},
      {"BusyProvider", true},
      {"SqlApplicationPorts", true},
      {"vector", true},
      {"HeaderWidgetsBuilder", true},
      {"FooterWidgetsBuilder", true},
      {"MyFormIsValidProvider", true},
      {"CanForwardToProvider", true},
      {"RunControlProvider", true},
      {"TestFormParameters", false},
      {"RVLocaleModel", true},
      {"RVScaffoldModel", true},
      {"RVDarkModeModel", true},
      {"RVThemeModel", true},
      {"RVBuildVersion", false},
      {"RVEventBus", true},
      {"Worker", true},
      {"RouteTable", true},
  };
  // Fatal on purpose: the loop indexes `expected` with the positions of `entries` and would run
  // past its end if there were more of them.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Looks for a part of the type name, so namespaces and template arguments do not matter. A
    // short name such as "vector" therefore matches loosely.
    EXPECT_NE(entries[i].typeName.find(expected[i].type), std::string::npos)
        << i << ": " << entries[i].typeName;
    EXPECT_EQ(entries[i].dispose, expected[i].disposed) << entries[i].typeName;
  }
}

TEST(SimpleRunnerTest, WaitingPageInEnglishThenTheRunnerPageAfterOneSecond) {
  FakeWindowManager windows;
  FakePreferences preferences;
  StartupRun run;
  run.start();
  ASSERT_EQ(run.outcome, SimpleRunnerOutcome::running);
  auto* tree = qobject_cast<pkg_state_management::RVMultiProvider*>(run.view->rootView());
  ASSERT_TRUE(tree);
  // The same number as in the list of SharedObjectsInTheirOrder; a new shared object changes both
  // tests.
  EXPECT_EQ(tree->size(), 23u);
  auto* app = qobject_cast<SimpleRunnerApp*>(tree->child());
  ASSERT_TRUE(app);
  EXPECT_TRUE(qobject_cast<EmptyPage*>(app->currentPage()));
  // Nothing is stored, so this is the default language.
  EXPECT_EQ(pkg_core_ui::RVLocalizations::localeOf(app->frame()).toString(), "en_US");
  QCoreApplication::processEvents();  // the ready path starts after the first build
  // Stops one millisecond short of the second, so that the next step of 1 ms proves the exact
  // delay: 999 + 1 = 1000.
  run.clock.advance(999ms);
  EXPECT_FALSE(app->ready());
  EXPECT_TRUE(qobject_cast<EmptyPage*>(app->currentPage()));
  run.clock.advance(1ms);
  EXPECT_TRUE(app->ready());
  EXPECT_FALSE(qobject_cast<EmptyPage*>(app->currentPage()));
  EXPECT_EQ(pkg_core_ui::navigatorKey().currentContext(), app->frame());

  // The runner page's locale picker takes no input while a run is busy.
  auto pickers = app->currentPage()->findChildren<pkg_locale::RVLocalePicker*>();
  ASSERT_EQ(pickers.size(), 1);
  EXPECT_FALSE(pickers[0]->disabled());
  // Taken from the tree through the frame, so this is the very object the picker listens to and
  // not a new one.
  auto& busy = pkg_state_management::RVProvider<BusyProvider>::of(app->frame());
  busy.setBusy(true);
  EXPECT_TRUE(waitUntil([&] { return pickers[0]->disabled(); }));
  busy.setBusy(false);
  EXPECT_TRUE(waitUntil([&] { return !pickers[0]->disabled(); }));
}

// The package manager's "outdated" answered without running it; `brew` must
// still exist as a file for the presence check.
class FakeBrew : public pkg_local_services::ProcessRunner {
 public:
  explicit FakeBrew(std::string outdated) : outdated_(std::move(outdated)) {}
  // Gives the same answer to each command. The flag is set for the single argument "outdated"
  // alone, so other calls do not count as the check.
  pkg_local_services::ProcessResult run(const std::string&, const std::vector<std::string>& args,
                                        std::chrono::milliseconds, std::stop_token) override {
    if (args == std::vector<std::string>{"outdated"}) ran = true;
    return {0, outdated_, ""};
  }
  // Written on the thread that runs the check and read by the test, hence atomic.
  std::atomic<bool> ran{false};

 private:
  std::string outdated_;
};

TEST(SimpleRunnerTest, PackageManagerHintOneSecondAfterTheCheckForFiveSeconds) {
  struct Case {
    const char* name;
    bool installed;
    std::string outdated;
    bool hint;
  } cases[] = {
      {"outdated packages", true, "qt 6.4 < 6.5\n", true},
      {"nothing outdated", true, "", false},
      {"no package manager", false, "", false},
  };
  for (const Case& c : cases) {
    QTemporaryDir folder;
    // In the third case the folder stays empty, so no package manager is found and the runner is
    // not called.
    if (c.installed) {
      QFile brew(folder.filePath("brew"));
      ASSERT_TRUE(brew.open(QIODevice::WriteOnly));
      brew.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    auto runner = std::make_shared<FakeBrew>(c.outdated);
    pkg_local_services::ServiceSettings settings = pkg_local_services::ServiceSettings::defaults();
    settings.runner = runner;
    // The usual places are emptied and the temporary folder is the one place left to look, so a
    // package manager on the test machine has no influence.
    settings.processSearchPath = {};
    settings.serviceFolders = {};
    settings.brewFolders = {folder.path().toStdString()};
    pkg_local_services::LocalServices services(settings);
    FakeWindowManager windows;
    FakePreferences preferences;
    StartupRun run;
    run.start({}, &services, true);
    ASSERT_EQ(run.outcome, SimpleRunnerOutcome::running) << c.name;
    auto* app = qobject_cast<SimpleRunnerApp*>(
        qobject_cast<pkg_state_management::RVMultiProvider*>(run.view->rootView())->child());
    ASSERT_TRUE(app);
    // The check runs off the UI thread; its answer schedules the hint beside
    // the ready path's timer.
    if (c.installed) {
      EXPECT_TRUE(waitUntil([&] { return runner->ran.load(); })) << c.name;
    }
    // The ready path has one timer waiting and the hint adds a second, so 2 pending means that a
    // hint is on its way. A count of 1 can also hold before the check has answered, which is why
    // the pool is waited for next.
    EXPECT_TRUE(waitUntil([&] { return run.clock.pending() == (c.hint ? 2u : 1u); })) << c.name;
    // The check is over before `services` goes, with or without an answer to see.
    QThreadPool::globalInstance()->waitForDone(10000);
    auto* snackBars = app->snackBars();
    // Both timers are due at 1000 ms: at 999 there is no hint yet, and the next millisecond brings
    // the runner page and the hint together.
    run.clock.advance(999ms);
    EXPECT_FALSE(snackBars->isShowing()) << c.name;
    run.clock.advance(1ms);
    EXPECT_TRUE(app->ready());
    EXPECT_EQ(snackBars->isShowing(), c.hint) << c.name;
    // Without the file the command must not have been tried at all.
    EXPECT_EQ(runner->ran.load(), c.installed) << c.name;
    if (!c.hint) continue;
    EXPECT_EQ(snackBars->currentText().toStdString(),
              SimpleRunnerText::of(app->frame()).brewUpgradeHint());
    EXPECT_EQ(snackBars->currentBackground(), QColor(220, 53, 69));
    // The runner page replaced the waiting page; the hint stays for 5 s in all.
    EXPECT_FALSE(qobject_cast<EmptyPage*>(app->currentPage()));
    // The hint appeared at 1000 ms on this clock. 4999 ms later it still shows, and one more makes
    // the full 5000 after which it goes.
    run.clock.advance(4999ms);
    EXPECT_TRUE(snackBars->isShowing());
    run.clock.advance(1ms);
    EXPECT_FALSE(snackBars->isShowing());
  }
}

// The maker's notice on the licences page names the build year and the
// title, worded in the language the page asks for.
TEST(SimpleRunnerTest, TheMakersNoticeIsWordedInThePagesLanguage) {
  FakeWindowManager windows;
  FakePreferences preferences;
  // The registry is shared by the whole process. Emptying it before the start makes entry 0 the
  // notice of this run; the reset at the end leaves nothing behind for later tests.
  pkg_widgets::RVLicenseRegistry::reset();
  StartupRun run;
  run.start();
  ASSERT_EQ(run.outcome, SimpleRunnerOutcome::running);
  const std::pair<const char*, const char*> cases[] = {
      {"en", "Copyright (c) 2026 the makers of KORVO vantor. All rights reserved."},
      {"nl", "Copyright (c) 2026 de makers van KORVO vantor. Alle rechten voorbehouden."},
  };
  for (const auto& [language, notice] : cases) {
    // One start serves both languages: the notice is worded when the licences are asked for, not
    // when they are registered.
    const auto entries = pkg_widgets::RVLicenseRegistry::licenses(pkg_core_ui::RVLocale(language));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].packages, QStringList{"KORVO vantor"});
    EXPECT_EQ(entries[0].text, notice);
  }
  pkg_widgets::RVLicenseRegistry::reset();
}

TEST(SimpleRunnerTest, RunLogEntriesReachTheStoreOnTheEventLoop) {
  FakeWindowManager windows;
  FakePreferences preferences;
  StartupRun run;
  run.start();
  ASSERT_EQ(run.outcome, SimpleRunnerOutcome::running);
  // The log belongs to the process and start-up may have written to it, so it is emptied after
  // start() and the count of 1 stands for the line below.
  RunLog::clear();
  RunLog::add(pkg_core::ErrorSeverity::info, "a line of the run");
  // Without the loop's scheduling the entry would wait in a queue nobody drains.
  EXPECT_TRUE(waitUntil([] { return RunLog::store().messages().size() == 1; }));
}

TEST(SimpleRunnerTest, AChangeOfThemeFadesLinearlyOver200ms) {
  FakeWindowManager windows;
  FakePreferences preferences;
  StartupRun run;
  run.window.show();
  run.start();
  ASSERT_EQ(run.outcome, SimpleRunnerOutcome::running);
  auto* app = qobject_cast<SimpleRunnerApp*>(
      qobject_cast<pkg_state_management::RVMultiProvider*>(run.view->rootView())->child());
  ASSERT_TRUE(app);
  // No fade may lie over the frame at start-up; it belongs to a change of theme.
  EXPECT_EQ(app->frame()->findChild<QWidget*>("themeFade"), nullptr);
  const QColor light = app->frame()->palette().color(QPalette::Window);

  pkg_state_management::RVProvider<pkg_dark_mode::RVDarkModeModel>::of(app).toggleMode();
  QWidget* fade = nullptr;
  // The assignment inside the condition is meant: it keeps the widget that ended the wait, and a
  // null result keeps waiting.
  ASSERT_TRUE(waitUntil([&] { return (fade = app->frame()->findChild<QWidget*>("themeFade")); }));
  auto* animation = fade->findChild<QVariantAnimation*>();
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->duration(), 200);
  EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::Linear);
  // Runs from 1 down to 0: the cover starts in full and thins out until the new theme is all that
  // is left.
  EXPECT_EQ(animation->startValue().toDouble(), 1.0);
  EXPECT_EQ(animation->endValue().toDouble(), 0.0);
  EXPECT_EQ(fade->geometry(), app->frame()->rect());
  // Under the fade the frame already has the dark theme.
  EXPECT_NE(app->frame()->palette().color(QPalette::Window), light);
  // The animation runs in real time and not on the manual clock, so its end is awaited; the widget
  // has to be gone, not merely transparent.
  EXPECT_TRUE(waitUntil([&] { return !app->frame()->findChild<QWidget*>("themeFade"); }, 3000));
}

TEST(SimpleRunnerTest, AMissingToolStartsTheFailedStartScreenOnly) {
  FakeWindowManager windows;
  FakePreferences preferences;
  pkg_local_services::ServiceSettings settings = pkg_local_services::ServiceSettings::defaults();
  // With all search places empty the tool cannot be found, whatever the test machine has
  // installed.
  settings.processSearchPath = {};
  settings.serviceFolders = {};
  settings.brewFolders = {};
  pkg_local_services::LocalServices services(settings);
  StartupRun run;
  run.start({pkg_local_services::LocalService::pdfInfo}, &services);
  ASSERT_EQ(run.outcome, SimpleRunnerOutcome::failedStart);
  auto* failed = qobject_cast<pkg_widgets::RVFailedApplication*>(run.view->rootView());
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->title(), "KORVO vantor");
  // The application's frame was not attached, which shows that the failure screen came instead of
  // the application and not on top of it.
  EXPECT_EQ(pkg_core_ui::navigatorKey().currentContext(), nullptr);
  // The window is set up on this path too, and once: the failure screen must not size it a second
  // time.
  waitUntil([&] { return !windows.channel.callsOf(wm::kSetSize).empty(); });
  EXPECT_EQ(windows.channel.callsOf(wm::kSetSize).size(), 1u);
  EXPECT_EQ(windows.channel.callsOf(wm::kSetMinimumSize).size(), 1u);
}

// The failure travels through the done callback and the root view, while start() itself still
// returns 0.
TEST(SimpleRunnerTest, AFailureDuringStartUpIsShownNotLeftBlank) {
  // No window manager at all: its first call fails.
  FakeChannel windows(ch::kWindowManager);
  StartupRun run;
  EXPECT_EQ(run.start(), 0);
  ASSERT_EQ(run.outcome, SimpleRunnerOutcome::aborted);
  auto* failed = qobject_cast<pkg_widgets::RVFailedApplication*>(run.view->rootView());
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->title(), "KORVO vantor");
}

TEST(SimpleRunnerTest, TheRootViewMountsTheFeedbackOverlayHiddenAndItSubmits) {
  FakeWindowManager windows;
  FakePreferences preferences;
  StartupRun run;
  run.start();
  ASSERT_EQ(run.outcome, SimpleRunnerOutcome::running);
  auto* tree = qobject_cast<pkg_state_management::RVMultiProvider*>(run.view->rootView());
  ASSERT_TRUE(tree);
  auto* app = qobject_cast<SimpleRunnerApp*>(tree->child());
  ASSERT_TRUE(app);
  // Found by object name as a plain widget and then cast, so the test fails both when the name is
  // gone and when another type carries it.
  auto* overlay =
      dynamic_cast<tp_feedback::FeedbackOverlay*>(app->findChild<QWidget*>("feedback_overlay"));
  ASSERT_TRUE(overlay);
  run.window.resize(1280, 720);
  run.window.show();
  // The layout follows the resize on a later turn. Before that the frame still has its old width
  // and the comparisons below would measure the wrong sizes.
  ASSERT_TRUE(waitUntil([&] { return app->frame()->width() > 600; }));
  // Hidden around the whole application: the frame fills it, nothing on top.
  EXPECT_TRUE(overlay->isAncestorOf(app->frame()));
  EXPECT_EQ(overlay->geometry(), app->rect());
  EXPECT_EQ(app->frame()->mapTo(app, QPoint(0, 0)), QPoint(0, 0));
  EXPECT_EQ(app->frame()->size(), app->size());
  EXPECT_FALSE(overlay->controller()->isVisible());
  EXPECT_FALSE(overlay->feedbackWidget()->applicationArea()->isVisible());

  std::vector<tp_feedback::UserFeedback> received;
  // Keeps what is submitted and calls done at once, so the submission can finish.
  overlay->controller()->show(
      [&](const tp_feedback::UserFeedback& feedback, tp_feedback::FeedbackDone done) {
        received.push_back(feedback);
        done(nullptr);
      });
  auto* widget = overlay->feedbackWidget();
  // The panel opens with an animation and moves the application area while it runs, so the layout
  // is read after the end. The small margin allows for rounding.
  ASSERT_TRUE(waitUntil([&] { return widget->animationValue() >= 1.0 - 1e-9; }));
  QWidget* area = widget->applicationArea();
  const QPointF from = widget->currentLayout().screenshot.center();
  // One stroke as press, move and release. By Qt's convention a move names no button of its own
  // but lists the left one as held, while a release names the left button and no longer lists it.
  for (auto [type, at, button, buttons] :
       {std::tuple{QEvent::MouseButtonPress, from, Qt::LeftButton,
                   Qt::MouseButtons(Qt::LeftButton)},
        std::tuple{QEvent::MouseMove, from + QPointF(80, 30), Qt::NoButton,
                   Qt::MouseButtons(Qt::LeftButton)},
        std::tuple{QEvent::MouseButtonRelease, from + QPointF(80, 30), Qt::LeftButton,
                   Qt::MouseButtons(Qt::NoButton)}}) {
    // Both the local and the global position are given, as a real mouse event would carry them.
    QMouseEvent e(type, at, area->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &e);
  }
  ASSERT_EQ(widget->painterController().strokeHistory().strokes().size(), 1u);
  widget->sheet()->form()->textField()->setPlainText("Start is greyed out");
  widget->sheet()->form()->submitButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !received.empty(); }, 30000));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].text, "Start is greyed out");
  // The eight bytes with which a PNG file begins.
  EXPECT_TRUE(received[0].screenshot.startsWith("\x89PNG\r\n\x1a\n"));
  const QImage image = QImage::fromData(received[0].screenshot, "PNG");
  // The picture is taken at three times the size of the application: 1280 by 720 would give 3840
  // by 2160.
  EXPECT_EQ(image.size(), app->size() * 3);
  // Submitting closes the overlay and wipes the drawing, so the next report starts with no
  // strokes.
  EXPECT_FALSE(overlay->controller()->isVisible());
  EXPECT_TRUE(widget->painterController().strokeHistory().strokes().empty());
}

}  // namespace
}  // namespace pkg_simple_runner

namespace pkg_simple_runner {
namespace {

// Pixels of `image` inside `area` that are near `colour`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour) {
  int n = 0;
  // bottom() and right() of a QRect are the last row and column inside it, hence <= in both loops.
  // The area counts in image pixels, so widget coordinates fit when the grab has a pixel ratio of
  // 1.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Near means that the differences of the three channels add up to less than 40. Against
      // white, (245, 245, 245) differs by 30 and counts; (240, 240, 240) differs by 45 and does
      // not.
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
              std::abs(c.blue() - colour.blue()) <
          40)
        ++n;
    }
  }
  return n;
}

// Preferences that hold a user's earlier choices.
struct StoredChoices {
  FakeChannel channel{ch::kPreferences};
  explicit StoredChoices(std::map<QString, QString> stored) {
    // The handler owns the map. A key that is not in it answers null, the same as a choice that
    // was not made, so a test lists just the keys it cares about.
    channel.handle(
        ch::preferences::kGetString, [stored = std::move(stored)](const MethodCall& call, Reply r) {
          auto it = stored.find(call.argument(ch::args::kKey).toString());
          r.success(it == stored.end() ? QCborValue(QCborValue::Null) : QCborValue(it->second));
        });
    channel.answer(ch::preferences::kGetBool, QCborValue(QCborValue::Null));
    channel.answer(ch::preferences::kSetString, true);
  }
};

// Starts the shown window and waits until the stored choices are taken and
// the runner page is up; null when something failed (and reported).
SimpleRunnerApp* startToTheRunnerPage(StartupRun& run, const std::string& locale,
                                      pkg_dark_mode::ThemeMode mode) {
  run.window.resize(1280, 720);
  run.window.show();
  run.start();
  // EXPECT and not ASSERT, because gtest's fatal checks need a function that returns void. The
  // null checks below take over the stopping.
  EXPECT_EQ(run.outcome, SimpleRunnerOutcome::running);
  auto* tree = qobject_cast<pkg_state_management::RVMultiProvider*>(run.view->rootView());
  auto* app = tree ? qobject_cast<SimpleRunnerApp*>(tree->child()) : nullptr;
  if (!app) return nullptr;
  // The stored choices arrive over the preferences channel.
  auto& locales = pkg_state_management::RVProvider<pkg_locale::RVLocaleModel>::of(app);
  auto& modes = pkg_state_management::RVProvider<pkg_dark_mode::RVDarkModeModel>::of(app);
  // Waits for both models, since the two choices come in separate replies. A combination that is
  // never reached ends as a reported failure and a null result.
  if (!waitUntil([&] { return locales.locale() == locale && modes.themeMode() == mode; })) {
    ADD_FAILURE() << "the stored choices were not taken";
    return nullptr;
  }
  // Lets the ready path set its timer first; advancing the clock before that would pass the second
  // with no timer to fire.
  QCoreApplication::processEvents();
  run.clock.advance(1000ms);
  EXPECT_TRUE(app->ready());
  QCoreApplication::processEvents();
  return app;
}

// The app bar as the window first shows it, with the stored theme mode and
// language: the title is white on the primary, and the language picker shows
// its name and arrow in white beside the flag, in both themes and languages.
TEST(SimpleRunnerTest, TheAppBarAtStartUpReadsInBothThemesAndLanguages) {
  // The bar takes its colour from the theme and the name in the picker from the language, so the
  // four cases combine the two.
  struct Case {
    const char* mode;
    const char* locale;
    QColor bar;
    const char* language;
  } cases[] = {
      {"light", "en_US", QColor(0x00, 0x5C, 0xB2), "English"},
      {"dark", "en_US", QColor(0x4A, 0x4A, 0x4A), "English"},
      {"light", "nl_NL", QColor(0x00, 0x5C, 0xB2), "Nederlands"},
      {"dark", "nl_NL", QColor(0x4A, 0x4A, 0x4A), "Nederlands"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.locale);
    FakeWindowManager windows;
    StoredChoices preferences({{"theme.mode", c.mode}, {"userlocale", c.locale}});
    StartupRun run;
    const auto mode = std::string(c.mode) == "dark" ? pkg_dark_mode::ThemeMode::dark
                                                    : pkg_dark_mode::ThemeMode::light;
    SimpleRunnerApp* app = startToTheRunnerPage(run, c.locale, mode);
    ASSERT_TRUE(app);

    auto* bar = app->currentPage()->findChild<pkg_application_scaffold::RVAppBar*>();
    ASSERT_TRUE(bar);
    const QImage shot = bar->grab().toImage();
    // Sampled at half the width and two pixels from the top, where the plain background is
    // expected.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 2), c.bar);
    QLabel* title = nullptr;
    for (QLabel* label : bar->findChildren<QLabel*>()) {
      // Matched by text, so the title is found without an object name. With more than one match
      // the last one counts.
      if (label->text() == "KORVO vantor") title = label;
    }
    ASSERT_TRUE(title);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    // Turned into coordinates of the bar, because the picture was taken of the bar.
    const QRect titleArea(title->mapTo(bar, QPoint(0, 0)), title->size());
    // The palette says which colour was asked for; the pixels say what was painted. More than 40
    // white ones show drawn text.
    EXPECT_GT(pixelsNear(shot, titleArea, Qt::white), 40);
    // No trace of dark text. The dark bar itself is not mistaken for it: 4A4A4A differs from
    // 1C1B1F by 46 + 47 + 43 = 136, far above the limit of 40.
    EXPECT_EQ(pixelsNear(shot, titleArea, QColor(0x1C, 0x1B, 0x1F)), 0);

    auto* picker = bar->findChild<pkg_locale::RVLocalePicker*>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->dropdown());
    auto* name = picker->dropdown()->findChild<QLabel*>("languageName");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QString(c.language));
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(picker->dropdown()->shownIconColor(), QColor(Qt::white));
    // The same check for the name of the language, with a lower threshold.
    const QRect nameArea(name->mapTo(bar, QPoint(0, 0)), name->size());
    EXPECT_GT(pixelsNear(shot, nameArea, Qt::white), 20);
  }
}

// Picking Dutch in the app bar switches the running window at once: the
// Start button, the picker's own name and the About tooltip, without a restart.
TEST(SimpleRunnerTest, PickingALanguageSwitchesTheWindowLive) {
  FakeWindowManager windows;
  StoredChoices preferences(std::map<QString, QString>{{"userlocale", "en_US"}});
  StartupRun run;
  SimpleRunnerApp* app = startToTheRunnerPage(run, "en_US", pkg_dark_mode::ThemeMode::light);
  ASSERT_TRUE(app);
  // Kept across the switch on purpose: the lookups below use this same page, so the change of
  // language has to reach it without a new page.
  QWidget* page = app->currentPage();
  // Looks the button up at each call, as it may be replaced when the texts change. Without a
  // button the label is empty and the wait goes on.
  auto startLabel = [page] {
    auto* start = page->findChild<pkg_widgets::RVFilledButton*>("startProcessing");
    return start ? start->params().label() : QString();
  };
  ASSERT_TRUE(waitUntil([&] { return startLabel() == "Start processing"; }));
  auto* picker = page->findChild<pkg_locale::RVLocalePicker*>();
  ASSERT_TRUE(picker && picker->dropdown());

  picker->dropdown()->pickIndex(0);  // Nederlands
  EXPECT_TRUE(waitUntil([&] { return startLabel() == "Start verwerking"; }));
  // The dropdown is fetched anew on each try and may be missing for a moment while the picker
  // rebuilds.
  EXPECT_TRUE(waitUntil([&] {
    auto* name =
        picker->dropdown() ? picker->dropdown()->findChild<QLabel*>("languageName") : nullptr;
    return name && name->text() == "Nederlands";
  }));
  auto* about = page->findChild<pkg_widgets::RVAbout*>();
  ASSERT_TRUE(about);
  // Read without a wait of its own, so the tooltip has to be in Dutch by the time the button and
  // the picker are.
  EXPECT_EQ(about->tooltipText(), "Over KORVO vantor");
}

}  // namespace
}  // namespace pkg_simple_runner
