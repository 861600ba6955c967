// Start-up, in order: binding, date formats, crash handler, window manager,
// colour tables, logging, licence notice, window options, wrapper, required
// tools, shared objects and root view (or the failed-start screen).
#include "pkg_simple_runner/simple_runner.h"

#include <QApplication>
#include <QCborMap>
#include <QPointer>
#include <cstdio>

#include <platform_engine/channels.h>
#include <platform_engine/messenger.h>
#include <platform_engine/uncaught_error.h>
#include <platform_engine/view_controller.h>

#include "pkg_application_scaffold/header_footer.h"
#include "pkg_application_scaffold/rv_scaffold.h"
#include "pkg_colors/color_table.h"
#include "pkg_core_ui/rv_event_loop_scheduling.h"
#include "pkg_dark_mode/rv_dark_mode_model.h"
#include "pkg_local_services/local_services.h"
#include "pkg_locale/rv_locale_model.h"
#include "pkg_simple_runner/application_impl.h"
#include "pkg_simple_runner/crash_report.h"
#include "pkg_simple_runner/form_parameters_provider.h"
#include "pkg_simple_runner/run_logging.h"
#include "pkg_simple_runner/run_status_providers.h"
#include "pkg_simple_runner/rv_event_bus.h"
#include "pkg_simple_runner/simple_runner_app.h"
#include "pkg_simple_runner/simple_runner_text.h"
#include "pkg_sql_socket_connection/sql_query_service.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_themes/rv_theme_model.h"
#include "pkg_widgets/rv_failed_application.h"
#include "pkg_widgets/rv_license_registry.h"

namespace pkg_simple_runner {

namespace {

namespace ch = platform_engine::channels;
namespace wm = ch::window_manager;
using pkg_state_management::RVProvider;
using pkg_state_management::RVProviderEntry;

// Used through sizeArguments() both as the minimum size and as the size set after showing, so the
// window opens at the smallest size it allows.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

QCborMap sizeArguments() {
  return QCborMap{{QLatin1String(ch::args::kWidth), kWidth},
                  {QLatin1String(ch::args::kHeight), kHeight}};
}

// The build year: the second word of the build text, before its first "-".
QString buildYear(const std::string& buildText) {
  const QStringList words = QString::fromStdString(buildText).split(' ', Qt::SkipEmptyParts);
  // A text of one word or none gives an empty year, and the licence notice is then made with that.
  return words.size() > 1 ? words[1].section('-', 0, 0) : QString();
}

// The stores' action listeners and rate-limit timers (the run log's among
// them) run on the event loop from here on, once per process; the object
// goes with the application.
void bindEventLoop() {
  static const char kName[] = "rvEventLoopScheduling";
  QCoreApplication* app = QCoreApplication::instance();
  // The named child is the mark of an earlier call, so a second start in the same process does not
  // bind again.
  if (app->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly)) return;
  struct Binding : QObject {
    pkg_core_ui::RVEventLoopScheduling scheduling;
  };
  auto* binding = new Binding;
  binding->setObjectName(QLatin1String(kName));
  binding->setParent(app);
}

// Runs start-up as a chain in which the reply to one window-manager call begins the next step:
// begin(), afterWindowManager(), windowReady(), windowOptions(), wrapAndCheck() and buildTree().
// Errors caught along the chain go to fail(), and finish() reports a single outcome. The object is
// a child of the view and is destroyed with it, so callbacks that arrive late check a QPointer
// first.
class Startup : public QObject {
 public:
  Startup(platform_engine::ViewController& view, SimpleRunnerArguments arguments,
          SimpleRunnerApplication application, SimpleRunnerOptions options)
      : QObject(&view),
        view_(view),
        args_(std::move(arguments)),
        app_(std::move(application)),
        options_(std::move(options)) {}

  // Steps 1 to 3 run at once; the rest follow on the event loop.
  void begin() {
    step("binding");
    // A plain QCoreApplication fails this test too, since it cannot carry widgets. The test comes
    // before bindEventLoop(), which hangs its object on the application.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
      throw std::logic_error("The toolkit's binding needs the application object first");
    bindEventLoop();
    step("date formats");  // Qt's locale data carries them
    step("crash handler");
    // The same option governs initLogging() in afterWindowManager(); without it, start-up leaves
    // crash handling and logging as they are.
    if (options_.installDiagnostics) installCrashReportHandler(app_.buildVersion);
    step("window manager");
    // begin() returns after this call, and the reply carries start-up on.
    call(wm::kEnsureInitialized, {}, [this](const QCborValue&) { afterWindowManager(); });
  }

