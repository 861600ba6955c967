// The whole program in one window, as the host starts it (main window,
// plug-ins, libApp.so), with only the file dialogs answered through the
// platform channels; the test clicks, drops and closes as a user would.
// Nothing of the application is called directly: the window is all it sees.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCborArray>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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

using platform_engine::testing::click;

namespace ch = platform_engine::channels;
namespace fs = std::filesystem;

// Where the test stands, on standard error: a wait that runs out says where.
void step(const char* what) {
  std::fprintf(stderr, "window test: %s\n", what);
  std::fflush(stderr);
}

using ardentis::testing::drain;
using ardentis::testing::settled;
using ardentis::testing::waitFor;

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    inputs_ = work_.filePath(QStringLiteral("inputs"));
    output_ = work_.filePath(QStringLiteral("output"));
    QDir().mkpath(inputs_);
    QDir().mkpath(output_);
    window_.setWindowTitle(QStringLiteral("ardentis"));
    window_.setGeometry(QRect(0, 0, 1280, 720));
    window_.awakeFromNib();
    // After the plug-ins: the dialogs answer from here.
    dialogs_ = std::make_unique<platform_engine::ScopedChannelHandler>(
        QString::fromLatin1(ch::kFileSelector),
        [this](const platform_engine::MethodCall& call, platform_engine::Reply reply) {
          if (call.method == QLatin1String(ch::file_selector::kGetDirectoryPath)) {
            reply.success(output_);
          } else if (call.method == QLatin1String(ch::file_selector::kOpenFiles)) {
            QCborArray paths;
            for (const std::string& path : picks_) paths.append(QString::fromStdString(path));
            reply.success(paths);
          } else {
            reply.notImplemented();
          }
        });
    ASSERT_EQ(window_.viewController()->runApplication(), 0);
    ASSERT_TRUE(waitFor([this] { return find("dropZone") != nullptr; }));
  }

  std::string input(const std::string& name) const { return inputs_.toStdString() + "/" + name; }
  std::string writePdf(const std::string& name, int pages, double w, double h) const {
    impose_fixtures::writeFile(input(name),
                               impose_fixtures::makePdf(impose_fixtures::pagesMm(pages, w, h)));
    return input(name);
  }

  QWidget* root() const { return window_.viewController()->rootView(); }
  QWidget* find(const char* name) const {
    return root() ? root()->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
  }
  // The Start button while it is shown (it goes while the runner is busy).
  QAbstractButton* start() const {
    for (QWidget* holder : root()->findChildren<QWidget*>(QStringLiteral("startProcessing"))) {
      if (!holder->isVisible()) continue;
      if (auto* button = qobject_cast<QAbstractButton*>(holder)) return button;
      if (auto* button = holder->findChild<QAbstractButton*>()) return button;
    }
    return nullptr;
  }
  // Does `action` (an open or drop) and waits until the form has taken the
  // files: while it works the runner is busy and Start goes; the button that
  // comes back afterwards is a new one.
  bool taking(const std::function<void()>& action) {
    const QPointer<QAbstractButton> before = start();
    action();
    return waitFor([&] { return !before && start() != nullptr; }, 120000);
  }
  // What the run log shows, line by line.
  QStringList shownLog() const { return ardentis::testing::shownLog(root()); }
  // Waits a moment for the line: the log view takes its lines on later turns.
  bool logShows(const QString& text) const {
    return waitFor([&] {
      for (const QString& line : shownLog()) {
        if (line.contains(text)) return true;
      }
      return false;
    });
  }
  bool startEnabled() const {
    return waitFor([this] { return start() != nullptr && start()->isEnabled(); });
  }
  bool startDisabled() const {
    return waitFor([this] { return start() != nullptr && !start()->isEnabled(); });
  }

  // Chooses the output folder through the dialog and waits until the form
  // has it: the button that opens the folder takes input.
  bool chooseOutputFolder() {
    auto* chooser = qobject_cast<QAbstractButton*>(find("chooseOutputFolder"));
    if (chooser == nullptr) chooser = find("chooseOutputFolder")->findChild<QAbstractButton*>();
    if (chooser == nullptr) return false;
    chooser->click();
    return waitFor([this] {
      const QWidget* open = find("openOutputFolder");
      return open != nullptr && open->isEnabled();
    });
  }

  void openFiles(std::vector<std::string> picks) {
    picks_ = std::move(picks);
    click(find("dropZone"));
  }
  // A drag from the desktop onto the drop zone, through the drag-and-drop plug-in.
  void drop(const std::vector<std::string>& paths) {
    QWidget* view = window_.viewController();
    QWidget* zone = find("dropZone");
    const QPointF at = zone->mapTo(view, QRectF(zone->rect()).center().toPoint());
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    mime.setUrls(urls);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    // Moved over the zone until the application answers that it takes the drop.
    ASSERT_TRUE(waitFor([&] {
      QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view, &move);
      return move.isAccepted() && move.dropAction() == Qt::CopyAction;
    }));
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &dropped);
  }
  QMessageBox* question() const {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    }
    return nullptr;
  }
  // The PNG files under the temporary folder, where the program keeps its page images.
  static std::vector<std::string> pageImages() {
    std::vector<std::string> images;
    std::error_code error;
    for (const auto& entry :
         fs::recursive_directory_iterator(qEnvironmentVariable("TMPDIR").toStdString(), error)) {
      if (entry.path().extension() == ".png") images.push_back(entry.path().string());
    }
    return images;
  }
  void shoot(const QString& name) const {
    const QByteArray dir = qgetenv("ARDENTIS_TEST_SHOT_DIR");
    if (dir.isEmpty()) return;
    // The screen shows what the window painted on a later turn: kept once
    // two pictures of it in a row are the same.
    QImage last;
    waitFor([&] {
      drain();
      QImage now = QApplication::primaryScreen()->grabWindow(0).toImage();
      const bool same = !last.isNull() && now == last;
      last = std::move(now);
      return same;
    });
    last.save(QString::fromLocal8Bit(dir) + "/" + name);
  }

  QTemporaryDir work_;
  QString inputs_;
  QString output_;
  std::vector<std::string> picks_;
  std::unique_ptr<platform_engine::ScopedChannelHandler> dialogs_;
  host::MainWindow window_;
};

