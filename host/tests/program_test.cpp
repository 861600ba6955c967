// The whole program, started as a separate process without a display.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

namespace {

// A status of -1 covers a crash as well as a run that was killed for taking too long; err tells
// the second case by its text.
struct ProgramRun {
  int status = -1;
  QString out;
  QString err;
};

// Runs the program to its end and collects its status and output. The caller keeps `home` alive as
// long as it needs files from it, such as window.png, because the folder is deleted with the
// object.
ProgramRun runProgram(const QString& program, const QTemporaryDir& home,
                      const QStringList& arguments,
                      const QProcessEnvironment& extra = QProcessEnvironment()) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Goes in before the fixed values, so a caller can add variables but cannot override the ones
  // set below.
  env.insert(extra);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  // Makes the program print its "shown:" lines and close its own window; without it the run would
  // last until the time-out.
  env.insert(QStringLiteral("ARDENTIS_TEST_CLOSE_AFTER_SHOW"), QStringLiteral("1"));
  env.insert(QStringLiteral("ARDENTIS_TEST_GRAB"), home.filePath(QStringLiteral("window.png")));
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  ProgramRun run;
  if (!process.waitForFinished(120000)) {
    process.kill();
    // Waits for the killed process to be gone before its QProcess is destroyed.
    process.waitForFinished();
    run.err = QStringLiteral("did not end");
    return run;
  }
  // After a crash exitCode() has no meaning, so -1 is reported in its place.
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

TEST(Program, StartsHeadlessShowsTheApplicationAndEndsWhenTheWindowCloses) {
  QTemporaryDir home;
  QDir(home.path()).mkpath(QStringLiteral("Documents"));
  QDir(home.path()).mkpath(QStringLiteral("Downloads"));
  // Arguments reach the application object and change nothing.
  ProgramRun run = runProgram(QStringLiteral(ARDENTIS_EXECUTABLE), home,
                              {QStringLiteral("--ignored"), QStringLiteral("extra argument")});
  ASSERT_EQ(run.status, 0) << qPrintable(run.err);
  // The main interface first titles the window "ardentis", so this title shows that the
  // application has run and set its own. The semicolon pins the end of the title.
  EXPECT_TRUE(run.out.contains(QStringLiteral("shown: title=KORVO vantor;")))
      << qPrintable(run.out);
  // The report prints "none" when the view controller has no root view.
  EXPECT_FALSE(run.out.contains(QStringLiteral("content=none"))) << qPrintable(run.out);

  // The image is null when the file is missing or cannot be read, so this also checks that the
  // window was saved.
  QImage shot(home.filePath(QStringLiteral("window.png")));
  ASSERT_FALSE(shot.isNull());
  EXPECT_GE(shot.width(), 640);
  // Something was drawn: the picture is not one flat colour.
  QImage small = shot.convertToFormat(QImage::Format_RGB32);
  QRgb first = small.pixel(0, 0);
  bool varied = false;
  // Looks at every third pixel in both directions and stops at the first one that differs from the
  // top left corner.
  for (int y = 0; y < small.height() && !varied; y += 3)
    for (int x = 0; x < small.width() && !varied; x += 3) varied = small.pixel(x, y) != first;
  EXPECT_TRUE(varied);
}

// A start where the private folder of page images cannot be made (here a
// file stands in its place) shows the form and says why, with the folder,
// instead of a loading animation.
TEST(Program, AStartThatCannotMakeThePageImageFolderSaysWhyInTheWindow) {
  QTemporaryDir home;
  QDir(home.path()).mkpath(QStringLiteral("Documents"));
  QDir(home.path()).mkpath(QStringLiteral("tmp"));
  // The name ends in the effective user id: for user 1000 it is tmp/ardentis-1000.
  const QString blocked = home.filePath(QStringLiteral("tmp/ardentis-%1").arg(::geteuid()));
  QFile file(blocked);
  // Opening for writing creates the empty file that blocks the folder.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QProcessEnvironment extra;
  extra.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
  // The message is compared in English below, so the language must not come from the machine
  // running the test.
  extra.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
  // Delays the report until a widget of this name exists, at most 200 polls of 100 ms, or 20 s.
  extra.insert(QStringLiteral("ARDENTIS_TEST_WAIT_FOR"), QStringLiteral("dropZone"));
  ProgramRun run = runProgram(QStringLiteral(ARDENTIS_EXECUTABLE), home, {}, extra);
  ASSERT_EQ(run.status, 0) << qPrintable(run.err);
  // The program reports even when that wait runs out, so the name has to be checked here.
  EXPECT_TRUE(run.out.contains(QStringLiteral("dropZone"))) << qPrintable(run.out);
  // The text comes from the labels in the window, which the report prints to standard output. Its
  // ending is the system's message for ENOTDIR.
  EXPECT_TRUE(run.out.contains(QStringLiteral("Page previews cannot be made: cannot create ") +
                               blocked + QStringLiteral(": Not a directory")))
      << qPrintable(run.out);
}

// Polls `done` until it holds or the time is up. The condition is tested before the deadline, so
// it is checked at least once even with a time-out of 0.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Keeps the loop from spinning when no events are pending.
    QThread::msleep(5);
  }
  return true;
}