  // The view sits in the host's window (not a window of its own).
  bool hasWindow() const { return view_.window() != &view_; }

  // Does nothing once an outcome is reported, so a late error cannot replace a running root view.
  // Otherwise the text goes to stderr first, whatever happens next. A view in a window then gets
  // the failed-start screen; without a window the application is told to exit.
  void fail(std::exception_ptr error) {
    if (finished_) return;
    const QString text = platform_engine::uncaughtErrorText(error);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (hasWindow()) {
      view_.setRootView(new pkg_widgets::RVFailedApplication(app_.title, text));
      showWindow();
      finish(SimpleRunnerOutcome::aborted, error);
    } else {
      finish(SimpleRunnerOutcome::aborted, error);
      // Has no effect while the event loop is not running yet; startSimpleRunner() returns 1 for
      // that case.
      QCoreApplication::exit(1);
    }
  }

 private:
  void step(const char* name) {
    if (options_.trace) options_.trace(name);
  }

  // A window-manager call whose failure ends start-up.
  void call(const char* method, QCborMap arguments, std::function<void(const QCborValue&)> next) {
    // The reply may come after the view, and this object with it, is gone. Testing self before
    // next runs also protects the bare `this` that the steps capture. Only the pointer to method
    // is kept, so it must outlive the reply; the callers pass constants.
    QPointer<Startup> self(this);
    platform_engine::Messenger::instance().invokeMethod(
        ch::kWindowManager, method, arguments,
        [self, method, next](const platform_engine::MethodResult& result) {
          if (!self) return;
          try {
            if (!result.isSuccess())
              throw std::runtime_error(std::string("Window manager ") + method + ": " +
                                       result.toString().toStdString());
            // Called inside the try, so an exception thrown by the next step ends in fail() and
            // not in the messenger.
            next(result.value());
          } catch (...) {
            self->fail(std::current_exception());
          }
        });
  }

  void afterWindowManager() {
    step("colour tables");
    pkg_colors::colorsInit();
    step("logging");
    if (options_.installDiagnostics) initLogging();
    step("licence");
    // The notice is made later, for the locale then asked for. The lambda therefore holds copies
    // of title and year and does not depend on this object.
    pkg_widgets::RVLicenseRegistry::addLicense(pkg_widgets::RVLicenseWording(
        [title = app_.title,
         year = buildYear(app_.buildVersion.build)](const pkg_core_ui::RVLocale& locale) {
          // Languages other than Dutch get the English notice.
          const bool dutch = locale.languageCode() == QLatin1String("nl");
          const auto texts = lookupSimpleRunnerText(dutch ? "nl" : "en");
          return pkg_widgets::RVLicenseEntry{{title},
                                             QString::fromStdString(texts->licenseNotice(
                                                 year.toStdString(), title.toStdString()))};
        }));
    step("window options");
    call(wm::kWaitUntilReadyToShow, {}, [this](const QCborValue&) { windowReady(); });
  }

  // Sets the title bar, then brings the window to its normal state: out of full screen, out of
  // maximized, out of minimized. Replies come asynchronously, so each after... lambda holds the
  // rest of the work and is called either at once or from the reply to the correcting call. A
  // window that is full screen and maximized goes through kSetFullScreen, kIsMaximized,
  // kUnmaximize and kIsMinimized before windowOptions(); a normal one is only asked the three
  // questions.
  void windowReady() {
    call(wm::kSetTitleBarStyle,
         QCborMap{{QLatin1String(wm::kTitleBarStyleArg), QLatin1String(wm::kTitleBarNormal)},
                  {QLatin1String(wm::kWindowButtonVisibilityArg), true}},
         [this](const QCborValue&) {
           call(wm::kIsFullScreen, {}, [this](const QCborValue& full) {
             auto afterFull = [this] {
               call(wm::kIsMaximized, {}, [this](const QCborValue& maximized) {
                 auto afterMax = [this] {
                   call(wm::kIsMinimized, {}, [this](const QCborValue& minimized) {
                     auto afterMin = [this] { windowOptions(); };
                     if (minimized.toBool())
                       call(wm::kRestore, {}, [afterMin](const QCborValue&) { afterMin(); });
                     else
                       afterMin();
                   });
                 };
                 if (maximized.toBool())
                   call(wm::kUnmaximize, {}, [afterMax](const QCborValue&) { afterMax(); });
                 else
                   afterMax();
               });
             };
             if (full.toBool())
               call(wm::kSetFullScreen, QCborMap{{QLatin1String(wm::kIsFullScreenArg), false}},
                    [afterFull](const QCborValue&) { afterFull(); });
             else
               afterFull();
           });
         });
  }

