// The SQL connector: `mono` runs the connector program, which listens on the
// application's port.
//
//   auto& sql = SqlQueryService::shared();     // also provides LocalService::sqlQuery
//   if (sql.isPresent()) sql.start(SqlApplicationPorts::example, window, [](qint64 pid) { ... });
//   ...
//   sql.stop(window, [] { ... });
//
// The runner shell calls shared() (or install() on its own registry) before
// LocalServices::require lists LocalService::sqlQuery.
//
// The connector folder is the package's asset folder in the application
// bundle; only when neither bundle layout has it, the environment variable
// PKG_SQL_SOCKET_CONNECTION may name it, and only as an absolute, existing
// folder. There is no fall-back to the working folder: without a folder the
// service is absent.
//
// start() and stop() run on the UI thread and complete through their
// callbacks on it (never inside the call); `context` ends the wait when it
// is destroyed. Both raise LocalServiceNotPresentException at once before a
// check ("SqlQueryService is not initialized.") or after a failed one
// ("SqlQueryService is not available."). The service holds the connector's
// process: stop() ends only a process that still runs, so it never signals
// an id that may belong to another program by now. The connector runs in a
// process group of its own and the whole group is signalled, so a `mono`
// wrapper that does not exec leaves nothing behind on the port. When the application
// quits, a connector still held or still stopping is ended before the
// program exits.
#pragma once

#include <sys/types.h>
#include <QObject>
#include <QPointer>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pkg_core/logging.h"
#include "pkg_local_services/abstract_service.h"
#include "pkg_local_services/local_services.h"
#include "pkg_sql_socket_connection/sql_application_ports.h"

class QProcess;

namespace pkg_sql_socket_connection {

struct ConnectorSettings {
  // Folder of the running executable (its resolved path's parent).
  std::string executableFolder;
  // The value of PKG_SQL_SOCKET_CONNECTION, when set.
  std::optional<std::string> environmentFolder;
  std::chrono::milliseconds startWait{std::chrono::seconds(2)};
  std::chrono::milliseconds stopWait{std::chrono::seconds(2)};

  static ConnectorSettings fromEnvironment();
};

// The toolkit's asset folder inside both bundle layouts.
inline constexpr const char* kToolkitAssetFolder = "assets";
inline constexpr const char* kConnectorProgram = "/bin/macos/Quillon.exe";

class SqlQueryService : public pkg_local_services::AbstractService {
 public:
  SqlQueryService(const pkg_local_services::ServiceSettings& settings, ConnectorSettings connector);
  ~SqlQueryService() override;

  // The process-wide service, provided to LocalServices::shared().
  static SqlQueryService& shared();
  // Provides the service to `services` (once) and answers it.
  static SqlQueryService& install(
      pkg_local_services::LocalServices& services,
      ConnectorSettings connector = ConnectorSettings::fromEnvironment());

  void start(SqlApplicationPorts application, QObject* context,
             std::function<void(qint64 pid)> done);
  void stop(QObject* context, std::function<void()> done);
  // Ends the connector at once and waits for it (no event loop needed): the
  // application's quit runs it; a connector that ignores termination is killed.
  void stopBeforeExit();

  std::string monoPath() const { return commandPath(); }
  std::string connectorPath() const;
  // Whether a connector process is held.
  bool holdsProcess() const { return process_ != nullptr; }
  // What the connector printed since its start, capped at 64 KiB.
  std::string capturedOutput() const;

 protected:
  bool checkPresence() override;

 private:
  struct Run;
  std::optional<std::string> findBinFolder() const;
  void requireAvailable() const;
  // Ends the held process if it runs; `done` once it has ended or stopWait passed.
  void stopHeld(std::function<void()> done);
  // Logs the failed stop, then kills what still runs of the group.
  void killGroup(QProcess* p, pid_t group) const;

  ConnectorSettings connector_;
  std::string connectorPath_;
  std::unique_ptr<QProcess> process_;
  // A connector told to end whose end is not yet seen.
  QPointer<QProcess> stopping_;
  bool quitHooked_ = false;
  std::shared_ptr<Run> run_;
  // Context of the service's own timers, made on the UI thread at first use.
  std::unique_ptr<QObject> guard_;
  pkg_core::Logger log_{"SqlQueryService"};
};

}  // namespace pkg_sql_socket_connection
