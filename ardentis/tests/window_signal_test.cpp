// A signal during a run ends the whole program as a close does, without a
// question: the run stops, its complete outputs stay, its log file is written
// and the page images go. The test starts the program as a process of its
// own (this binary with --program: the host's window, plug-ins, libApp.so
// and signal handling, as `ardentis` starts them, with only the file dialogs
// answered), which takes a file of many cards and starts a run; the test
// sends the signal while the run works.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCborArray>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/app_delegate.h"
#include "host/end_on_signal.h"
#include "host/main_window.h"
#include "impose_fixtures.h"
#include "platform_engine/channels.h"
#include "platform_engine/messenger.h"
#include "platform_engine/testing.h"
#include "platform_engine/uncaught_error.h"
#include "platform_engine/view_controller.h"
#include "window_test_support.h"

namespace {

namespace ch = platform_engine::channels;
namespace fs = std::filesystem;
using ardentis::testing::waitFor;

constexpr char kProgram[] = "--program";
constexpr char kRunning[] = "running";

// --- the program --------------------------------------------------------------

QAbstractButton* shownStart(QWidget* root) {
  for (QWidget* holder : root->findChildren<QWidget*>(QStringLiteral("startProcessing"))) {
    if (!holder->isVisible()) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(holder)) return button;
    if (auto* button = holder->findChild<QAbstractButton*>()) return button;
  }
  return nullptr;
}

// Chooses `work`/output, opens `work`/Cards.pdf with "Duplicate per page"
// (a sheet per card), presses Start and says "running" on standard output
// once the run works; then serves the event loop until the program ends.
int runProgram(int argc, char** argv, const QString& work) {
  platform_engine::GuardedApplication app(argc, argv);
  host::AppDelegate().install(app);
  host::MainWindow window;
  window.setWindowTitle(QStringLiteral("ardentis"));
  window.setGeometry(QRect(0, 0, 1280, 720));
  window.awakeFromNib();
  const QString output = work + QStringLiteral("/output");
  const QString cards = work + QStringLiteral("/Cards.pdf");
  platform_engine::ScopedChannelHandler dialogs(
      QString::fromLatin1(ch::kFileSelector),
      [&](const platform_engine::MethodCall& call, platform_engine::Reply reply) {
        if (call.method == QLatin1String(ch::file_selector::kGetDirectoryPath)) {
          reply.success(output);
        } else if (call.method == QLatin1String(ch::file_selector::kOpenFiles)) {
          reply.success(QCborArray{cards});
        } else {
          reply.notImplemented();
        }
      });
  host::EndOnSignal endOnSignal(window);
  if (window.viewController()->runApplication() != 0) return 3;
  window.show();

  QWidget* root = window.viewController()->rootView();
  auto find = [&](const char* name) {
    root = window.viewController()->rootView();
    return root ? root->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
  };
  auto fail = [](const char* where) {
    std::fprintf(stderr, "program: %s\n", where);
    return 4;
  };
  if (!waitFor([&] { return find("dropZone") != nullptr; })) return fail("no form");
  QWidget* chooser = find("chooseOutputFolder");
  auto* button = qobject_cast<QAbstractButton*>(chooser);
  if (button == nullptr && chooser != nullptr) button = chooser->findChild<QAbstractButton*>();
  if (button == nullptr) return fail("no folder button");
  button->click();
  if (!waitFor([&] { return shownStart(root) != nullptr; })) return fail("no Start");
  const QPointer<QAbstractButton> before = shownStart(root);
  platform_engine::testing::click(find("dropZone"));
  // Start goes while the files are taken and comes back, a new one, after.
  if (!waitFor([&] { return !before && shownStart(root) != nullptr; }, 180000)) {
    return fail("cards not taken");
  }
  QWidget* option = find("duplicatePerPage");
  if (option == nullptr) return fail("no option");
  auto* duplicate = qobject_cast<QAbstractButton*>(option);
  if (duplicate == nullptr) duplicate = option->findChild<QAbstractButton*>();
  if (duplicate == nullptr) return fail("no option button");
  duplicate->click();
  if (!waitFor([&] { return shownStart(root) != nullptr && shownStart(root)->isEnabled(); })) {
    return fail("Start stays disabled");
  }
  shownStart(root)->click();
  if (!waitFor([&] { return shownStart(root) == nullptr; })) return fail("the run did not start");
  std::printf("%s\n", kRunning);
  std::fflush(stdout);
  return app.exec();
}

// --- the test -----------------------------------------------------------------

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowSignal, ASignalDuringARunStopsItAndEndsTheProgramAsACloseDoes) {
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  for (const char* folder : {"home/Documents", "home/Downloads", "tmp", "output"}) {
    ASSERT_TRUE(QDir(work.path()).mkpath(QString::fromLatin1(folder)));
  }
  const std::string root = work.path().toStdString();
  // Many sheets: with "Duplicate per page" each card fills a sheet of its own.
  impose_fixtures::writeFile(root + "/Cards.pdf",
                             impose_fixtures::makePdf(impose_fixtures::pagesMm(300, 50, 70)));

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("home/config")));
  env.insert(QStringLiteral("TMPDIR"), work.filePath(QStringLiteral("tmp")));
  env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kProgram), work.path()});
  ASSERT_TRUE(program.waitForStarted());
  QByteArray said;
  const bool running = waitFor(
      [&] {
        said += program.readAllStandardOutput();
        return said.contains(kRunning) || program.state() == QProcess::NotRunning;
      },
      300000);
  ASSERT_TRUE(running && said.contains(kRunning)) << said.constData();

  ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
  ASSERT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 180000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  // The log file says the run was stopped and which outputs are complete.
  const std::string output = root + "/output";
  const std::string logPath = output + "/KORVO vantor.log";
  ASSERT_TRUE(fs::exists(logPath));
  const std::string log = readAll(logPath);
  EXPECT_NE(log.find("Stopped ("), std::string::npos) << log;
  EXPECT_NE(log.find("Stopped before the end"), std::string::npos) << log;
  EXPECT_EQ(log.find("Ready ("), std::string::npos) << log;
  // Nothing incomplete under any name.
  for (const auto& entry : fs::directory_iterator(output)) {
    const std::string name = entry.path().filename().string();
    if (name == "KORVO vantor.log") continue;
    EXPECT_NE(log.find("Complete: " + entry.path().string()), std::string::npos) << name;
  }
  // The program's page-image folder went with it.
  const std::string images = root + "/tmp/ardentis-" + std::to_string(::geteuid());
  const std::string mine = std::to_string(program.processId()) + "-";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(images, error)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(mine)) << entry.path();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kProgram) == 0) {
    const QString work = QString::fromLocal8Bit(argv[2]);
    int programArgc = 1;
    return runProgram(programArgc, argv, work);
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
