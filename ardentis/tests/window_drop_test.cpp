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
#include <QCborArray>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/main_window.h"
#include "impose_fixtures.h"
#include "platform_engine/channels.h"
#include "platform_engine/messenger.h"
#include "platform_engine/testing.h"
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
    ASSERT_TRUE(ardentis::testing::settled(&window_));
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
  // What the drag source was told: what the drag ended with ("copy" or
  // "ignore"), the answer to each move ("accept:copy", "refuse:none") and
  // the answer to the drop ("none" when no drop was sent).
  struct Told {
    std::string result;
    std::vector<std::string> statuses;
    std::string finished;
  };
  // Drags `file` along `points` and drops it at the last; the window goes on
  // answering meanwhile.
  Told drag(const std::vector<QPoint>& points, const std::string& file, int stepMs = 400) {
    return drag(points, std::vector<std::string>{file}, stepMs);
  }
  Told drag(const std::vector<QPoint>& points, const std::vector<std::string>& files,
            int stepMs = 400) {
    QStringList arguments{QStringLiteral("--step-ms"), QString::number(stepMs)};
    for (const QPoint& p : points) arguments << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
    arguments << QStringLiteral("--");
    for (const std::string& file : files) arguments << QString::fromStdString(file);
    QProcess source;
    source.start(QStringLiteral(XDND_DRAG_SOURCE), arguments);
    EXPECT_TRUE(source.waitForStarted());
    EXPECT_TRUE(waitFor([&] { return source.state() == QProcess::NotRunning; }, 90000));
    const QByteArray errors = source.readAllStandardError();
    if (!errors.isEmpty()) std::fprintf(stderr, "drag source: %s\n", errors.constData());
    Told told;
    for (const QString& line : QString::fromUtf8(source.readAllStandardOutput()).split('\n')) {
      QStringList words = line.split(' ', Qt::SkipEmptyParts);
      if (words.isEmpty()) continue;
      const QString key = words.takeFirst();
      if (key == QLatin1String("result")) told.result = words.join(' ').toStdString();
      if (key == QLatin1String("finished")) told.finished = words.join(' ').toStdString();
      if (key == QLatin1String("status")) {
        for (const QString& word : words) told.statuses.push_back(word.toStdString());
      }
    }
    return told;
  }
  friend std::ostream& operator<<(std::ostream& out, const Told& told) {
    out << "result " << told.result << ", status";
    for (const std::string& status : told.statuses) out << " " << status;
    return out << ", finished " << told.finished;
  }
  // The drop zone as drawn: its panel a little inside the top edge, and the
  // ink of its text (the pixel farthest from the panel).
  struct ZoneLook {
    QColor panel;
    QColor ink;
  };
  ZoneLook zoneLook() const {
    QWidget* zone = find("dropZone");
    QWidget* text = zone->findChild<QLabel*>();
    const QImage shot = root()->grab().toImage();
    ZoneLook look;
    look.panel = shot.pixelColor(zone->mapTo(root(), QPoint(zone->width() / 2, 6)));
    int farthest = -1;
    const QRect area(text->mapTo(root(), QPoint(0, 0)), text->size());
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        const int d = std::abs(c.red() - look.panel.red()) +
                      std::abs(c.green() - look.panel.green()) +
                      std::abs(c.blue() - look.panel.blue());
        if (d > farthest) {
          farthest = d;
          look.ink = c;
        }
      }
    }
    return look;
  }
  static bool neutral(const QColor& c) {
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) < 24;
  }
  // The progress bars of the panel shown while busy, as drawn, and how many
  // of them are full: the bar's own colour (green, or blue for the second
  // bar) from end to end, not the pale track.
  struct Bars {
    int shown = 0;
    int full = 0;
  };
  Bars progressBars() const {
    Bars bars;
    for (QWidget* bar : root()->findChildren<QWidget*>()) {
      if (QLatin1String(bar->metaObject()->className()) !=
              QLatin1String("pkg_simple_runner::RunProgressBar") ||
          !bar->isVisible()) {
        continue;
      }
      ++bars.shown;
      const QImage shot = bar->grab().toImage();
      const QColor left = shot.pixelColor(3, shot.height() / 2);
      const QColor right = shot.pixelColor(shot.width() - 4, shot.height() / 2);
      for (const QColor& colour : {QColor(76, 175, 80), QColor(3, 169, 244)}) {
        auto near = [&](const QColor& c) {
          return std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) <
                 12;
        };
        if (near(left) && near(right)) ++bars.full;
      }
    }
    return bars;
  }

  static std::string lastStatus(const Told& told) {
    return told.statuses.empty() ? std::string() : told.statuses.back();
  }
  static int accepted(const Told& told) {
    return static_cast<int>(
        std::count_if(told.statuses.begin(), told.statuses.end(),
                      [](const std::string& s) { return s.starts_with("accept"); }));
  }

  QTemporaryDir work_;
  host::MainWindow window_;
};

// The pointer crosses the options, and only its last move reaches the drop
// zone before the button is let go: the drop is taken where it lands, by a
// slow hand and by a quick flick alike, and the source is told so.
TEST_F(WindowDropTest, ADropWhoseLastMoveEntersTheZoneIsTaken) {
  const QPoint options = middleOf("options");
  const QPoint zone = middleOf("dropZone");
  for (const int stepMs : {400, 15}) {
    SCOPED_TRACE(stepMs);
    const std::string flyer = writePdf("flyer-" + std::to_string(stepMs) + ".pdf");
    const Told told = drag({options, options + QPoint(40, 0), zone}, flyer, stepMs);
    EXPECT_EQ(told.result, "copy") << told;
    EXPECT_EQ(lastStatus(told), "accept:copy");
    EXPECT_EQ(told.finished, "accept:copy");
    EXPECT_TRUE(logShows(QString::fromStdString(flyer), 60000))
        << shownLog().join('\n').toStdString();
  }
}

