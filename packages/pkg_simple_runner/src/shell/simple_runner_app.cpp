// The root view, in the order it works:
//  1. construction: the frame's layers, the window listener, the ready path
//     queued for after the first build, the package-manager check;
//  2. rebuild (again on every change of the dark-mode, theme or locale
//     model): themes, locale and delegates of the frame;
//  3. the ready path: one second, then the runner page (or, for an
//     application that needs the SQL connector, once it has started).
#include "pkg_simple_runner/simple_runner_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include <platform_engine/uncaught_error.h>

#include "pkg_application_scaffold/header_footer_widgets.h"
#include "pkg_application_scaffold/rv_app_bar.h"
#include "pkg_application_scaffold/rv_scaffold.h"
#include "pkg_application_scaffold/rv_snack_bars.h"
#include "pkg_core_ui/navigator_key.h"
#include "pkg_dark_mode/rv_dark_mode_model.h"
#include "pkg_local_services/local_services.h"
#include "pkg_locale/pkg_locale_text.h"
#include "pkg_locale/rv_locale_model.h"
#include "pkg_simple_runner/simple_runner_page.h"
#include "pkg_simple_runner/simple_runner_text.h"
#include "pkg_sql_socket_connection/sql_query_service.h"
#include "pkg_state_management/rv_consumer.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_themes/rv_theme_model.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/pkg_widgets_text.h"
#include "pkg_widgets/rv_tetris_animation.h"
#include "tp_feedback/feedback_overlay.h"

namespace pkg_simple_runner {

using pkg_application_scaffold::RVSnackBarHost;
using pkg_application_scaffold::RVToastLayer;
using pkg_local_services::LocalService;
using pkg_state_management::RVProvider;

namespace {

template <class F>
void guarded(F&& step) {
  try {
    step();
  } catch (...) {
    platform_engine::reportUncaughtError(std::current_exception());
  }
}

bool requiresSql(const QObject* context) {
  auto* services = RVProvider<std::vector<LocalService>>::maybeOf(context);
  return services &&
         std::find(services->begin(), services->end(), LocalService::sqlQuery) != services->end();
}

// The feedback overlay, hidden, around `child`. Its themes follow the
// dark-mode and theme models; like every rebuild from above, a change of
// those or of the locale puts its mode back to drawing.
tp_feedback::FeedbackOverlay* mountFeedbackOverlay(QWidget* child, QWidget* parent) {
  tp_feedback::FeedbackOverlayOptions options;
  options.initialMode = tp_feedback::FeedbackMode::draw;
  options.pixelRatio = 3;
  auto* overlay = new tp_feedback::FeedbackOverlay(child, options, parent);
  new pkg_state_management::RVConsumer<pkg_dark_mode::RVDarkModeModel, pkg_themes::RVThemeModel,
                                       pkg_locale::RVLocaleModel>(
      overlay, [overlay](pkg_dark_mode::RVDarkModeModel& darkMode, pkg_themes::RVThemeModel& themes,
                         pkg_locale::RVLocaleModel&) {
        tp_feedback::FeedbackThemeOptions light;
        light.colorScheme = themes.light().colorScheme;
        overlay->setThemes(darkMode.themeMode(),
                           std::make_shared<tp_feedback::FeedbackThemeData>(light),
                           std::make_shared<tp_feedback::FeedbackThemeData>(
                               tp_feedback::FeedbackThemeData::dark()));
      });
  return overlay;
}

// A change of theme shown over 200 ms: the frame's old look lies on top of
// the new one and fades out linearly, which blends every colour linearly.
class ThemeFade : public QWidget {
 public:
  ThemeFade(QPixmap before, QWidget* frame) : QWidget(frame), before_(std::move(before)) {
    setObjectName(QStringLiteral("themeFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(frame->rect());
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(200);
    fade->setEasingCurve(QEasingCurve::Linear);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      opacity_ = value.toDouble();
      update();
    });
    connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    raise();
    show();
    fade->start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawPixmap(rect(), before_);
  }

