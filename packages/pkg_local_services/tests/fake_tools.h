// Fake executables for the service tests: small sh scripts in a temporary
// folder, and settings that search only there.
#pragma once

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pkg_core/logging.h"
#include "pkg_local_services/local_service.h"
#include "pkg_local_services/service_settings.h"

namespace pkg_local_services::testing {

// Two folders separate tools found through the search path from those in the service folder, so a
// test can choose where a tool turns up.
class FakeTools {
 public:
  FakeTools() {
    QDir(dir_.path()).mkpath("path");
    QDir(dir_.path()).mkpath("service");
  }
  std::string root() const { return dir_.path().toStdString(); }
  std::string pathFolder() const { return root() + "/path"; }
  std::string serviceFolder() const { return root() + "/service"; }

  // A script `name` in `folder` running `body` under /bin/sh; answers its path.
  std::string write(const std::string& folder, const std::string& name, const std::string& body,
                    const std::string& interpreter = "/bin/sh") const {
    std::string path = folder + "/" + name;
    QFile f(QString::fromStdString(path));
    // Opening for writing truncates, so writing the same name again replaces the script.
    f.open(QIODevice::WriteOnly);
    f.write(("#!" + interpreter + "\n" + body + "\n").c_str());
    f.close();
    ::chmod(path.c_str(), 0755);
    return path;
  }
  std::string onPath(const std::string& name, const std::string& body = "exit 0") const {
    return write(pathFolder(), name, body);
  }
  std::string inService(const std::string& name, const std::string& body = "exit 0") const {
    return write(serviceFolder(), name, body);
  }

  // Without a runner, real processes are started; pass one to observe or replace them.
  ServiceSettings settings(std::shared_ptr<ProcessRunner> runner = nullptr) const {
    ServiceSettings s;
    s.runner = runner ? runner : std::make_shared<QtProcessRunner>();
    s.processSearchPath = {pathFolder()};
    s.serviceFolders = {serviceFolder()};
    // Brew shares the service folder, which is searched before the path folder, so a brew from
    // inService hides one from onPath.
    s.brewFolders = {serviceFolder()};
    // Only the name is set; the constructor does not create this folder.
    s.volumeFolder = root() + "/volume";
    // Short enough for timeout tests to end quickly, yet scripts must finish within it.
    s.probeTimeout = std::chrono::milliseconds(500);
    s.backgroundTimeout = std::chrono::milliseconds(500);
    return s;
  }

 private:
  // Deletes the folder and its scripts when the object goes, so it must outlive the services that
  // use them.
  QTemporaryDir dir_;
};

// Counts runs and passes them on.
class CountingRunner : public ProcessRunner {
 public:
  ProcessResult run(const std::string& program, const std::vector<std::string>& arguments,
                    std::chrono::milliseconds timeout, std::stop_token stop) override {
    // Recorded before the run, so a command that fails to start or times out is counted too.
    commands.push_back(commandText(program, arguments));
    return inner.run(program, arguments, timeout, stop);
  }
  std::vector<std::string> commands;
  QtProcessRunner inner;
};

// Collects log records while alive.
class LogCapture {
 public:
  LogCapture() {
    // The sink holds this pointer, so the object must stay where it is while it captures.
    pkg_core::setRecordSink([this](const pkg_core::LogRecord& r) { records.push_back(r); });
  }
  // Clears the sink and does not bring back an earlier one, so captures must not be nested.
  ~LogCapture() { pkg_core::setRecordSink(nullptr); }
  std::vector<std::string> messages(const std::string& logger) const {
    std::vector<std::string> out;
    for (const auto& r : records)
      if (r.loggerName == logger) out.push_back(r.message);
    return out;
  }
  std::vector<pkg_core::LogRecord> records;
};

// The message of the LocalServiceNotPresentException `f` raises.
inline std::string notPresentMessage(const std::function<void()>& f) {
  // Exceptions of other types pass through to the test.
  try {
    f();
  } catch (const LocalServiceNotPresentException& e) {
    return e.message();
  }
  return "no exception";
}

// Runs the UI thread's events until `done` answers true (10 s at most).
inline void waitFor(const std::function<bool()>& done) {
  // Giving up is not reported; the caller has to check its condition afterwards.
  QElapsedTimer waited;
  waited.start();
  // Handling events here is what lets queued deliveries run while the test waits.
  while (!done() && waited.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace pkg_local_services::testing