// Beside the zone the source is told "ignore" at every move, the first one
// at a point too, and a drop released there is refused to it.
TEST_F(WindowDropTest, ADropBesideTheZoneIsRefusedToTheSource) {
  const std::string flyer = writePdf("flyer.pdf");
  const QPoint options = middleOf("options");
  const QPoint zone = middleOf("dropZone");
  Told told = drag({options, options + QPoint(40, 0), options + QPoint(80, 0)}, flyer, 15);
  ASSERT_FALSE(told.statuses.empty());
  EXPECT_EQ(accepted(told), 0) << told;
  EXPECT_EQ(told.result, "ignore");
  EXPECT_EQ(told.finished, "none");

  // Through the zone and out again: copy over it, ignore after it.
  told = drag({options, zone, zone + QPoint(30, 0), options}, flyer);
  EXPECT_GT(accepted(told), 0) << told;
  EXPECT_EQ(lastStatus(told), "refuse:none");
  EXPECT_EQ(told.result, "ignore");
  EXPECT_EQ(told.finished, "none");
  EXPECT_FALSE(logShows(QString::fromStdString(flyer), 2000))
      << shownLog().join('\n').toStdString();
}

// While the program is busy (here: its open dialog is up, which keeps the
// busy flag set as a run does) the zone takes no drop, and the source is
// told so over the zone as well.
TEST_F(WindowDropTest, ADropWhileBusyIsRefusedToTheSource) {
  std::optional<platform_engine::Reply> dialog;
  platform_engine::ScopedChannelHandler dialogs(
      QString::fromLatin1(platform_engine::channels::kFileSelector),
      [&](const platform_engine::MethodCall&, platform_engine::Reply reply) { dialog = reply; });
  platform_engine::testing::click(find("dropZone"));
  ASSERT_TRUE(waitFor([&] { return dialog.has_value(); }));
  // Start goes while the program is busy.
  ASSERT_TRUE(waitFor([this] {
    for (QWidget* start : root()->findChildren<QWidget*>(QStringLiteral("startProcessing"))) {
      if (start->isVisible()) return false;
    }
    return true;
  }));
  // The zone shows it takes nothing: no blue, its text greyed; and the
  // progress panel shows no full bar left from before, as nothing is done yet.
  ASSERT_TRUE(waitFor([this] { return neutral(zoneLook().panel); }, 5000));
  const ZoneLook busy = zoneLook();
  EXPECT_TRUE(neutral(busy.ink)) << busy.ink.name().toStdString();
  EXPECT_LT(busy.ink.lightness(), 200) << busy.ink.name().toStdString();
  const Bars bars = progressBars();
  EXPECT_GT(bars.shown, 0);
  EXPECT_EQ(bars.full, 0);
  const std::string flyer = writePdf("flyer.pdf");
  const QPoint zone = middleOf("dropZone");
  const Told told = drag({zone, zone + QPoint(30, 0)}, flyer, 15);
  ASSERT_FALSE(told.statuses.empty());
  EXPECT_EQ(accepted(told), 0) << told;
  EXPECT_EQ(told.result, "ignore");
  EXPECT_EQ(told.finished, "none");
  dialog->success(QCborArray{});  // the dialog cancelled
  EXPECT_FALSE(logShows(QString::fromStdString(flyer), 2000))
      << shownLog().join('\n').toStdString();
  // Ready again: the blue panel with its white text.
  EXPECT_TRUE(waitFor([this] { return !neutral(zoneLook().panel); }, 5000));
  EXPECT_GT(zoneLook().ink.lightness(), 200);
}

// A drag of thousands of files, as from a file manager, with long names (the
// list of addresses is larger than one transfer of the X server's): the
// source is told "copy", and every file reaches the form, the last one too.
TEST_F(WindowDropTest, ADropOfThousandsOfFilesIsTakenWhole) {
  constexpr int kFiles = 3000;
  std::vector<std::string> files;
  for (int i = 1; i < kFiles; ++i) {
    char name[80];
    std::snprintf(name, sizeof name, "Proof for customer order %04d - final notes.txt", i);
    files.push_back(work_.filePath(QString::fromLatin1(name)).toStdString());
    std::FILE* f = std::fopen(files.back().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  files.push_back(writePdf("Proof for customer order - the flyer.pdf"));
  const QPoint zone = middleOf("dropZone");
  const Told told = drag({zone, zone + QPoint(30, 0)}, files);
  EXPECT_EQ(told.result, "copy") << told;
  EXPECT_EQ(told.finished, "accept:copy") << told;
  ASSERT_TRUE(logShows(QStringLiteral("Page previews created. Press 'START PROCESSING' to "
                                      "generate the printable PDF files"),
                       120000))
      << shownLog().join('\n').toStdString();
  const QStringList shown = shownLog();
  EXPECT_TRUE(shown.contains(QString::fromStdString(files.back())));
  const auto leftOut = std::count_if(shown.begin(), shown.end(), [](const QString& line) {
    return line.startsWith(QLatin1String("Left out: ")) &&
           line.endsWith(QLatin1String(" - final notes.txt (not a PDF file)"));
  });
  EXPECT_EQ(leftOut, kFiles - 1);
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
