// The runner's start-up: the one routine an application's entry point calls.
//
//   int ardentis::main(platform_engine::ViewController& view) {
//     return pkg_simple_runner::simpleRunner<KorvoVantorFormParametersProvider>(
//         view, std::make_shared<FooterProvider>(), std::make_shared<HeaderProvider>(),
//         {},                                        // required local services
//         {korvoVantorTextDelegate()},               // the application's text delegates
//         std::make_shared<KorvoVantorFormParametersProvider>(),
//         {.title = "KORVO vantor", .buildVersion = version,
//          .form = [](QWidget* parent) { return new KorvoVantorForm(parent); },
//          .worker = {korvo_vantorWorkerCallback, korvo_vantorWorkerParametersCallback}});
//   }
//
// Steps, in order (those marked "waits" finish before the next begins):
//  1. the toolkit's binding (the application object must exist);
//  2. the date-format data (built into Qt's locale data);
//  3. the crash-report handler on every uncaught UI error;
//  4. the window manager (waits);
//  5. the colour tables;
//  6. logging;
//  7. the licence notice (waits);
//  8. the window options, once the window is ready to show (waits); showing,
//     focusing and sizing the window then runs on without being waited for;
//  9. the wrapper of the view tree;
// 10. the required local services, checked off the UI thread; then the 22
//     shared objects around the root view, set as the view's root;
// 11. a missing required tool starts the failed-start screen instead.
// Steps 4 to 11 run on the event loop after simpleRunner has returned.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pkg_application_scaffold/header_footer.h"
#include "pkg_application_scaffold/rv_timers.h"
#include "pkg_core/rv_build_version.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_local_services/local_service.h"
#include "pkg_simple_runner/worker.h"
#include "pkg_state_management/rv_provider.h"

namespace platform_engine {
class ViewController;
}
namespace pkg_local_services {
class LocalServices;
}

namespace pkg_simple_runner {

class FormParametersProvider;

// The application's own values besides the arguments.
struct SimpleRunnerApplication {
  // Window title, frame title, app bars, failed-start screen, licence entry.
  QString title;
  pkg_core::RVBuildVersion buildVersion;
  // Makes the application's form for the runner page.
  std::function<QWidget*(QWidget* parent)> form;
  Worker worker;
};

enum class SimpleRunnerOutcome {
  running,      // the shared objects and the root view exist
  failedStart,  // a required tool is missing: the failed-start screen runs
  aborted,      // another failure ended start-up: printed and shown on the failed-start screen
};

// Seams for tests and the program's defaults.
struct SimpleRunnerOptions {
  // Called once, on the UI thread, when start-up has reached its end state.
  std::function<void(SimpleRunnerOutcome, std::exception_ptr)> done;
  // Called with the name of each start-up step as it begins.
  std::function<void(const std::string& step)> trace;
  // The root view's waits (ready path, package-manager hint).
  pkg_application_scaffold::RVTimers* timers = nullptr;  // the event loop's when null
  // The registry that checks required tools; LocalServices::shared() when null.
  pkg_local_services::LocalServices* services = nullptr;
  // Whether the root view asks the package manager for outdated packages.
  bool checkPackageManager = true;
  // Whether the crash handler and logging are installed (tests that run
  // start-up several times in one process turn them off).
  bool installDiagnostics = true;
};

// What simpleRunner<P> hands on, with the provider type erased.
struct SimpleRunnerArguments {
  std::shared_ptr<pkg_application_scaffold::FooterProvider> footerProvider;
  std::shared_ptr<pkg_application_scaffold::HeaderProvider> headerProvider;
  std::vector<pkg_local_services::LocalService> requiredLocalServices;
  pkg_core_ui::RVLocalizationsDelegates delegates;
  // Shared object 14: the provider under its own type, never disposed.
  std::function<pkg_state_management::RVProviderEntry()> formParametersEntry;
  // The same provider as its base, found from a context below the shared objects.
  std::function<std::shared_ptr<FormParametersProvider>(const QObject* context)> formParametersOf;
};

// The 22 shared objects in provider order, the outermost first.
std::vector<pkg_state_management::RVProviderEntry> sharedObjects(
    const SimpleRunnerArguments& arguments, const SimpleRunnerApplication& application);

// Starts the application in `view`. Answers 0 when start-up is under way
// (its end is reported through options.done), or 1 when it failed before
// the event loop could take over; the failure is then printed on standard
// error, and the failed-start screen shows it when the view has a window.
int startSimpleRunner(platform_engine::ViewController& view, SimpleRunnerArguments arguments,
                      SimpleRunnerApplication application, SimpleRunnerOptions options = {});

template <class P>
int simpleRunner(platform_engine::ViewController& view,
                 std::shared_ptr<pkg_application_scaffold::FooterProvider> footerProvider,
                 std::shared_ptr<pkg_application_scaffold::HeaderProvider> headerProvider,
                 std::vector<pkg_local_services::LocalService> requiredLocalServices,
                 pkg_core_ui::RVLocalizationsDelegates delegates,
                 std::shared_ptr<P> formParametersProvider, SimpleRunnerApplication application,
                 SimpleRunnerOptions options = {}) {
  SimpleRunnerArguments arguments{
      std::move(footerProvider),
      std::move(headerProvider),
      std::move(requiredLocalServices),
      std::move(delegates),
      [formParametersProvider]() -> pkg_state_management::RVProviderEntry {
        // The application owns the provider and disposes it itself.
        return pkg_state_management::RVProvider<P>{
            .create = [formParametersProvider](QWidget*) { return formParametersProvider; },
            .dispose = false};
      },
      [](const QObject* context) -> std::shared_ptr<FormParametersProvider> {
        return pkg_state_management::RVProvider<P>::sharedOf(context);
      }};
  return startSimpleRunner(view, std::move(arguments), std::move(application), std::move(options));
}

}  // namespace pkg_simple_runner