 private:
  QPixmap before_;
  double opacity_ = 1.0;
};

// The app bar's title of both pages: the application's icon, a gap of 20 and
// its title.
std::vector<QWidget*> titleRow(const QString& title) {
  auto* text = new QLabel(title);
  text->setTextFormat(Qt::PlainText);
  QFont font = text->font();
  font.setPixelSize(20);
  text->setFont(font);
  auto* gap = new QWidget();
  gap->setFixedWidth(20);
  return {new pkg_application_scaffold::HeaderIcon(title), gap, text};
}

// The runner page's frame: the app bar with the application's icon, title and
// header actions over the application's form and the worker runner, with the
// footer in the corners.
class RunnerPageFrame : public QWidget {
 public:
  RunnerPageFrame(const QString& title, const std::function<QWidget*(QWidget*)>& form,
                  const WorkerRunner::FormParametersOf& formParametersOf, QWidget* parent)
      : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget();
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new pkg_application_scaffold::RVScaffold(
        new pkg_application_scaffold::RVAppBar(titleRow(title),
                                               pkg_application_scaffold::headerWidgets(this)),
        body, true, false, this);
    layout->addWidget(scaffold);
    bodyLayout->addWidget(SimpleRunnerPage::create(form, formParametersOf, body), 1);
    const auto footer = pkg_application_scaffold::footerWidgets(body, title);
    // The page stands clear of the footer: its own bottom inset then leaves a
    // gap between the Start bar and the footer's line.
    int footerHeight = 0;
    for (const auto& item : footer)
      footerHeight = std::max(footerHeight, item.widget->sizeHint().height());
    bodyLayout->setContentsMargins(0, 0, 0, footerHeight);
    pkg_application_scaffold::placeFooter(body, footer);
  }
};

}  // namespace

RouteTable initRoutes(
    const QString& title, std::function<QWidget*(QWidget* parent)> form,
    std::function<std::shared_ptr<FormParametersProvider>(const QObject*)> formParametersOf) {
  RouteTable table;
  table.routes[kRunnerRoute] = [title, form, formParametersOf](QWidget* context) -> QWidget* {
    return new RunnerPageFrame(title, form, formParametersOf, context);
  };
  table.routes[kEmptyRoute] = [title](QWidget* context) -> QWidget* {
    return new EmptyPage(title, context);
  };
  return table;
}

EmptyPage::EmptyPage(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget();
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->addWidget(new pkg_widgets::RVTetrisAnimation(), 0, Qt::AlignCenter);
  auto* appBar = new pkg_application_scaffold::RVAppBar(titleRow(title_), {});
  layout->addWidget(new pkg_application_scaffold::RVScaffold(appBar, body, true, false, this));
}

SimpleRunnerApp::SimpleRunnerApp(QString title, pkg_core_ui::RVLocalizationsDelegates delegates,
                                 SimpleRunnerAppOptions options, QWidget* parent)
    : QWidget(parent),
      title_(std::move(title)),
      delegates_(std::move(delegates)),
      options_(options),
      applicationPalette_(QApplication::palette()),
      toolTipPalette_(QToolTip::palette()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  toasts_ = new RVToastLayer(this, timers());
  overlay_ = mountFeedbackOverlay(toasts_, this);
  layout->addWidget(overlay_);
  frame_ = new QWidget();
  frame_->setObjectName(QStringLiteral("applicationFrame"));
  frame_->setAutoFillBackground(true);
  toasts_->setChild(frame_);
  navigator_ = new QStackedLayout(frame_);
  snackBars_ = new RVSnackBarHost(frame_, timers());
  pkg_core_ui::navigatorKey().attach(frame_);

  RVWindowManager::instance().addListener(this);
  // Themes, locale and delegates first, so the first page is built under them.
  new pkg_state_management::RVConsumer<pkg_dark_mode::RVDarkModeModel, pkg_themes::RVThemeModel,
                                       pkg_locale::RVLocaleModel>(
      this, [this](auto&, auto&, auto&) { rebuild(); });
  auto& routes = RVProvider<RouteTable>::of(this).routes;
  navigator_->addWidget(routes.at(kEmptyRoute)(frame_));

  // The ready path starts after this initialisation and the first build.
  QTimer::singleShot(0, this, [this] { guarded([this] { readyPath(); }); });
  if (options_.checkPackageManager) checkPackageManager();
}

SimpleRunnerApp::~SimpleRunnerApp() {
  RVWindowManager::instance().removeListener(this);
  QApplication::setPalette(applicationPalette_);
  QToolTip::setPalette(toolTipPalette_);
}

pkg_application_scaffold::RVTimers& SimpleRunnerApp::timers() const {
  return options_.timers ? *options_.timers : pkg_application_scaffold::RVTimers::real();
}

QWidget* SimpleRunnerApp::currentPage() const { return navigator_->currentWidget(); }

pkg_core_ui::RVLocalizationsDelegates SimpleRunnerApp::frameDelegates() const {
  pkg_core_ui::RVLocalizationsDelegates all = delegates_;
  all.push_back(SimpleRunnerText::delegate());
  all.push_back(pkg_locale::PkgLocaleText::delegate());
  all.push_back(pkg_widgets::PkgWidgetsText::delegate());
  return all;
}

