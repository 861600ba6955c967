/*
 * Launches, watches and ends one `mono` child process that serves SQL queries on an application's
 * port. checkPresence locates mono and the connector program, and start and stop refuse to work
 * until it has succeeded. start collects the output in a Run and, after startWait, judges the
 * launch by that output and the process state, answering the process id or -1. stop moves the
 * process from process_ to stopping_ and polls until its whole group is gone or stopWait has
 * passed. At quit, stopBeforeExit does the same for both, but blocking.
 */
#include "pkg_sql_socket_connection/sql_query_service.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "pkg_core/rv_tracer_mixin.h"

namespace pkg_sql_socket_connection {

using pkg_core::RVTracerMixin;
using pkg_local_services::LocalService;
using pkg_local_services::LocalServiceNotPresentException;

namespace {

// Callbacks run from the event loop, where an escaping exception would end the program, so it is
// logged here instead. An empty std::function also ends up here, as bad_function_call.
void guarded(const pkg_core::Logger& log, const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log.severe("Connector callback failed", e.what());
  } catch (...) {
    log.severe("Connector callback failed", "unknown error");
  }
}

std::string slashes(std::string path) {
  for (auto& c : path)
    if (c == '\\') c = '/';
  // Each pass removes one slash and searches again from the start, so longer runs shrink too:
  // "a///b" becomes "a//b", then "a/b".
  for (auto at = path.find("//"); at != std::string::npos; at = path.find("//")) path.erase(at, 1);
  return path;
}

// A text match on the collected output: any SocketException counts as a taken port, whatever its
// cause.
bool portTaken(const std::string& output) {
  return output.find("Address already in use") != std::string::npos ||
         output.find("System.Net.Sockets.SocketException") != std::string::npos;
}

// The connector runs in a process group of its own: `mono` may be a wrapper
// that starts the real runtime without exec, and signalling only the wrapper
// would leave the connector holding the port. The group's id is the leader's
// process id, recorded at the start.
const char* const kGroupProperty = "connectorGroup";

// A process whose group was never recorded gives 0, which signalGroup and groupRuns both turn
// away.
pid_t groupOf(const QProcess* p) {
  return static_cast<pid_t>(p->property(kGroupProperty).toLongLong());
}

void signalGroup(pid_t group, int signal) {
  // kill with -1 would reach every process the user may signal, and with 0 the application's own
  // group, so ids up to 1 are dropped.
  if (group > 1) ::kill(-group, signal);
}

// Whether a member of the group still runs; a zombie nobody reaps (an orphan
// in a container without init) has ended. While a member exists the id
// cannot be handed to a new process, so signalling it stays safe.
bool groupRuns(pid_t group) {
  if (group <= 1) return false;
  DIR* proc = ::opendir("/proc");
  // Without /proc, signal 0 only asks whether the group exists; this answer counts zombies as
  // running.
  if (!proc) return ::kill(-group, 0) == 0;
  bool runs = false;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    // Skips entries that are not process ids, such as "self", which strtol reads as 0.
    if (pid <= 0 || *end != '\0') continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    // The process may have ended between the directory listing and this read.
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long ppid = 0, pgrp = 0;
    // Reads on after the name: "812 (mono) S 1 812" gives state S, parent 1 and group 812.
    if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld", &state, &ppid, &pgrp) != 3) continue;
    if (pgrp == group && state != 'Z' && state != 'X') {
      runs = true;
      break;
    }
  }
  ::closedir(proc);
  return runs;
}

}  // namespace

// The output of one start, appended from both streams.
struct SqlQueryService::Run {
  std::string output;
  // One decoder per stream, because each keeps the bytes of a character split across two reads;
  // sharing one would mix the halves of both streams.
  QStringDecoder standardOutput{QStringDecoder::Utf8};
  QStringDecoder standardError{QStringDecoder::Utf8};

