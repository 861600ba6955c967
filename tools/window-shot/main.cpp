// ardentis-window-shot OUT_DIR
// ardentis-window-shot OUT_DIR --start-up NAME light|dark en_US|nl_NL
// ardentis-window-shot OUT_DIR --focus-walk
// ardentis-window-shot OUT_DIR --with-warnings
//
// The second form stores the theme mode and the language as a user's earlier
// choice, starts the program, waits until the runner page shows and saves
// OUT_DIR/NAME.png: the window as it first looks.
//
// The first form starts the program as the host does (main window, plug-ins, libApp.so),
// answers the two file dialogs through the platform channels instead of the
// desktop, and then works the window as a user would: choose the output
// folder (~/Documents/Imposed), click the drop zone to open three generated
// PDF files (written to ~/Documents/Jobs), press
// Start, wait for the run's log file. Saves OUT_DIR/before-run.png and
// OUT_DIR/after-run.png, then closes the window. Exit status 0 when the run
// wrote its output. ARDENTIS_SHOT_INPUTS names more files for the open
// (separated by ":"), such as files it should refuse.
//
// The fourth form is the first with a text file among the files opened: it
// is left out, so the run ends with warnings (after-run-warnings.png).
//
// The third form chooses the folder and opens the files as the first does,
// then presses Tab until the focus comes round again, saving
// OUT_DIR/focus-NN.png at each stop and printing the focused control.
//
// ARDENTIS_SHOT_DURING set: the first and fourth forms also save
// OUT_DIR/during-run.png while the run works (give it a long input through
// ARDENTIS_SHOT_INPUTS).
#include <QAbstractButton>
#include <QApplication>
#include <QCborArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "host/app_delegate.h"
#include "host/main_window.h"
#include "impose_fixtures.h"
#include "platform_engine/channels.h"
#include "platform_engine/messenger.h"
#include "platform_engine/testing.h"
#include "platform_engine/view_controller.h"

