// The root of the running application's view: the application frame with
// its navigator (the waiting page first, then the runner page), the snack
// bars above the navigator, the toast layer around the frame and the
// feedback overlay around that.
#pragma once

#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>

#include "pkg_application_scaffold/rv_timers.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_simple_runner/rv_window_manager.h"

class QStackedLayout;

namespace pkg_local_services {
class LocalServices;
}
namespace pkg_application_scaffold {
class RVSnackBarHost;
class RVToastLayer;
}  // namespace pkg_application_scaffold

namespace pkg_simple_runner {

class FormParametersProvider;

// The named pages of the frame; each builder makes its page for a context.
struct RouteTable {
  using PageBuilder = std::function<QWidget*(QWidget* context)>;
  std::map<QString, PageBuilder> routes;
};

inline constexpr char kRunnerRoute[] = "/runner";
inline constexpr char kEmptyRoute[] = "/empty";

// The route table for an application: "/runner" the runner page with the
// application's form, "/empty" the waiting page.
RouteTable initRoutes(
    const QString& title, std::function<QWidget*(QWidget* parent)> form,
    std::function<std::shared_ptr<FormParametersProvider>(const QObject*)> formParametersOf);

// The waiting page: the application icon and title in the app bar and the
// block-stacking animation in the middle; no controls.
class EmptyPage : public QWidget {
  Q_OBJECT

 public:
  explicit EmptyPage(QString title, QWidget* parent = nullptr);
  const QString& title() const { return title_; }

 private:
  QString title_;
};

struct SimpleRunnerAppOptions {
  std::chrono::milliseconds readyDelay{1000};
  std::chrono::milliseconds hintDelay{1000};
  std::chrono::milliseconds hintDuration{5000};
  std::chrono::milliseconds sqlErrorDuration{99000};
  pkg_application_scaffold::RVTimers* timers = nullptr;  // the event loop's when null
  bool checkPackageManager = true;
  pkg_local_services::LocalServices* services = nullptr;  // the process's when null
};

class SimpleRunnerApp : public QWidget, public RVWindowListener {
  Q_OBJECT

 public:
  // Must be built below the runner's shared objects (`parent`).
  SimpleRunnerApp(QString title, pkg_core_ui::RVLocalizationsDelegates delegates,
                  SimpleRunnerAppOptions options, QWidget* parent);
  ~SimpleRunnerApp() override;

  bool ready() const { return ready_; }
  // The page the navigator shows now.
  QWidget* currentPage() const;
  QWidget* frame() const { return frame_; }
  pkg_application_scaffold::RVSnackBarHost* snackBars() const { return snackBars_; }
  pkg_application_scaffold::RVToastLayer* toasts() const { return toasts_; }
  // The delegates of the frame in their order.
  pkg_core_ui::RVLocalizationsDelegates frameDelegates() const;

  // Replaces the navigator's page by the runner page.
  static void navigateTo(QWidget* context);

  void onWindowClose() override;

 private:
  void rebuild();
  void readyPath();
  void checkPackageManager();
  void setReady(bool ready);
  void showRedSnackBar(const QString& text, std::chrono::milliseconds duration);
  pkg_application_scaffold::RVTimers& timers() const;

  QString title_;
  pkg_core_ui::RVLocalizationsDelegates delegates_;
  SimpleRunnerAppOptions options_;
  bool ready_ = false;
  QWidget* overlay_ = nullptr;
  pkg_application_scaffold::RVToastLayer* toasts_ = nullptr;
  QWidget* frame_ = nullptr;
  QStackedLayout* navigator_ = nullptr;
  pkg_application_scaffold::RVSnackBarHost* snackBars_ = nullptr;
  // The theme the frame shows, and the fade of its last change while it runs.
  const void* shownTheme_ = nullptr;
  QPointer<QWidget> themeFade_;
  // The application's palettes before the theme took them over, given back
  // when the runner goes.
  QPalette applicationPalette_;
  QPalette toolTipPalette_;
};

}  // namespace pkg_simple_runner