  void append(QStringDecoder& decoder, const QByteArray& bytes, const pkg_core::Logger& log) {
    QString text = decoder.decode(bytes);
    std::string piece = text.toStdString();
    if (piece.empty()) return;
    RVTracerMixin::trace(log, piece);
    // The inner min keeps the unsigned subtraction from wrapping. With a limit of 65536 and 65530
    // bytes held, room is 6; once full it is 0 and further text is only traced.
    auto room = pkg_local_services::kCapturedOutputLimit -
                std::min(output.size(), pkg_local_services::kCapturedOutputLimit);
    output.append(piece, 0, room);
  }
};

ConnectorSettings ConnectorSettings::fromEnvironment() {
  ConnectorSettings s;
  if (QCoreApplication::instance()) {
    s.executableFolder =
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath().toStdString();
  } else {
    std::error_code ec;
    // The error_code overload does not throw on a failed lookup; the folder is then empty.
    s.executableFolder = std::filesystem::canonical("/proc/self/exe", ec).parent_path().string();
  }
  // A variable that is set but empty still counts as set; findBinFolder then rejects it with a
  // warning.
  if (qEnvironmentVariableIsSet("PKG_SQL_SOCKET_CONNECTION"))
    s.environmentFolder = qEnvironmentVariable("PKG_SQL_SOCKET_CONNECTION").toStdString();
  return s;
}

SqlQueryService::SqlQueryService(const pkg_local_services::ServiceSettings& settings,
                                 ConnectorSettings connector)
    : AbstractService(settings), connector_(std::move(connector)) {}

// Defined here because destroying process_ needs the complete QProcess type, which the header only
// declares.
SqlQueryService::~SqlQueryService() = default;

SqlQueryService& SqlQueryService::shared() {
  return install(pkg_local_services::LocalServices::shared());
}

SqlQueryService& SqlQueryService::install(pkg_local_services::LocalServices& services,
                                          ConnectorSettings connector) {
  services.provide(LocalService::sqlQuery,
                   [connector](const pkg_local_services::ServiceSettings& s) {
                     return std::make_unique<SqlQueryService>(s, connector);
                   });
  // The registry may already hold a different implementation under this key, which the cast
  // detects.
  auto* service = dynamic_cast<SqlQueryService*>(&services.service(LocalService::sqlQuery));
  if (!service) throw std::logic_error("LocalService.sqlQuery is provided by another service");
  return *service;
}

std::string SqlQueryService::connectorPath() const {
  std::lock_guard lock(mutex_);
  return connectorPath_;
}

// The Run outlives its process, so the output stays readable after a stop or a failed start, until
// the next start replaces it.
std::string SqlQueryService::capturedOutput() const { return run_ ? run_->output : std::string(); }

bool SqlQueryService::checkPresence() {
  if (presence_) return *presence_;
  // Stored before the search so that a throw below leaves false behind: the next call returns it
  // instead of searching and throwing again.
  presence_ = false;
  commandPath_ = serviceSearch("mono").value_or("");
  if (commandPath_.empty())
    throw LocalServiceNotPresentException(installHint(LocalService::sqlQuery));
  presence_ = fileExists(commandPath_);
  if (!*presence_) return false;
  auto folder = findBinFolder();
  if (!folder) {
    log_.warning("No folder holds the SQL connector program");
    presence_ = false;
    return false;
  }
  connectorPath_ = *folder + kConnectorProgram;
  presence_ = fileExists(connectorPath_);
  if (!*presence_) log_.warning("SQL connector program not found: " + connectorPath_);
  return *presence_;
}