  // Minimum size, taskbar entry and title are set one after the other before showWindow(), so that
  // the window is shown with them in place.
  void windowOptions() {
    call(wm::kSetMinimumSize, sizeArguments(), [this](const QCborValue&) {
      call(wm::kSetSkipTaskbar, QCborMap{{QLatin1String(wm::kIsSkipTaskbarArg), false}},
           [this](const QCborValue&) {
             call(wm::kSetTitle, QCborMap{{QLatin1String(ch::args::kTitle), app_.title}},
                  [this](const QCborValue&) {
                    // Showing goes on by itself; start-up does not wait for it.
                    showWindow();
                    wrapAndCheck();
                  });
           });
    });
  }

  // Show, focus and size follow each other, but their results are ignored, so a failure here does
  // not end start-up. The lambdas capture nothing and may finish after this object is gone. fail()
  // calls this too, because an error can come before the window was first shown.
  void showWindow() {
    auto& messenger = platform_engine::Messenger::instance();
    messenger.invokeMethod(ch::kWindowManager, wm::kShow, {}, [](const auto&) {
      auto& m = platform_engine::Messenger::instance();
      m.invokeMethod(ch::kWindowManager, wm::kFocus, {}, [](const auto&) {
        platform_engine::Messenger::instance().invokeMethod(ch::kWindowManager, wm::kSetSize,
                                                            sizeArguments());
      });
    });
  }

  void wrapAndCheck() {
    step("wrapper");
    // Hands the tree back unchanged. It must be set before buildTree(), since calling an empty
    // std::function throws.
    wrapper_ = [](QWidget* tree) { return tree; };
    step("required services");
    const auto& required = args_.requiredLocalServices;
    // With nothing to check, the tree is built at once, within the same call.
    if (required.empty()) return buildTree();
    if (std::find(required.begin(), required.end(), pkg_local_services::LocalService::sqlQuery) !=
        required.end())
      pkg_sql_socket_connection::SqlQueryService::shared();
    // Services given in the options take the place of the shared ones, here and later in the root
    // view's options.
    auto& services =
        options_.services ? *options_.services : pkg_local_services::LocalServices::shared();
    QPointer<Startup> self(this);
    services.checkAsync(required, this, [self](std::exception_ptr error) {
      if (!self) return;
      if (!error) return self->buildTree();
      // Rethrown to tell the errors apart by type. A missing service shows its own message and
      // ends as failedStart; another error goes to fail() and ends as aborted. The window needs no
      // showWindow() here, because windowOptions() has already called it.
      try {
        std::rethrow_exception(error);
      } catch (const pkg_local_services::LocalServiceNotPresentException& missing) {
        self->view_.setRootView(new pkg_widgets::RVFailedApplication(
            self->app_.title, QString::fromStdString(missing.message())));
        self->finish(SimpleRunnerOutcome::failedStart, error);
      } catch (...) {
        self->fail(std::current_exception());
      }
    });
  }

  void buildTree() {
    try {
      step("shared objects");
      // The shared objects enclose the root view, so that widgets below can look them up. The
      // builder uses `this` for options and arguments, which holds because this object lives as
      // long as the view.
      auto* tree = new pkg_state_management::RVMultiProvider(
          sharedObjects(args_, app_),
          [this](QWidget* parent) -> QWidget* {
            step("root view");
            SimpleRunnerAppOptions appOptions;
            appOptions.timers = options_.timers;
            appOptions.services = options_.services;
            appOptions.checkPackageManager = options_.checkPackageManager;
            return new SimpleRunnerApp(app_.title, args_.delegates, appOptions, parent);
          },
          &view_);
      view_.setRootView(wrapper_(tree));
      // Reported only when the root view is in place; an exception before that leads to fail()
      // instead.
      finish(SimpleRunnerOutcome::running, nullptr);
    } catch (...) {
      fail(std::current_exception());
    }
  }

  void finish(SimpleRunnerOutcome outcome, std::exception_ptr error) {
    if (finished_) return;
    // Set before done is called, so a callback that leads back here finds the outcome settled.
    finished_ = true;
    if (options_.done) {
      try {
        options_.done(outcome, error);
      } catch (...) {
        // An exception from the caller's callback is reported but does not change the outcome.
        platform_engine::reportUncaughtError(std::current_exception());
      }
    }
  }

  platform_engine::ViewController& view_;
  SimpleRunnerArguments args_;
  SimpleRunnerApplication app_;
  SimpleRunnerOptions options_;
  std::function<QWidget*(QWidget*)> wrapper_;
  // Turns true once and is not reset; fail() and finish() both test it, which keeps done to a
  // single call.
  bool finished_ = false;
};

}  // namespace