// Tab goes through every control the user can work, in reading order, and
// round again; Shift+Tab goes back. Controls built anew on the way (the folder
// buttons, Start after an open) keep their place.
TEST_F(WindowTest, TabGoesThroughTheControlsInReadingOrder) {
  const std::string flyer = writePdf("Flyer A5.pdf", 2, 148, 210);
  QApplication::setActiveWindow(&window_);  // focus goes only to the active window
  const QStringList named{"languagePicker",   "openOutputFolder", "chooseOutputFolder",
                          "duplicatePerPage", "outputPerFile",    "dropZone",
                          "logList",          "startProcessing",  "about"};
  const auto nameOf = [&](QWidget* focused) {
    for (QWidget* w = focused; w != nullptr; w = w->parentWidget()) {
      if (named.contains(w->objectName())) return w->objectName();
    }
    return QString::fromLatin1(focused ? focused->metaObject()->className() : "nothing");
  };
  // Presses the key until the focus comes round to where the walk began.
  const auto walk = [&](Qt::KeyboardModifiers modifiers) {
    QWidget* first = nullptr;
    QStringList stops;
    for (int i = 0; i < 20; ++i) {
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window_;
      for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Tab, modifiers);
        QApplication::sendEvent(target, &key);
      }
      QWidget* now = QApplication::focusWidget();
      if (now != nullptr && now == first) break;
      if (first == nullptr) first = now;
      stops << nameOf(now);
    }
    return stops.join(QStringLiteral(", ")).toStdString();
  };
  const auto joined = [](const QStringList& names) {
    return names.join(QStringLiteral(", ")).toStdString();
  };
  // No folder and no files: the open-folder button and Start take no input.
  ASSERT_TRUE(settled(&window_));
  if (QWidget* focused = window_.focusWidget()) focused->clearFocus();
  EXPECT_EQ(walk(Qt::NoModifier),
            joined({"languagePicker", "chooseOutputFolder", "duplicatePerPage", "outputPerFile",
                    "dropZone", "logList", "about"}));

  ASSERT_TRUE(chooseOutputFolder());
  ASSERT_TRUE(taking([&] { openFiles({flyer}); }));
  ASSERT_TRUE(startEnabled());
  ASSERT_TRUE(settled(&window_));  // the controls built anew show on a later turn
  if (QWidget* focused = window_.focusWidget()) focused->clearFocus();
  const QStringList all{"languagePicker",   "openOutputFolder", "chooseOutputFolder",
                        "duplicatePerPage", "outputPerFile",    "dropZone",
                        "logList",          "startProcessing",  "about"};
  EXPECT_EQ(walk(Qt::NoModifier), joined(all));
  // From the first control Shift+Tab goes round to the last.
  EXPECT_EQ(walk(Qt::ShiftModifier), joined(QStringList(all.rbegin(), all.rend())));
}