std::optional<std::string> SqlQueryService::findBinFolder() const {
  const std::string assets =
      std::string(kToolkitAssetFolder) + "/packages/pkg_sql_socket_connection";
  std::optional<std::string> folder;
  // The first existing folder wins. For an executable in /opt/app the first candidate is
  // /opt/app/data/assets/packages/pkg_sql_socket_connection.
  for (const std::string& candidate :
       {"data/" + assets, "../Frameworks/App.framework/Resources/" + assets}) {
    std::string path = slashes(connector_.executableFolder + "/" + candidate);
    if (QFileInfo(QString::fromStdString(path)).isDir()) {
      folder = path;
      break;
    }
  }
  if (!folder && connector_.environmentFolder) {
    // Outside input that chooses the program to run: only an absolute,
    // existing folder, and said so in the log.
    const std::string& value = *connector_.environmentFolder;
    if (!value.empty() && value[0] == '/' && QFileInfo(QString::fromStdString(value)).isDir()) {
      folder = value;
      log_.warning("SQL connector folder from PKG_SQL_SOCKET_CONNECTION: " + value);
    } else {
      log_.warning("PKG_SQL_SOCKET_CONNECTION ignored, not an absolute existing folder: " + value);
    }
  }
  // kConnectorProgram begins with a slash, so "/srv/sql/" is cut to "/srv/sql" before the two are
  // joined.
  if (folder && folder->size() > 1 && folder->back() == '/') folder->pop_back();
  return folder;
}

void SqlQueryService::requireAvailable() const {
  auto p = presence();
  if (!p) throw LocalServiceNotPresentException("SqlQueryService is not initialized.");
  if (!*p) throw LocalServiceNotPresentException("SqlQueryService is not available.");
}

void SqlQueryService::start(SqlApplicationPorts application, QObject* context,
                            std::function<void(qint64)> done) {
  requireAvailable();
  if (!guard_) guard_ = std::make_unique<QObject>();
  // Hooked once per service; without an application object the flag stays false and a later start
  // tries again.
  if (!quitHooked_ && QCoreApplication::instance()) {
    quitHooked_ = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, guard_.get(),
                     [this] { stopBeforeExit(); });
  }
  QPointer<QObject> ctx(context);
  // A null context counts as a destroyed one: done is then not called, though the process is still
  // started.
  auto complete = [this, ctx, done](qint64 pid) {
    if (ctx) guarded(log_, [&] { done(pid); });
  };
  if (process_ && process_->state() != QProcess::NotRunning) {
    // One connector per service: a second start answers the running one.
    QTimer::singleShot(0, guard_.get(), [complete, pid = process_->processId()] { complete(pid); });
    return;
  }
  // Drops a connector that ended by itself since the last start.
  process_.reset();

  const std::string mono = commandPath();
  const std::vector<std::string> arguments{connectorPath(), std::to_string(port(application))};
  RVTracerMixin::trace(log_, "[PROCESS] " + pkg_local_services::commandText(mono, arguments));

  // The handlers below share ownership of this Run, so late output of an earlier process cannot
  // land in the record of a newer one.
  auto run = std::make_shared<Run>();
  run_ = run;
  auto process = std::make_unique<QProcess>();
  QProcess* p = process.get();
  p->setProgram(QString::fromStdString(mono));
  p->setArguments({QString::fromStdString(arguments[0]), QString::fromStdString(arguments[1])});
  p->setStandardInputFile(QProcess::nullDevice());
  // Runs in the child before mono is executed, so whatever mono starts inherits the new group.
  p->setChildProcessModifier([] { ::setpgid(0, 0); });
  QObject::connect(p, &QProcess::readyReadStandardOutput, p, [this, run, p] {
    run->append(run->standardOutput, p->readAllStandardOutput(), log_);
  });
  QObject::connect(p, &QProcess::readyReadStandardError, p, [this, run, p] {
    run->append(run->standardError, p->readAllStandardError(), log_);
  });
  p->start();
  // Blocks the UI thread for at most probeTimeout. On failure the local pointer deletes the
  // process and process_ stays empty.
  if (!p->waitForStarted(static_cast<int>(settings_.probeTimeout.count()))) {
    RVTracerMixin::error(log_, "Could not start " + mono + ": " + p->errorString().toStdString());
    QTimer::singleShot(0, guard_.get(), [complete] { complete(-1); });
    return;
  }
  // Kept as a property because processId() returns 0 once the process has ended, while its group
  // may still have members.
  p->setProperty(kGroupProperty, p->processId());
  process_ = std::move(process);

  // Success means still running after startWait, 2 s by default, with no port error printed.
  QTimer::singleShot(connector_.startWait, guard_.get(), [this, run, complete, p] {
    // p is only compared here, not followed, since a stop may have deleted the process.
    if (process_.get() != p) return complete(-1);  // stopped meanwhile
    // Checked before the state because mono can stay alive after failing to bind; the answer -1
    // waits until it has been ended.
    if (portTaken(run->output)) return stopHeld([complete] { complete(-1); });
    if (process_->state() == QProcess::NotRunning) {
      process_.reset();  // ended by itself: nothing runs
      return complete(-1);
    }
    complete(process_->processId());
  });
}