// Lists the objects that the widget tree can look up by type. The creation functions capture what
// they need by value, because args and app are only borrowed for this call.
std::vector<RVProviderEntry> sharedObjects(const SimpleRunnerArguments& args,
                                           const SimpleRunnerApplication& app) {
  using namespace pkg_application_scaffold;
  std::vector<RVProviderEntry> entries;
  // The creation function of the locale entry below asks its scope for this object, so the entry
  // must not be dropped or moved behind it without checking that lookup.
  entries.push_back(RVProvider<pkg_core_ui::IApplication>{
      .create = [](QWidget*) { return std::make_shared<ApplicationImpl>(); }});
  entries.push_back(RVProvider<FeedbackData>::make(FeedbackData::fromBuild()));
  // Returns the provider supplied in the arguments and makes none of its own; the footer entry
  // does the same.
  entries.push_back(
      RVProvider<HeaderProvider>{.create = [p = args.headerProvider](QWidget*) { return p; }});
  entries.push_back(
      RVProvider<FooterProvider>{.create = [p = args.footerProvider](QWidget*) { return p; }});
  entries.push_back(RVProvider<QueueProvider>::make());
  entries.push_back(RVProvider<AutoRunProvider>::make());
  entries.push_back(RVProvider<BusyProvider>::make());
  entries.push_back(RVProvider<pkg_sql_socket_connection::SqlApplicationPorts>::make(
      pkg_sql_socket_connection::SqlApplicationPorts::example));
  entries.push_back(
      RVProvider<std::vector<pkg_local_services::LocalService>>::make(args.requiredLocalServices));
  entries.push_back(RVProvider<HeaderWidgetsBuilder>::make(HeaderWidgetsBuilder{emptyComponent}));
  entries.push_back(RVProvider<FooterWidgetsBuilder>::make(FooterWidgetsBuilder{emptyComponent}));
  entries.push_back(RVProvider<MyFormIsValidProvider>::make());
  entries.push_back(RVProvider<CanForwardToProvider>::make());
  entries.push_back(RVProvider<RunControlProvider>::make());
  entries.push_back(args.formParametersEntry());
  // initLocale reads the stored choice through the cookie store of this scope,
  // so it starts from the creation function, with the scope at hand; it is
  // not awaited either way.
  entries.push_back(RVProvider<pkg_locale::RVLocaleModel>{.create = [](QWidget* scope) {
    auto model = std::make_shared<pkg_locale::RVLocaleModel>();
    model->initLocale(RVProvider<pkg_core_ui::IApplication>::sharedOf(scope));
    return model;
  }});
  entries.push_back(RVProvider<RVScaffoldModel>::make());
  // Making the model and loading it are separate steps: onCreated receives the finished model and
  // calls load() on it.
  entries.push_back(RVProvider<pkg_dark_mode::RVDarkModeModel>{
      .create = [](QWidget*) { return std::make_shared<pkg_dark_mode::RVDarkModeModel>(); },
      .onCreated = [](pkg_dark_mode::RVDarkModeModel& model) { model.load(); }});
  entries.push_back(RVProvider<pkg_themes::RVThemeModel>::make());
  entries.push_back(RVProvider<pkg_core::RVBuildVersion>{
      .create = [v = app.buildVersion](
                    QWidget*) { return std::make_shared<pkg_core::RVBuildVersion>(v); },
      .dispose = false});
  entries.push_back(
      RVProvider<RVEventBus>{.create = [](QWidget*) { return std::make_shared<RVEventBus>(); }});
  entries.push_back(RVProvider<Worker>::make(app.worker));
  // initRoutes() runs now, not in a creation function, so an exception from it reaches the handler
  // in buildTree() and ends start-up as a failure.
  entries.push_back(
      RVProvider<RouteTable>::make(initRoutes(app.title, app.form, args.formParametersOf)));
  return entries;
}

int startSimpleRunner(platform_engine::ViewController& view, SimpleRunnerArguments arguments,
                      SimpleRunnerApplication application, SimpleRunnerOptions options) {
  // Owned by the view through its QObject parent, hence no delete here.
  auto* startup =
      new Startup(view, std::move(arguments), std::move(application), std::move(options));
  try {
    startup->begin();
  } catch (...) {
    startup->fail(std::current_exception());
    // fail() has already handled the error. In a window the failed-start screen needs the event
    // loop, so the answer is 0; without a window there is nothing to show and it is 1.
    return view.window() != &view ? 0 : 1;
  }
  // Says only that start-up is under way; how it ends is told through options.done.
  return 0;
}

}  // namespace pkg_simple_runner
