// A real drag from another program onto the whole program's window, through
// the X server's drag-and-drop protocol (XDND), as a file manager would send
// it: the test starts Xvfb, shows the window there and has
// ardentis-xdnd-drag drag PDF files over it. Skipped where Xvfb is absent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/main_window.h"
#include "impose_fixtures.h"
#include "platform_engine/view_controller.h"
#include "window_test_support.h"

namespace {

// Set by main when the program shows on an Xvfb of its own.
bool gOnXvfb = false;

using ardentis::testing::waitFor;

class WindowDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gOnXvfb) GTEST_SKIP() << "no Xvfb: a real drag needs an X server";
    ASSERT_TRUE(work_.isValid());
    window_.setWindowTitle(QStringLiteral("ardentis"));
    window_.setGeometry(QRect(0, 0, 1280, 720));
    window_.awakeFromNib();
    ASSERT_EQ(window_.viewController()->runApplication(), 0);
    ASSERT_TRUE(waitFor([this] { return find("dropZone") != nullptr; }));
    ASSERT_TRUE(waitFor([this] {
      return window_.windowHandle() != nullptr && window_.windowHandle()->isExposed();
    }));
    waitFor([] { return false; }, 500);  // the layout settles
  }

  QWidget* root() const { return window_.viewController()->rootView(); }
  QWidget* find(const char* name) const {
    return root() ? root()->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
  }
  // Where a control's middle lies on the screen.
  QPoint middleOf(const char* name) const {
    QWidget* widget = find(name);
    return widget->mapToGlobal(widget->rect().center());
  }
  QStringList shownLog() const { return ardentis::testing::shownLog(root()); }
  bool logShows(const QString& text, int timeoutMs) const {
    return waitFor([&] { return shownLog().contains(text); }, timeoutMs);
  }
  std::string writePdf(const std::string& name) const {
    const std::string path = work_.filePath(QString::fromStdString(name)).toStdString();
    impose_fixtures::writeFile(path,
                               impose_fixtures::makePdf(impose_fixtures::pagesMm(1, 148, 210)));
    return path;
  }
  // Drags `file` along `points` and drops it at the last; the window goes on
  // answering meanwhile. What the drag source was told: "copy" or "ignore".
  std::string drag(const std::vector<QPoint>& points, const std::string& file, int stepMs = 400) {
    QStringList arguments{QStringLiteral("--step-ms"), QString::number(stepMs)};
    for (const QPoint& p : points) arguments << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    arguments << QStringLiteral("--") << QString::fromStdString(file);
    QProcess source;
    source.start(QStringLiteral(XDND_DRAG_SOURCE), arguments);
    EXPECT_TRUE(source.waitForStarted());
    EXPECT_TRUE(waitFor([&] { return source.state() == QProcess::NotRunning; }, 40000));
    const QByteArray errors = source.readAllStandardError();
    if (!errors.isEmpty()) std::fprintf(stderr, "drag source: %s\n", errors.constData());
    return source.readAllStandardOutput().trimmed().toStdString();
  }

  QTemporaryDir work_;
  host::MainWindow window_;
};

// The pointer crosses the options, and only its last move reaches the drop
// zone before the button is let go: the drop is judged where it lands, by a
// slow hand and by a quick flick alike.
TEST_F(WindowDropTest, ADropWhoseLastMoveEntersTheZoneIsTaken) {
  const QPoint options = middleOf("options");
  const QPoint zone = middleOf("dropZone");
  for (const int stepMs : {400, 15}) {
    SCOPED_TRACE(stepMs);
    const std::string flyer = writePdf("flyer-" + std::to_string(stepMs) + ".pdf");
    EXPECT_EQ(drag({options, options + QPoint(40, 0), zone}, flyer, stepMs), "copy");
    EXPECT_TRUE(logShows(QString::fromStdString(flyer), 60000))
        << shownLog().join('\n').toStdString();
  }
}

TEST_F(WindowDropTest, ADropBesideTheZoneTakesNothing) {
  const std::string flyer = writePdf("flyer.pdf");
  const QPoint options = middleOf("options");
  const QPoint zone = middleOf("dropZone");
  // What the source is told follows the answer to the last move; the drop
  // itself is judged where it lands.
  drag({options, zone, zone + QPoint(30, 0), options}, flyer);
  EXPECT_FALSE(logShows(QString::fromStdString(flyer), 2000))
      << shownLog().join('\n').toStdString();
}

// An Xvfb of the test's own; its display number comes back through a pipe.
pid_t startXvfb() {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) return -1;
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const std::string program = xvfb.toStdString();
  const std::string fd = std::to_string(channel[1]);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    // Ends with the test, whatever way it ends, and holds none of the test
    // runner's pipes open.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) ::dup2(null, fd);
    ::execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
            "1600x1000x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(channel[1]);
  std::string display;
  char c = 0;
  while (pid > 0 && ::read(channel[0], &c, 1) == 1 && c != '\n') display += c;
  ::close(channel[0]);
  if (pid <= 0 || display.empty()) {
    if (pid > 0) ::kill(pid, SIGTERM);
    return -1;
  }
  ::setenv("DISPLAY", (":" + display).c_str(), 1);
  return pid;
}

// libxkbcommon-x11, which the X11 platform plug-in uses, reads the names of
// the keymap with strndup past their end: strict string checks stop it (and
// the drag source) before a window shows. The rest of the sanitizer's
// options stay as given.
void withoutStrictStringChecks(char** argv) {
  const char* given = std::getenv("ASAN_OPTIONS");
  if (given == nullptr) return;
  const std::string options = given;
  // Later options win; once added, this one is last.
  if (options.find("strict_string_checks=1") == std::string::npos ||
      options.ends_with(":strict_string_checks=0")) {
    return;
  }
  ::setenv("ASAN_OPTIONS", (options + ":strict_string_checks=0").c_str(), 1);
  ::execv("/proc/self/exe", argv);
}

}  // namespace

int main(int argc, char** argv) {
  withoutStrictStringChecks(argv);
  ::testing::InitGoogleTest(&argc, argv);
  static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ardentis-drop-XXXXXX"));
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
  QDir(home.path()).mkpath(QStringLiteral("tmp"));
  qputenv("TMPDIR", (home.path() + QStringLiteral("/tmp")).toLocal8Bit());
  qputenv("LANG", "en_US.UTF-8");
  pid_t xvfb = -1;
  // Listing the cases needs no display.
  if (!GTEST_FLAG_GET(list_tests)) xvfb = startXvfb();
  if (xvfb > 0) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    gOnXvfb = true;
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (xvfb > 0) {
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);
  }
  return result;
}