void SqlQueryService::stop(QObject* context, std::function<void()> done) {
  requireAvailable();
  if (!guard_) guard_ = std::make_unique<QObject>();
  QPointer<QObject> ctx(context);
  stopHeld([this, ctx, done] {
    if (ctx) guarded(log_, done);
  });
}

void SqlQueryService::stopHeld(std::function<void()> done) {
  // process_ is empty from here on, so holdsProcess() is false and a new start may launch while
  // the old connector is still ending.
  std::unique_ptr<QProcess> held = std::move(process_);
  if (!held || held->state() == QProcess::NotRunning) {
    // Nothing runs: no signal, whatever id it once had.
    QTimer::singleShot(0, guard_.get(), done);
    return;
  }
  QProcess* p = held.release();
  // Ownership passes to the poll below, which deletes p; the QPointer lets stopBeforeExit find it
  // until then and clears itself on deletion.
  stopping_ = p;
  const pid_t group = groupOf(p);
  // The leader is ours and not yet reaped, so the group is the connector's.
  signalGroup(group, SIGTERM);
  auto deadline = std::make_shared<QDeadlineTimer>(connector_.stopWait);
  auto* watch = new QTimer(p);
  watch->setInterval(20);
  QObject::connect(watch, &QTimer::timeout, p, [this, p, watch, group, deadline, done] {
    // Both tests are needed: QProcess sees only the leader, and a wrapper may end while the
    // runtime it started still holds the port.
    const bool ended = p->state() == QProcess::NotRunning && !groupRuns(group);
    if (!ended && !deadline->hasExpired()) return;
    watch->stop();
    if (!ended) killGroup(p, group);
    // Deferred because this code runs in a slot of watch, which is a child of p and goes with it.
    p->deleteLater();
    done();
  });
  watch->start();
}

void SqlQueryService::killGroup(QProcess* p, pid_t group) const {
  RVTracerMixin::error(log_, "SqlQueryService could not be killed...");
  // A member still runs, so the group's id is still the connector's.
  if (groupRuns(group)) signalGroup(group, SIGKILL);
  // Covers a leader the group signal did not end, and waits up to 1 s so that it is reaped.
  if (p->state() != QProcess::NotRunning) {
    p->kill();
    p->waitForFinished(1000);
  }
}

void SqlQueryService::stopBeforeExit() {
  std::unique_ptr<QProcess> held = std::move(process_);
  // Also takes the connector a previous stop is still waiting for, since its poll no longer runs
  // once the event loop has ended.
  for (QProcess* p : {held.get(), stopping_.data()}) {
    if (!p) continue;
    const pid_t group = groupOf(p);
    if (p->state() == QProcess::NotRunning && !groupRuns(group)) continue;
    if (p->state() != QProcess::NotRunning) signalGroup(group, SIGTERM);
    // Each process gets a fresh deadline: with the default 2 s plus up to 1 s in killGroup, two
    // connectors can delay the exit by about 6 s.
    QDeadlineTimer deadline(connector_.stopWait);
    // waitForFinished treats -1 as no limit, so the floor of 1 ms keeps the wait bounded.
    p->waitForFinished(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
    while (groupRuns(group) && !deadline.hasExpired()) ::usleep(10 * 1000);
    // Reached after the deadline or once all have ended; only survivors are killed.
    if (p->state() != QProcess::NotRunning || groupRuns(group)) killGroup(p, group);
  }
}

}  // namespace pkg_sql_socket_connection
