// ardentis-window-shot OUT_DIR
//
// Starts the program as the host does (main window, plug-ins, libApp.so),
// answers the two file dialogs through the platform channels instead of the
// desktop, and then works the window as a user would: choose the output
// folder, click the drop zone to open three generated PDF files, press
// Start, wait for the run's log file. Saves OUT_DIR/before-run.png and
// OUT_DIR/after-run.png, then closes the window. Exit status 0 when the run
// wrote its output.
#include <QAbstractButton>
#include <QApplication>
#include <QCborArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "host/app_delegate.h"
#include "host/main_window.h"
#include "impose_fixtures.h"
#include "platform_engine/channels.h"
#include "platform_engine/messenger.h"
#include "platform_engine/view_controller.h"

namespace {

namespace ch = platform_engine::channels;

QWidget* findByName(QWidget* root, const char* name) {
  return root ? root->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

// The nearest QAbstractButton at or below `widget`.
QAbstractButton* buttonIn(QWidget* widget) {
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button;
  return widget ? widget->findChild<QAbstractButton*>() : nullptr;
}

void pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void click(QWidget* widget) {
  const QPointF at = QRectF(widget->rect()).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

// Waits without blocking the event loop.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    pause(50);
  }
  return true;
}

bool save(QWidget& window, const QString& file) {
  pause(400);  // the last repaint and the log's scroll
  if (window.grab().save(file, "PNG")) {
    std::printf("saved %s\n", qPrintable(file));
    return true;
  }
  std::fprintf(stderr, "could not save %s\n", qPrintable(file));
  return false;
}

// The Start button: the one button whose label reads START PROCESSING (or
// its Dutch text), wherever the runner page puts it.
QAbstractButton* startButton(QWidget* root) {
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (!button->isVisible()) continue;
    QStringList texts{button->text()};
    for (QObject* child : button->findChildren<QObject*>()) {
      const QVariant text = child->property("text");
      if (text.isValid()) texts << text.toString();
    }
    for (const QString& text : texts) {
      if (text.contains(QLatin1String("START"), Qt::CaseInsensitive)) return button;
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: ardentis-window-shot OUT_DIR\n");
    return 2;
  }
  const QString outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const QString inputs = outDir + QStringLiteral("/inputs");
  const QString output = outDir + QStringLiteral("/output");
  QDir().mkpath(inputs);
  QDir().mkpath(output);
  const std::string in = inputs.toStdString();
  impose_fixtures::writeFile(in + "/Flyer A5.pdf",
                             impose_fixtures::makePdf(impose_fixtures::pagesMm(2, 148, 210, 3)));
  impose_fixtures::writeFile(in + "/Poster A4.pdf",
                             impose_fixtures::makePdf(impose_fixtures::pagesMm(1, 210, 297)));
  impose_fixtures::writeFile(in + "/Cards 50x70.pdf",
                             impose_fixtures::makePdf(impose_fixtures::pagesMm(3, 50, 70)));

  host::AppDelegate delegate;
  delegate.install(app);
  host::MainWindow window;
  window.setWindowTitle(QStringLiteral("ardentis"));
  window.setGeometry(QRect(0, 0, 1280, 720));
  window.awakeFromNib();

  // The dialogs answer from here; everything else is the real plug-ins'.
  platform_engine::ScopedChannelHandler dialogs(
      QString::fromLatin1(ch::kFileSelector),
      [&](const platform_engine::MethodCall& call, platform_engine::Reply reply) {
        if (call.method == QLatin1String(ch::file_selector::kGetDirectoryPath)) {
          reply.success(output);
        } else if (call.method == QLatin1String(ch::file_selector::kOpenFiles)) {
          reply.success(QCborArray{inputs + QStringLiteral("/Flyer A5.pdf"),
                                   inputs + QStringLiteral("/Poster A4.pdf"),
                                   inputs + QStringLiteral("/Cards 50x70.pdf")});
        } else {
          reply.notImplemented();
        }
      });

  int status = window.viewController()->runApplication();
  if (status != 0) return status;

  QTimer::singleShot(0, [&] {
    status = 1;
    QWidget* root = window.viewController()->rootView();
    if (!waitFor([&] { return findByName(window.viewController()->rootView(), "dropZone"); },
                 20000)) {
      std::fprintf(stderr, "the form did not appear\n");
      return app.exit(1);
    }
    root = window.viewController()->rootView();
    QAbstractButton* folderButton = buttonIn(findByName(root, "chooseOutputFolder"));
    if (!folderButton) return app.exit(1);
    folderButton->click();
    pause(300);
    click(findByName(root, "dropZone"));
    QAbstractButton* start = nullptr;
    if (!waitFor([&] { return (start = startButton(root)) && start->isEnabled(); }, 120000)) {
      std::fprintf(stderr, "Start did not become available\n");
      return app.exit(1);
    }
    if (!save(window, outDir + QStringLiteral("/before-run.png"))) return app.exit(1);
    start->click();
    const QString log = output + QStringLiteral("/KORVO vantor.log");
    if (!waitFor([&] { return QFileInfo::exists(log); }, 300000)) {
      std::fprintf(stderr, "the run wrote no log file\n");
      return app.exit(1);
    }
    pause(1500);  // the closing lines and the snack bar
    if (!save(window, outDir + QStringLiteral("/after-run.png"))) return app.exit(1);
    status = 0;
    window.close();  // the form cleans up and destroys the window; the loop ends
  });
  const int loop = app.exec();
  return status != 0 ? status : loop;
}