TEST_F(WindowTest, StartAlwaysAnswersAndClosingDuringARunAsksFirst) {
  const std::string flyer = writePdf("Flyer A5.pdf", 2, 148, 210);
  const std::string notes = input("notes.txt");
  std::ofstream(notes) << "not a PDF";
  const std::string empty = writePdf("Empty.pdf", 0, 148, 210);
  const std::string scans = input("scans");
  fs::create_directories(scans);
  // Many sheets: with "Duplicate per page" each card fills a sheet of its own.
  const std::string cards = writePdf("Cards.pdf", 300, 50, 70);

  // No folder, no files: Start cannot be pressed.
  ASSERT_NE(start(), nullptr);
  EXPECT_TRUE(startDisabled());
  ASSERT_TRUE(chooseOutputFolder());
  step("folder chosen");
  EXPECT_TRUE(startDisabled()) << "a folder alone gives nothing to process";

  // Only a refused file: still nothing, and the log says why.
  ASSERT_TRUE(taking([&] { openFiles({empty}); }));
  step("PDF without pages opened");
  EXPECT_TRUE(startDisabled());
  EXPECT_TRUE(logShows(QString::fromStdString("Left out: " + empty + " (no pages)")))
      << shownLog().join('\n').toStdString();
  EXPECT_TRUE(logShows(QStringLiteral("No file was taken")));

  ASSERT_TRUE(taking([&] { openFiles({flyer}); }));
  step("flyer opened");
  ASSERT_TRUE(startEnabled());

  // A dropped folder keeps the earlier files, and says so.
  ASSERT_TRUE(taking([&] { drop({scans}); }));
  step("folder dropped");
  EXPECT_TRUE(
      logShows(QStringLiteral("No file was taken (1 left out); the 1 file taken before stays")))
      << shownLog().join('\n').toStdString();
  EXPECT_TRUE(logShows(QString::fromStdString("Left out: " + scans + " (a folder, not a file)")));
  ASSERT_TRUE(startEnabled());

  // A run of many sheets, closed while it works.
  ASSERT_TRUE(taking([&] { drop({cards, notes}); }));
  step("cards dropped");
  EXPECT_TRUE(logShows(QStringLiteral("Page previews created")));
  QWidget* duplicateLabel = nullptr;
  for (auto* label : root()->findChildren<QWidget*>()) {
    if (label->property("text").toString() == QLatin1String("Duplicate per page")) {
      duplicateLabel = label;
      break;
    }
  }
  ASSERT_NE(duplicateLabel, nullptr);
  click(duplicateLabel);
  ASSERT_TRUE(settled(&window_));
  ASSERT_TRUE(startEnabled());
  EXPECT_EQ(pageImages().size(), 300u);
  start()->click();
  step("Start pressed");

  window_.close();
  ASSERT_TRUE(waitFor([this] { return question() != nullptr; }));
  EXPECT_EQ(question()->windowTitle(), QStringLiteral("Stop the run?"));
  shoot(QStringLiteral("close-during-run.png"));
  auto* keep = question()->findChild<QPushButton*>(QStringLiteral("keepRunning"));
  ASSERT_NE(keep, nullptr);
  keep->click();
  ASSERT_TRUE(waitFor([this] { return question() == nullptr; }));
  ASSERT_TRUE(drain());
  EXPECT_TRUE(window_.isVisible()) << "Keep running leaves the window open";

  window_.close();
  ASSERT_TRUE(waitFor([this] { return question() != nullptr; }));
  auto* stop = question()->findChild<QPushButton*>(QStringLiteral("stopRun"));
  ASSERT_NE(stop, nullptr);
  stop->click();
  step("Stop pressed");
  ASSERT_TRUE(waitFor([this] { return !window_.isVisible(); }, 60000));

  // The log file says the run was stopped and which outputs are complete.
  const std::string logPath = output_.toStdString() + "/KORVO vantor.log";
  ASSERT_TRUE(fs::exists(logPath));
  const std::string log = readAll(logPath);
  EXPECT_NE(log.find("Stopped ("), std::string::npos) << log;
  EXPECT_NE(log.find("Stopped before the end"), std::string::npos) << log;
  EXPECT_NE(log.find("Left out: " + notes + " (not a PDF file)"), std::string::npos) << log;
  EXPECT_EQ(log.find("Ready ("), std::string::npos) << log;
  // Nothing incomplete under any name: each PDF there is whole.
  for (const auto& entry : fs::directory_iterator(output_.toStdString())) {
    const std::string name = entry.path().filename().string();
    if (name == "KORVO vantor.log") continue;
    ASSERT_TRUE(name.ends_with(".pdf")) << name;
    EXPECT_NE(log.find("Complete: " + entry.path().string()), std::string::npos) << name;
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"),
               {QStringLiteral("--check"), QString::fromStdString(entry.path().string())});
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    EXPECT_EQ(qpdf.exitCode(), 0) << name;
  }
  // The page images went with the window, deleted away from it.
  EXPECT_TRUE(waitFor([] { return pageImages().empty(); }, 60000));
  const std::vector<std::string> left = pageImages();
  EXPECT_TRUE(left.empty()) << left.front();
}