void SimpleRunnerApp::rebuild() {
  auto& darkMode = RVProvider<pkg_dark_mode::RVDarkModeModel>::of(this);
  auto& themes = RVProvider<pkg_themes::RVThemeModel>::of(this);
  auto& locale = RVProvider<pkg_locale::RVLocaleModel>::of(this);
  const bool dark = darkMode.themeMode() == pkg_dark_mode::ThemeMode::dark;
  const pkg_themes::RVThemeData& theme = dark ? themes.dark() : themes.light();
  if (shownTheme_ && shownTheme_ != &theme && frame_->isVisible()) {
    // Grabbed with a running fade on top: the next fade starts from what shows now.
    QPixmap before = frame_->grab();
    delete themeFade_;
    themeFade_ = new ThemeFade(std::move(before), frame_);
  }
  shownTheme_ = &theme;
  pkg_themes::RVThemeScope::install(frame_, theme);
  pkg_themes::applyTheme(frame_, theme);
  pkg_themes::applyApplicationTheme(theme);
  // While waiting the frame speaks English of the United States only.
  const pkg_core_ui::RVLocale current =
      ready_ ? locale.localeObject() : pkg_core_ui::RVLocale("en", "US");
  auto* scope = pkg_core_ui::RVLocalizations::nearest(frame_);
  if (scope && scope->parent() == frame_)
    scope->update(current, frameDelegates());
  else
    pkg_core_ui::RVLocalizations::install(frame_, current, frameDelegates());
}

void SimpleRunnerApp::checkPackageManager() {
  auto& services =
      options_.services ? *options_.services : pkg_local_services::LocalServices::shared();
  QPointer<SimpleRunnerApp> self(this);
  services.brew().checkOutdatedAsync(this, [self](bool outdated) {
    if (!self || !outdated) return;
    self->timers().singleShot(self->options_.hintDelay, self, [self] {
      guarded([&] {
        const auto& texts = SimpleRunnerText::of(pkg_core_ui::navigatorKey().currentContext());
        self->showRedSnackBar(QString::fromStdString(texts.brewUpgradeHint()),
                              self->options_.hintDuration);
      });
    });
  });
}

void SimpleRunnerApp::showRedSnackBar(const QString& text, std::chrono::milliseconds duration) {
  auto* host = RVSnackBarHost::of(pkg_core_ui::navigatorKey().currentContext());
  if (!host) return;
  host->clearSnackBars();
  host->show({text, QColor(220, 53, 69), duration});
}

void SimpleRunnerApp::readyPath() {
  QWidget* context = pkg_core_ui::navigatorKey().currentContext();
  if (!context) return;
  QPointer<SimpleRunnerApp> self(this);
  auto goReady = [self] {
    if (!self) return;
    self->timers().singleShot(self->options_.readyDelay, self, [self] {
      guarded([&] {
        self->setReady(true);
        navigateTo(pkg_core_ui::navigatorKey().currentContext());
      });
    });
  };
  if (!requiresSql(context)) return goReady();
  auto& sql = pkg_sql_socket_connection::SqlQueryService::shared();
  if (!sql.isPresent()) return goReady();
  const auto ports = RVProvider<pkg_sql_socket_connection::SqlApplicationPorts>::of(context);
  sql.start(ports, this, [self](qint64 pid) {
    if (!self) return;
    guarded([&] {
      self->setReady(pid > 0);
      if (pid < 0) {
        self->timers().singleShot(self->options_.hintDelay, self, [self] {
          guarded([&] {
            const auto& texts = SimpleRunnerText::of(pkg_core_ui::navigatorKey().currentContext());
            self->showRedSnackBar(QString::fromStdString(texts.sqlConnectorAddressInUse()),
                                  self->options_.sqlErrorDuration);
          });
        });
      } else if (pid > 0) {
        navigateTo(pkg_core_ui::navigatorKey().currentContext());
      }
    });
  });
}

void SimpleRunnerApp::setReady(bool ready) {
  if (ready_ == ready) return;
  ready_ = ready;
  rebuild();
}

void SimpleRunnerApp::navigateTo(QWidget* context) {
  if (!context) return;
  SimpleRunnerApp* app = nullptr;
  for (QObject* o = context; o && !app; o = o->parent()) app = qobject_cast<SimpleRunnerApp*>(o);
  if (!app) return;
  QWidget* old = app->navigator_->currentWidget();
  auto& routes = RVProvider<RouteTable>::of(app->frame_).routes;
  QWidget* page = routes.at(kRunnerRoute)(app->frame_);
  app->navigator_->addWidget(page);
  app->navigator_->setCurrentWidget(page);
  // The waiting page is replaced: there is no way back to it.
  if (old && old != page) {
    app->navigator_->removeWidget(old);
    old->deleteLater();
  }
}

void SimpleRunnerApp::onWindowClose() {
  QWidget* context = pkg_core_ui::navigatorKey().currentContext();
  if (!context || !requiresSql(context)) return;
  auto& sql = pkg_sql_socket_connection::SqlQueryService::shared();
  if (sql.isPresent() && sql.holdsProcess()) sql.stop(this, [] {});
}

}  // namespace pkg_simple_runner
