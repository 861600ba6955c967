/*
 * Runs a tool as a child process with a time limit and a stop token, and finds tools in a list of
 * folders. The run loop waits in short slices, checks for a stop or timeout between them, and
 * collects output as it arrives. Leaving early kills the child's whole process group before an
 * exception is thrown.
 */
#include "pkg_local_services/process_runner.h"

#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace pkg_local_services {
namespace {

// Bytes beyond the limit are dropped without a sign: with 10 bytes of room, a piece of 25 adds its
// first 10.
void appendCapped(QByteArray& into, const QByteArray& piece) {
  auto room = static_cast<qsizetype>(kCapturedOutputLimit) - into.size();
  if (room > 0) into.append(piece.left(room));
}

// Whole seconds are shortened: 2000 gives "2 s", while 1500 stays "1500 ms".
std::string seconds(std::chrono::milliseconds d) {
  auto ms = d.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

}  // namespace

ProcessResult QtProcessRunner::run(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds timeout, std::stop_token stop) {
  QProcess process;
  QStringList args;
  for (const auto& a : arguments) args << QString::fromStdString(a);
  process.setProgram(QString::fromStdString(program));
  process.setArguments(args);
  // A tool that reads its input sees the end at once instead of waiting for it.
  process.setStandardInputFile(QProcess::nullDevice());
  // Its own process group, so a timeout also ends what the tool started.
  process.setChildProcessModifier([] { ::setpgid(0, 0); });

  // Set before the start, so the launch counts against the timeout.
  QDeadlineTimer deadline(timeout);
  process.start(QIODevice::ReadOnly);
  if (!process.waitForStarted(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
    // Read first, because the kill below may replace the error.
    QString why = process.errorString();
    process.kill();
    process.waitForFinished(1000);
    throw ProcessStartException("Could not start " + program + ": " + why.toStdString());
  }

  QByteArray out, err;
  auto drain = [&] {
    appendCapped(out, process.readAllStandardOutput());
    appendCapped(err, process.readAllStandardError());
  };
  // The negative id addresses the group, whose id equals the child's after setpgid.
  auto end = [&] {
    // The child is ours and not yet reaped, so its id is still its own.
    ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
    process.kill();
    process.waitForFinished(2000);
  };
  while (process.state() != QProcess::NotRunning) {
    // Tested before the deadline, so a stop wins when both apply.
    if (stop.stop_requested()) {
      end();
      throw ProcessStoppedException(commandText(program, arguments) +
                                    " was stopped before its end");
    }
    if (deadline.hasExpired()) {
      end();
      throw ProcessTimeoutException(commandText(program, arguments) + " did not finish within " +
                                    seconds(timeout) + " and was stopped");
    }
    // Slices of at most 50 ms keep a stop request from waiting long: 3000 ms left waits 50, 20
    // waits 20, and 0 waits 1.
    process.waitForFinished(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
    drain();
  }
  drain();

  ProcessResult result;
  // A child ended by a signal has no exit code of its own and reports -1.
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.standardOutput = QString::fromLocal8Bit(out).toStdString();
  result.standardError = QString::fromLocal8Bit(err).toStdString();
  return result;
}

// The first match in folder order wins. Relative and empty folders are skipped, so the result does
// not depend on the working directory.
std::optional<std::string> findExecutable(const std::string& name,
                                          const std::vector<std::string>& folders) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  for (const auto& folder : folders) {
    if (folder.empty() || folder[0] != '/') continue;
    std::string path = folder.back() == '/' ? folder + name : folder + "/" + name;
    QFileInfo info(QString::fromStdString(path));
    // Directories can pass the execute test too, hence isFile.
    if (info.isFile() && ::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

// Keeps the order and drops repeats: "/a:/b:/a" gives /a and /b.
std::vector<std::string> searchPathFromEnvironment() {
  std::vector<std::string> folders;
  const char* path = std::getenv("PATH");
  if (!path) return folders;
  std::string all(path);
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t colon = all.find(':', start);
    std::string folder =
        all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return folders;
}

// For logs and messages only: nothing is quoted, so an argument with a space looks like two.
std::string commandText(const std::string& program, const std::vector<std::string>& arguments) {
  std::string text = program;
  for (const auto& a : arguments) text += " " + a;
  return text;
}

}  // namespace pkg_local_services