// The answer to Start is in sight however long the log was before it and
// wherever the user scrolled: the last line shows, and the snack bar says it.
TEST_F(WindowTest, TheAnswerToStartIsInSightAfterALogThatOverflowed) {
  std::vector<std::string> files;
  for (int i = 1; i <= 20; ++i) {
    files.push_back(writePdf("Card " + std::to_string(i) + ".pdf", 1, 50, 70));
  }
  const std::string scans = input("scans");
  fs::create_directories(scans);
  // Greyed out, Start says on hover what it waits for. The pointer is held
  // over it: Start is rebuilt as the window settles, and hovered anew.
  ASSERT_TRUE(startDisabled());
  const auto hovered = [this]() -> QWidget* {
    for (QWidget* w = start(); w != nullptr; w = w->parentWidget()) {
      if (QByteArrayView(w->metaObject()->className()) == QByteArrayView("pkg_widgets::RVTooltip"))
        return w;
    }
    return nullptr;
  };
  QPointer<QWidget> tip;
  EXPECT_TRUE(waitFor(
      [&] {
        if (QWidget* now = hovered(); now != tip) {
          tip = now;
          if (tip == nullptr) return false;
          QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
          QApplication::sendEvent(tip, &enter);
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (w->isVisible() && w->windowType() == Qt::ToolTip) return true;
        }
        return false;
      },
      10000));
  shoot(QStringLiteral("start-tooltip.png"));
  if (tip) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tip, &leave);
  }

  ASSERT_TRUE(chooseOutputFolder());
  ASSERT_TRUE(taking([&] { openFiles(files); }));
  step("20 files opened");
  auto* log = root()->findChild<QAbstractScrollArea*>(QStringLiteral("logList"));
  ASSERT_NE(log, nullptr);
  QScrollBar* bar = log->verticalScrollBar();
  // The folder goes: Start can be pressed, and is refused.
  fs::remove_all(output_.toStdString());
  const QString answer = QStringLiteral("Not started: cannot write to the output folder ") +
                         output_ + QStringLiteral(" (No such file or directory)");
  const auto snackBar = [&]() -> QLabel* {
    for (auto* label : window_.findChildren<QLabel*>()) {
      if (label->isVisible() && label->text() == answer) return label;
    }
    return nullptr;
  };
  for (const bool scrolledUp : {false, true}) {
    SCOPED_TRACE(scrolledUp ? "scrolled up by hand" : "as the drop left it");
    // A drop that takes nothing: the log is cleared and fills past its view.
    ASSERT_TRUE(taking([&] { drop({scans}); }));
    ASSERT_TRUE(logShows(QString::fromStdString("Stays: " + files.back())));
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; })) << "the log fits its view";
    // The drop has ended when Start is back under the log: its answer is the
    // last line, in sight there.
    ASSERT_TRUE(startEnabled());
    EXPECT_TRUE(waitFor([&] {
      return shownLog().last().startsWith(QStringLiteral("No file was taken"));
    })) << shownLog().join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return bar->value() == bar->maximum(); }))
        << bar->value() << " of " << bar->maximum();
    if (scrolledUp) bar->setValue(0);
    // The snack bar of the first answer has gone: the one after this Start is its own.
    ASSERT_TRUE(waitFor([&] { return snackBar() == nullptr; }));
    ASSERT_TRUE(startEnabled());
    start()->click();
    ASSERT_TRUE(logShows(answer)) << shownLog().join('\n').toStdString();
    EXPECT_EQ(shownLog().last(), answer);
    EXPECT_TRUE(waitFor([&] { return bar->value() == bar->maximum(); }))
        << bar->value() << " of " << bar->maximum();
    EXPECT_TRUE(waitFor([&] { return snackBar() != nullptr; }));
    if (!scrolledUp) shoot(QStringLiteral("answer-in-sight.png"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A home, preferences and temporary folder of its own.
  static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ardentis-window-XXXXXX"));
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
  QDir(home.path()).mkpath(QStringLiteral("tmp"));
  QDir(home.path()).mkpath(QStringLiteral("Documents"));
  qputenv("TMPDIR", (home.path() + QStringLiteral("/tmp")).toLocal8Bit());
  qputenv("LANG", "en_US.UTF-8");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