// Idle, as at logout, `kill` or Ctrl+C: the program ends as a close ends it,
// with status 0, and its page-image folder goes with it.
TEST(Program, ASignalEndsTheProgramAsACloseDoes) {
  // Each signal gets a new process and a new home, so nothing left by one run can satisfy the
  // checks of the next.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QDir(home.path()).mkpath(QStringLiteral("Downloads"));
    QDir(home.path()).mkpath(QStringLiteral("tmp"));
    // Started by hand because runProgram sets the variable that closes the window by itself, and
    // here only the signal may end the program.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ARDENTIS_EXECUTABLE), QStringList());
    ASSERT_TRUE(process.waitForStarted());
    // The form makes the program's page-image folder when it comes up.
    const QDir images(home.filePath(QStringLiteral("tmp/ardentis-%1").arg(::geteuid())));
    // Folder names begin with the process id and a dash: process 4321 is matched by "4321-*".
    const QString mine = QStringLiteral("%1-*").arg(process.processId());
    // Lists the disk again on each call. While the parent folder does not exist the list is empty,
    // so polling may start before the program has made it.
    auto folders = [&] { return images.entryList({mine}, QDir::Dirs); };
    // ApplicationMain installs the signal handlers before it runs the application, so once the
    // form's folder is there the signal will be caught. Sent too early, it would kill the process
    // by its default action.
    ASSERT_TRUE(waitFor([&] { return !folders().isEmpty(); }, 60000))
        << qPrintable(QString::fromLocal8Bit(process.readAllStandardError()));
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), signal), 0);
    if (!process.waitForFinished(60000)) {
      process.kill();
      process.waitForFinished();
      // FAIL returns from the test, so the remaining signals are not tried.
      FAIL() << "did not end";
    }
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    // A process killed by the signal itself would count as a crash exit; a normal one means the
    // handler took it.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << qPrintable(errors);
    EXPECT_EQ(process.exitCode(), 0) << qPrintable(errors);
    // EndOnSignal prints this line when it starts the ending, which shows that the program ended
    // by that path.
    EXPECT_TRUE(errors.contains(QStringLiteral(": ending as a close does"))) << qPrintable(errors);
    // Checked after the process has ended; on failure the leftover folder names are printed.
    EXPECT_TRUE(folders().isEmpty()) << qPrintable(folders().join(' '));
  }
}

TEST(Program, RefusesAnApplicationLibraryOfAnotherAbiVersion) {
  QTemporaryDir home;
  QString program = home.filePath(QStringLiteral("ardentis"));
  // The program is copied so that the other library can lie beside it without touching the built
  // files.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ARDENTIS_EXECUTABLE), program));
  ASSERT_TRUE(
      QFile::copy(QStringLiteral(WRONG_ABI_LIBRARY), home.filePath(QStringLiteral("libApp.so"))));

  ProgramRun run = runProgram(program, home, {});
  // A crash or a time-out gives -1 and would pass here too; the message checked next tells a
  // refusal from those.
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(run.err.contains(QStringLiteral("ABI version 999"))) << qPrintable(run.err);
  // The report is printed from the event loop, which ApplicationMain does not enter when
  // runApplication returns a non-zero status.
  EXPECT_FALSE(run.out.contains(QStringLiteral("shown:")));
}

}  // namespace
