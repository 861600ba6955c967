// ardentis-signal-drive OUTPUT_DIR FILE...
//
// Starts the program as the host does (main window, plug-ins, libApp.so and
// its signal handling), answers the two file dialogs through the platform
// channels, chooses OUTPUT_DIR, opens the FILEs, ticks "Duplicate per page"
// when ARDENTIS_DRIVE_DUPLICATE is set, touches the FILEs when
// ARDENTIS_DRIVE_TOUCH is set (so Start makes their page images again),
// presses Start and prints "running"
// once the run works. Then it serves the event loop until a signal or the
// window ends the program. Exit status 0 when the program ended normally.
// With ARDENTIS_DRIVE_UNTIL=drop it prints "dropped" once the files are
// handed to the form and serves the event loop from there (no Start).
// SIGUSR1 closes the window as its close button does, and answers "Stop"
// when the window asks whether to stop a run.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCborArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "host/app_delegate.h"
#include "host/end_on_signal.h"
#include "host/main_window.h"
#include "platform_engine/channels.h"
#include "platform_engine/messenger.h"
#include "platform_engine/testing.h"
#include "platform_engine/uncaught_error.h"
#include "platform_engine/view_controller.h"

namespace {

namespace ch = platform_engine::channels;

QAbstractButton* buttonIn(QWidget* widget) {
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button;
  return widget ? widget->findChild<QAbstractButton*>() : nullptr;
}

QAbstractButton* shownStart(QWidget* root) {
  if (root == nullptr) return nullptr;
  for (QWidget* start : root->findChildren<QWidget*>(QStringLiteral("startProcessing"))) {
    if (start->isVisible()) return buttonIn(start);
  }
  return nullptr;
}

// Waits without blocking the event loop.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

int gClosePipe[2] = {-1, -1};

extern "C" void askToClose(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(gClosePipe[1], &byte, 1);
}

// SIGUSR1: the close button, then "Stop" if the window asks.
void closeOnSignal(QWidget& window) {
  if (::pipe2(gClosePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gClosePipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    char byte = 0;
    while (::read(gClosePipe[0], &byte, 1) == 1) {
    }
    window.close();
    auto* answer = new QTimer(&window);
    QObject::connect(answer, &QTimer::timeout, answer, [answer] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* stop = top->findChild<QAbstractButton*>(QStringLiteral("stopRun"));
        if (stop != nullptr && stop->isVisible()) {
          stop->click();
          answer->stop();
          return;
        }
      }
    });
    answer->start(5);
  });
  struct sigaction action {};
  action.sa_handler = askToClose;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGUSR1, &action, nullptr);
}

int fail(const char* where) {
  std::fprintf(stderr, "signal-drive: %s\n", where);
  return 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ardentis-signal-drive OUTPUT_DIR FILE...\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  QCborArray files;
  for (int i = 2; i < argc; ++i) files.append(QString::fromLocal8Bit(argv[i]));
  int appArgc = 1;
  platform_engine::GuardedApplication app(appArgc, argv);
  host::AppDelegate().install(app);
  host::MainWindow window;
  window.setWindowTitle(QStringLiteral("ardentis"));
  window.setGeometry(QRect(0, 0, 1280, 720));
  window.awakeFromNib();
  platform_engine::ScopedChannelHandler dialogs(
      QString::fromLatin1(ch::kFileSelector),
      [&](const platform_engine::MethodCall& call, platform_engine::Reply reply) {
        if (call.method == QLatin1String(ch::file_selector::kGetDirectoryPath)) {
          reply.success(output);
        } else if (call.method == QLatin1String(ch::file_selector::kOpenFiles)) {
          reply.success(files);
        } else {
          reply.notImplemented();
        }
      });
  host::EndOnSignal endOnSignal(window);
  closeOnSignal(window);
  if (window.viewController()->runApplication() != 0) return 3;
  window.show();

  auto find = [&](const char* name) {
    QWidget* root = window.viewController()->rootView();
    return root ? root->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
  };
  auto root = [&] { return window.viewController()->rootView(); };
  if (!waitFor([&] { return find("dropZone") != nullptr; }, 60000)) return fail("no form");
  QAbstractButton* chooser = buttonIn(find("chooseOutputFolder"));
  if (chooser == nullptr) return fail("no folder button");
  chooser->click();
  if (!waitFor([&] { return shownStart(root()) != nullptr; }, 60000)) return fail("no Start");
  const QPointer<QAbstractButton> before = shownStart(root());
  platform_engine::testing::click(find("dropZone"));
  if (qEnvironmentVariable("ARDENTIS_DRIVE_UNTIL") == QLatin1String("drop")) {
    std::printf("dropped\n");
    std::fflush(stdout);
    return app.exec();
  }
  // Start goes while the files are taken and comes back, a new one, after.
  if (!waitFor([&] { return !before && shownStart(root()) != nullptr; }, 600000)) {
    return fail("files not taken");
  }
  if (qEnvironmentVariableIsSet("ARDENTIS_DRIVE_DUPLICATE")) {
    QAbstractButton* duplicate = buttonIn(find("duplicatePerPage"));
    if (duplicate == nullptr) return fail("no option button");
    duplicate->click();
  }
  if (qEnvironmentVariableIsSet("ARDENTIS_DRIVE_TOUCH")) {
    for (int i = 2; i < argc; ++i) ::utimensat(AT_FDCWD, argv[i], nullptr, 0);
  }
  if (!waitFor([&] { return shownStart(root()) != nullptr && shownStart(root())->isEnabled(); },
               60000)) {
    return fail("Start stays disabled");
  }
  shownStart(root())->click();
  if (!waitFor([&] { return shownStart(root()) == nullptr; }, 60000)) {
    return fail("the run did not start");
  }
  std::printf("running\n");
  std::fflush(stdout);
  return app.exec();
}