namespace {

using platform_engine::testing::click;

namespace ch = platform_engine::channels;

QWidget* findByName(QWidget* root, const char* name) {
  return root ? root->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

// The nearest QAbstractButton at or below `widget`.
QAbstractButton* buttonIn(QWidget* widget) {
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button;
  return widget ? widget->findChild<QAbstractButton*>() : nullptr;
}

// Progress on standard error, so a wait that runs out says where it stood.
void step(const char* what) {
  std::fprintf(stderr, "window-shot: %s\n", what);
  std::fflush(stderr);
}

void pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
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

// The Start button of the runner page, while it is shown.
QAbstractButton* startButton(QWidget* root) {
  for (QWidget* start : root->findChildren<QWidget*>(QStringLiteral("startProcessing"))) {
    if (start->isVisible()) return buttonIn(start);
  }
  return nullptr;
}

// A control's name as a reader of the walk knows it: its class, then the
// names of it and its named holders.
QString describeFocus(QWidget* widget) {
  if (!widget) return QStringLiteral("(nothing)");
  QString text = QString::fromLatin1(widget->metaObject()->className());
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (!w->objectName().isEmpty()) text += QStringLiteral(" ") + w->objectName();
  }
  return text;
}

// Presses Tab as the keyboard does and saves the window at each stop, until
// the first control focused comes again.
bool focusWalk(QWidget& window, const QString& outDir) {
  QWidget* first = nullptr;
  for (int stop = 1; stop <= 40; ++stop) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent key(type, Qt::Key_Tab, Qt::NoModifier);
      QApplication::sendEvent(target, &key);
    }
    pause(250);
    QWidget* now = QApplication::focusWidget();
    if (now && now == first) return true;
    if (!first) first = now;
    std::printf("focus %02d: %s\n", stop, qPrintable(describeFocus(now)));
    const QString name = outDir + QStringLiteral("/focus-%1").arg(stop, 2, 10, QLatin1Char('0'));
    if (!save(window, name + QStringLiteral(".png"))) return false;
    if (now) {
      // The control and a margin around it, three times as large: rings are thin.
      const QRect around =
          QRect(now->mapTo(&window, QPoint(0, 0)), now->size()).adjusted(-12, -12, 12, 12);
      const QPixmap part = window.grab(around);
      part.scaled(part.size() * 3).save(name + QStringLiteral("-zoom.png"), "PNG");
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool startUp = argc == 6 && QLatin1String(argv[2]) == QLatin1String("--start-up");
  const bool walk = argc == 3 && QLatin1String(argv[2]) == QLatin1String("--focus-walk");
  const bool warnings = argc == 3 && QLatin1String(argv[2]) == QLatin1String("--with-warnings");
  if (argc != 2 && !startUp && !walk && !warnings) {
    std::fprintf(stderr,
                 "usage: ardentis-window-shot OUT_DIR [--start-up NAME light|dark en_US|nl_NL | "
                 "--focus-walk | --with-warnings]\n");
    return 2;
  }
  const QString outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  if (startUp) {
    // Where the preferences plug-in keeps them (the user's config folder).
    QSettings stored(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ardentis"),
                     QStringLiteral("ardentis"));
    stored.setValue(QStringLiteral("theme.mode"), QString::fromLocal8Bit(argv[4]));
    stored.setValue(QStringLiteral("userlocale"), QString::fromLocal8Bit(argv[5]));
    stored.sync();
  }
  // In the user's own folders, as a user would have them: the pictures show
  // the output folder's path.
  const QString inputs = QDir::homePath() + QStringLiteral("/Documents/Jobs");
  const QString output = QDir::homePath() + QStringLiteral("/Documents/Imposed");
  QDir().mkpath(inputs);
  QDir().mkpath(output);
  const std::string in = inputs.toStdString();
  impose_fixtures::writeFile(in + "/Flyer A5.pdf",
                             impose_fixtures::makePdf(impose_fixtures::pagesMm(2, 148, 210, 3)));
  impose_fixtures::writeFile(in + "/Poster A4.pdf",
                             impose_fixtures::makePdf(impose_fixtures::pagesMm(1, 210, 297)));
  impose_fixtures::writeFile(in + "/Cards 50x70.pdf",
                             impose_fixtures::makePdf(impose_fixtures::pagesMm(3, 50, 70)));
  impose_fixtures::writeFile(in + "/notes.txt", "not a PDF");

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
          QCborArray files{inputs + QStringLiteral("/Flyer A5.pdf"),
                           inputs + QStringLiteral("/Poster A4.pdf"),
                           inputs + QStringLiteral("/Cards 50x70.pdf")};
          if (warnings) files.append(inputs + QStringLiteral("/notes.txt"));
          // ARDENTIS_SHOT_INPUTS: more files to open, separated by ":".
          for (const QString& extra : qEnvironmentVariable("ARDENTIS_SHOT_INPUTS")
                                          .split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            files.append(extra);
          }
          reply.success(files);
        } else {
          reply.notImplemented();
        }
      });

  int status = window.viewController()->runApplication();
  if (status != 0) return status;

  // A picture of the window as it stood when a wait ran out.
  auto fail = [&](const char* why) {
    std::fprintf(stderr, "%s\n", why);
    save(window, outDir + QStringLiteral("/failed.png"));
    app.exit(1);
  };
  QTimer::singleShot(0, [&] {
    status = 1;
    QWidget* root = window.viewController()->rootView();
    if (!waitFor([&] { return findByName(window.viewController()->rootView(), "dropZone"); },
                 20000)) {
      std::fprintf(stderr, "the form did not appear\n");
      return app.exit(1);
    }
    step("the form is shown");
    root = window.viewController()->rootView();
    if (startUp) {
      pause(1500);  // a change of theme fades in over 200 ms
      status = save(window, outDir + "/" + QString::fromLocal8Bit(argv[3]) + ".png") ? 0 : 1;
      window.close();
      return;
    }
    QAbstractButton* folderButton = buttonIn(findByName(root, "chooseOutputFolder"));
    if (!folderButton) return fail("no output-folder button");
    folderButton->click();
    step("output folder chosen");
    pause(300);
    // While the files are taken the runner is busy and Start goes; the one
    // that comes back afterwards is a new button.
    const QPointer<QAbstractButton> before = startButton(root);
    click(findByName(root, "dropZone"));
    step("drop zone clicked");
    QAbstractButton* start = nullptr;
    if (!waitFor([&] { return !before && (start = startButton(root)) && start->isEnabled(); },
                 120000)) {
      return fail("Start did not become available");
    }
    if (walk) {
      window.activateWindow();
      status = focusWalk(window, outDir) ? 0 : 1;
      window.close();
      return;
    }
    if (!save(window, outDir + QStringLiteral("/before-run.png"))) return app.exit(1);
    // The picture's pause may have rebuilt the button: look it up again.
    start = startButton(root);
    if (!start || !start->isEnabled()) return fail("Start went away");
    step("Start pressed");
    start->click();
    if (qEnvironmentVariableIsSet("ARDENTIS_SHOT_DURING")) {
      pause(300);
      if (!save(window, outDir + QStringLiteral("/during-run.png"))) return app.exit(1);
    }
    const QString log = output + QStringLiteral("/KORVO vantor.log");
    if (!waitFor([&] { return QFileInfo::exists(log); }, 300000)) {
      return fail("the run wrote no log file");
    }
    pause(1500);  // the closing lines and the snack bar
    const QString after =
        warnings ? QStringLiteral("/after-run-warnings.png") : QStringLiteral("/after-run.png");
    if (!save(window, outDir + after)) return app.exit(1);
    status = 0;
    window.close();  // the form cleans up and destroys the window; the loop ends
  });
  const int loop = app.exec();
  return status != 0 ? status : loop;
}
