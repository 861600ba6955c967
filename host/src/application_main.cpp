#include "host/application_main.h"

#include "host/app_delegate.h"
#include "host/end_on_signal.h"
#include "host/main_window.h"

#include <platform_engine/uncaught_error.h>
#include <platform_engine/view_controller.h>

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace host {

namespace {

// Loads what the main interface describes: the window's first frame, style
// and title. The application sizes and titles it later.
void loadMainInterface(MainWindow& window) {
  window.setWindowTitle(QStringLiteral("ardentis"));
  window.setWindowIcon(QIcon(QStringLiteral(":/ardentis.svg")));
  window.setGeometry(QRect(80, 60, 1280, 720));
  window.awakeFromNib();
}

class CloseAfterShow : public QObject {
 public:
  CloseAfterShow(MainWindow& w, QString grabFile)
      : QObject(&w), window(w), grab(std::move(grabFile)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window && event->type() == QEvent::Show && !fired) {
      fired = true;
      // Let the first layout and paint pass before looking at the window.
      QTimer::singleShot(300, this, [this] { waitForContent(); });
    }
    return false;
  }

 private:
  // With ARDENTIS_TEST_WAIT_FOR naming a widget, the report waits (up to
  // 20 s) until the content holds a widget of that object name.
  void waitForContent() {
    const QString name = qEnvironmentVariable(kTestWaitFor);
    QWidget* content = window.viewController()->rootView();
    if (name.isEmpty() || waited >= 200 ||
        (content && content->findChild<QWidget*>(name) != nullptr)) {
      QTimer::singleShot(name.isEmpty() ? 0 : 300, this, [this] { reportAndClose(); });
      return;
    }
    ++waited;
    QTimer::singleShot(100, this, [this] { waitForContent(); });
  }

  void reportAndClose() {
    QWidget* content = window.viewController()->rootView();
    QStringList labels;
    if (content) {
      for (QLabel* label : content->findChildren<QLabel*>()) labels << label->text();
      if (auto* self = qobject_cast<QLabel*>(content)) labels.prepend(self->text());
    }
    QStringList names;
    if (content) {
      for (QWidget* widget : content->findChildren<QWidget*>()) {
        if (!widget->objectName().isEmpty() &&
            !widget->objectName().startsWith(QLatin1String("qt_")))
          names << widget->objectName();
      }
    }
    std::printf("shown: names=%s\n", qPrintable(names.join(QLatin1Char('|'))));
    std::printf("shown: title=%s; content=%s; labels=%s; size=%dx%d\n",
                qPrintable(window.windowTitle()),
                content ? content->metaObject()->className() : "none",
                qPrintable(labels.join(QLatin1Char('|'))), window.width(), window.height());
    std::fflush(stdout);
    if (!grab.isEmpty() && !window.grab().save(grab, "PNG"))
      std::fprintf(stderr, "ardentis: could not save %s\n", qPrintable(grab));
    window.close();
  }

  MainWindow& window;
  QString grab;
  bool fired = false;
  int waited = 0;
};

}  // namespace

int ApplicationMain(int argc, char** argv) {
  // Every event goes through the guard: what a handler throws is reported,
  // never carried through the event loop.
  platform_engine::GuardedApplication app(argc, argv);
  AppDelegate delegate;
  delegate.install(app);

  MainWindow window;
  loadMainInterface(window);
  if (qEnvironmentVariableIsSet(kTestCloseAfterShow))
    window.installEventFilter(new CloseAfterShow(window, qEnvironmentVariable(kTestGrab)));

  // Logout, `kill` or Ctrl+C close the window as its close button would.
  EndOnSignal endOnSignal(window);

  int status = window.viewController()->runApplication();
  if (status != 0) return status;
  return app.exec();
}

}  // namespace host
