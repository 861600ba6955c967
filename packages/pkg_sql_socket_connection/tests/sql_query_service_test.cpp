/*
 * Tests the SQL query service against real child processes: a small shell script installed under
 * the name mono plays the connector, and what it did is read back from files it writes, captured
 * output, log lines and the state of its process id. The fixture installs a service and turns its
 * callback-based calls into blocking ones. A start needs an install followed by a positive
 * presence check; after that the script can be swapped between starts without checking again. The
 * later tests are about endings: a stop, a port already taken, an ignored termination signal and
 * an application quit must each leave no process behind.
 */
#include "pkg_sql_socket_connection/sql_query_service.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>

#include "fake_tools.h"

namespace pkg_sql_socket_connection {
namespace {

using namespace std::chrono_literals;
using pkg_local_services::LocalService;
using pkg_local_services::LocalServiceNotPresentException;
using pkg_local_services::LocalServices;
using pkg_local_services::testing::FakeTools;
using pkg_local_services::testing::LogCapture;
using pkg_local_services::testing::notPresentMessage;
using pkg_local_services::testing::waitFor;

// Relative to the bundle's data folder. The tests put it below both "exe/data/" and the
// App.framework resources folder.
const std::string kAssets = "assets/packages/pkg_sql_socket_connection";

// Signal 0 delivers nothing and only asks whether the pid exists. ESRCH is the one answer that
// means it does not; a permission error would mean it does. An ended child that nobody has reaped
// still counts as existing.
bool processGone(qint64 pid) { return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH; }

// Gone, or a zombie: an orphan is reaped by init, which a container may lack.
bool processEnded(qint64 pid) {
  if (processGone(pid)) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state letter follows the command name, which is in parentheses and may itself hold spaces
  // or parentheses, hence the search from the end. In "42 (sleep) Z 1" the last ')' is at index 9
  // and the state at 11. If the file can't be read, the line stays empty and the answer is false.
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

class SqlQueryServiceTest : public ::testing::Test {
 protected:
  // A fake `mono` that runs `body` with the connector path and port as $1 and $2,
  // and the connector program in the Windows-style bundle folder.
  SqlQueryService& present(const std::string& body) {
    tools.inService("mono", body);
    QDir(QString::fromStdString(tools.root()))
        .mkpath(QString::fromStdString("exe/data/" + kAssets + "/bin/macos"));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the presence check looks for it.
    std::ofstream(tools.root() + "/exe/data/" + kAssets + "/bin/macos/Quillon.exe") << "connector";
    SqlQueryService& sql = install({});
    // More than an assertion: start and stop throw until a check has succeeded.
    EXPECT_TRUE(sql.isPresent());
    return sql;
  }
  // Passing {} gives an empty optional, meaning that no environment folder is set.
  SqlQueryService& install(std::optional<std::string> environmentFolder) {
    ConnectorSettings connector;
    connector.executableFolder = tools.root() + "/exe";
    connector.environmentFolder = std::move(environmentFolder);
    connector.startWait = 300ms;
    connector.stopWait = 300ms;
    return SqlQueryService::install(services, connector);
  }
  // Gives the pid, -1 when the service reports a failed start, or -2 when no answer came in time.
  // The -2 fails both kinds of caller, those expecting a positive pid and those expecting -1.
  qint64 start(SqlQueryService& sql) {
    std::optional<qint64> pid;
    sql.start(SqlApplicationPorts::example, &context, [&](qint64 id) { pid = id; });
    EXPECT_FALSE(pid.has_value());  // completes later, never inside the call
    waitFor([&] { return pid.has_value(); });
    return pid.value_or(-2);
  }
  void stop(SqlQueryService& sql) {
    bool stopped = false;
    sql.stop(&context, [&] { stopped = true; });
    waitFor([&] { return stopped; });
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(stopped);
  }

  // The order matters: services is built from the settings of tools, so tools must come first, and
  // it is then also destroyed last.
  FakeTools tools;
  LocalServices services{tools.settings()};
  QObject context;
};

TEST(SqlApplicationPortsTest, PortAndTextForm) {
  EXPECT_EQ(port(SqlApplicationPorts::example), 10980);
  EXPECT_EQ(toString(SqlApplicationPorts::example), "SqlApplicationPorts.example");
}

TEST_F(SqlQueryServiceTest, MissingMonoRaisesItsHintThroughRequire) {
  SqlQueryService& sql = install({});
  EXPECT_EQ(notPresentMessage([&] { services.check({LocalService::sqlQuery}); }),
            pkg_local_services::installHint(LocalService::sqlQuery) + "\n");
  EXPECT_EQ(sql.presence(), false);
}

// The last two cases create a bundle folder without a connector while the environment folder has a
// good one. The bundle path must still be reported, with presence false: an existing bundle folder
// wins even when it is incomplete.
TEST_F(SqlQueryServiceTest, ConnectorFolderComesFromTheBundleOrAnAbsoluteEnvironmentFolder) {
  tools.inService("mono");
  std::string env = tools.root() + "/env";
  QDir(QString::fromStdString(tools.root())).mkpath("env/bin/macos");
  QDir(QString::fromStdString(tools.root())).mkpath("exe");
  std::ofstream(env + "/bin/macos/Quillon.exe") << "connector";
  struct Case {
    std::string bundle;  // made below the executable's folder, when not empty
    std::optional<std::string> environment;
    std::string connectorPath;
    bool present;
  } cases[] = {
      {"", env + "/", env + "/bin/macos/Quillon.exe", true},
      {"", env, env + "/bin/macos/Quillon.exe", true},
      {"", std::nullopt, "", false},        // no fall-back to the working folder
      {"", std::string("env"), "", false},  // relative
      {"", env + "/missing", "", false},    // not a folder
      {"data/" + kAssets, env, tools.root() + "/exe/data/" + kAssets + "/bin/macos/Quillon.exe",
       false},
      {"../Frameworks/App.framework/Resources/" + kAssets, env,
       tools.root() + "/exe/../Frameworks/App.framework/Resources/" + kAssets +
           "/bin/macos/Quillon.exe",
       false},
  };
  // The working folder holds a connector that must never be picked up.
  QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(env)));
  for (const auto& c : cases) {
    if (!c.bundle.empty())
      QDir(QString::fromStdString(tools.root() + "/exe")).mkpath(QString::fromStdString(c.bundle));
    // A new registry for each case, so that no earlier check result carries over.
    LocalServices fresh(tools.settings());
    ConnectorSettings connector;
    connector.executableFolder = tools.root() + "/exe";
    connector.environmentFolder = c.environment;
    SqlQueryService& sql = SqlQueryService::install(fresh, connector);
    EXPECT_EQ(sql.isPresent(), c.present) << c.bundle << " " << c.environment.value_or("-");
    EXPECT_EQ(sql.connectorPath(), c.connectorPath)
        << c.bundle << " " << c.environment.value_or("-");
    // Holds in every case, since mono is found independently of the connector.
    EXPECT_EQ(sql.monoPath(), tools.serviceFolder() + "/mono");
    // Removes the bundle folders again so the next case starts without them. This works because
    // they are empty; rmpath leaves folders that have content.
    if (!c.bundle.empty())
      QDir(QString::fromStdString(tools.root() + "/exe")).rmpath(QString::fromStdString(c.bundle));
  }
  // Reached even when a case fails, because the loop uses only EXPECT, which does not return.
  QDir::setCurrent(previous);
}

// Tells two refusals apart: "not initialized" before any check has run, and "not available" after
// a check that found something missing. Both are thrown from the call itself.
TEST_F(SqlQueryServiceTest, StartAndStopNeedAPositiveCheck) {
  SqlQueryService& sql = install({});
  auto startIt = [&] { sql.start(SqlApplicationPorts::example, &context, [](qint64) {}); };
  auto stopIt = [&] { sql.stop(&context, [] {}); };
  EXPECT_EQ(notPresentMessage(startIt), "SqlQueryService is not initialized.");
  EXPECT_EQ(notPresentMessage(stopIt), "SqlQueryService is not initialized.");
  tools.inService("mono");
  EXPECT_FALSE(sql.isPresent());  // mono without the connector program
  EXPECT_EQ(notPresentMessage(startIt), "SqlQueryService is not available.");
  EXPECT_EQ(notPresentMessage(stopIt), "SqlQueryService is not available.");
}

TEST_F(SqlQueryServiceTest, StartRunsTheConnectorOnThePortAndStopEndsIt) {
  std::string args = tools.root() + "/args";
  // The script writes one argument per line, then uses exec so that the sleeping process keeps the
  // pid that start reported.
  SqlQueryService& sql =
      present("printf '%s\\n' \"$@\" > " + args + "; echo listening; exec sleep 30");
  // Must exist before the start, whose command line is looked up in it below.
  LogCapture log;
  qint64 pid = start(sql);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(sql.holdsProcess());
  std::ifstream in(args);
  std::string connector, port;
  std::getline(in, connector);
  std::getline(in, port);
  EXPECT_EQ(connector, sql.connectorPath());
  EXPECT_EQ(port, "10980");
  EXPECT_EQ(sql.capturedOutput(), "listening\n");
  auto lines = log.messages("SqlQueryService");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("([PROCESS] " + sql.monoPath() + " " + sql.connectorPath() + " 10980)"),
            std::string::npos)
      << lines[0];

  stop(sql);
  EXPECT_FALSE(sql.holdsProcess());
  // No waiting here: when stop completes, the process must already have ended and been reaped.
  EXPECT_TRUE(processGone(pid));
}

TEST_F(SqlQueryServiceTest, PortInUseStopsTheConnector) {
  SqlQueryService& sql = present("exit 0");
  std::string pidFile = tools.root() + "/pid";
  // One message goes to stderr and the other to stdout; both streams must be recognised.
  for (std::string printed : {"echo 'bind: Address already in use' >&2",
                              "echo 'Unhandled Exception: System.Net.Sockets.SocketException'"}) {
    tools.inService("mono", "echo $$ > " + pidFile + "; " + printed + "; exec sleep 30");
    EXPECT_EQ(start(sql), -1) << printed;
    EXPECT_FALSE(sql.holdsProcess());
    qint64 pid = 0;
    std::ifstream(pidFile) >> pid;
    // If the file could not be read, pid is still 0, which kill would take as the test's own
    // process group.
    ASSERT_GT(pid, 0);
    waitFor([&] { return processGone(pid); });
    EXPECT_TRUE(processGone(pid)) << printed;
  }
}

TEST_F(SqlQueryServiceTest, ConnectorThatEndsByItselfIsNotHeld) {
  SqlQueryService& sql = present("exit 1");
  EXPECT_EQ(start(sql), -1);
  EXPECT_FALSE(sql.holdsProcess());
  // Created after the start, so only what the stop logs is counted.
  LogCapture log;
  stop(sql);  // nothing runs: nothing is signalled
  EXPECT_TRUE(log.records.empty());
}

TEST_F(SqlQueryServiceTest, StopWithNoProcessOnlyCompletes) {
  SqlQueryService& sql = present("exec sleep 30");
  LogCapture log;
  stop(sql);
  EXPECT_FALSE(sql.holdsProcess());
  EXPECT_TRUE(log.records.empty());
}

TEST_F(SqlQueryServiceTest, ConnectorIgnoringTerminationIsLoggedAndKilled) {
  std::string pidFile = tools.root() + "/pid";
  SqlQueryService& sql =
      present("trap '' TERM; echo $$ > " + pidFile + "; while :; do sleep 0.05; done");
  qint64 pid = start(sql);
  ASSERT_GT(pid, 0);
  // Begins after the start, so the single expected line can only come from the stop.
  LogCapture log;
  stop(sql);
  auto lines = log.messages("SqlQueryService");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(SqlQueryService could not be killed...)"), std::string::npos)
      << lines[0];
  waitFor([&] { return processGone(pid); });
  EXPECT_TRUE(processGone(pid));
}

TEST_F(SqlQueryServiceTest, ConnectorStillRunningIsEndedWhenTheApplicationQuits) {
  std::string pidFile = tools.root() + "/pid";
  struct Case {
    const char* name;
    std::string body;
    bool stopFirst;  // a window-close stop still under way at the quit
  } cases[] = {
      {"running", "echo $$ > " + pidFile + "; exec sleep 30", false},
      {"ignores termination",
       "trap '' TERM; echo $$ > " + pidFile + "; while :; do sleep 0.05; done", false},
      {"stop under way", "trap '' TERM; echo $$ > " + pidFile + "; while :; do sleep 0.05; done",
       true},
  };
  SqlQueryService& sql = present("exit 0");
  for (const Case& c : cases) {
    tools.inService("mono", c.body);
    const qint64 pid = start(sql);
    ASSERT_GT(pid, 0) << c.name;
    // Not awaited: the script ignores termination, so this stop is still waiting when the
    // application quits.
    if (c.stopFirst) sql.stop(&context, [] {});
    // Queued rather than called directly, because quit() has no effect before exec() is running.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();  // returns after the application's quit signal
    EXPECT_FALSE(sql.holdsProcess()) << c.name;
    // Checked without waiting, as no event loop runs any more: the process must be gone by the
    // time exec() returns.
    EXPECT_TRUE(processGone(pid)) << c.name;
  }
}

TEST_F(SqlQueryServiceTest, AWrapperThatDoesNotExecLeavesNoConnectorBehind) {
  const std::string childFile = tools.root() + "/child";
  // The wrapper waits for the connector instead of becoming it.
  const std::string wrapper = "sh -c 'echo $$ > " + childFile + "; exec sleep 30'";
  struct Case {
    const char* name;
    std::string body;
    std::function<void(SqlQueryService&)> end;
  } cases[] = {
      {"stop", wrapper,
       [&](SqlQueryService& sql) {
         ASSERT_GT(start(sql), 0);
         stop(sql);
       }},
      {"port in use", "echo 'bind: Address already in use' >&2; " + wrapper,
       [&](SqlQueryService& sql) { EXPECT_EQ(start(sql), -1); }},
      {"quit", wrapper,
       [&](SqlQueryService& sql) {
         ASSERT_GT(start(sql), 0);
         QTimer::singleShot(0, [] { QCoreApplication::quit(); });
         QCoreApplication::exec();
       }},
  };
  SqlQueryService& sql = present("exit 0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise a case whose script never ran would read the pid left by the previous one.
    std::remove(childFile.c_str());
    tools.inService("mono", c.body);
    c.end(sql);
    EXPECT_FALSE(sql.holdsProcess());
    qint64 child = 0;
    std::ifstream(childFile) >> child;
    // Also guards the kill below: with 0, SIGKILL would hit the test's own process group.
    ASSERT_GT(child, 0);
    // Each end completes only once the whole group has ended.
    EXPECT_TRUE(processEnded(child));
    // Cleans up after a failed expectation, so the sleep does not outlive the test.
    if (!processEnded(child)) ::kill(static_cast<pid_t>(child), SIGKILL);
  }
}

TEST_F(SqlQueryServiceTest, CapturedOutputIsCapped) {
  SqlQueryService& sql = present("head -c 200000 /dev/zero | tr '\\0' x; exec sleep 30");
  ASSERT_GT(start(sql), 0);
  // Output may still be arriving after the start, so this waits for the limit to be reached. The
  // equality that follows then fails if even one character more was kept.
  waitFor([&] { return sql.capturedOutput().size() >= pkg_local_services::kCapturedOutputLimit; });
  EXPECT_EQ(sql.capturedOutput(), std::string(pkg_local_services::kCapturedOutputLimit, 'x'));
  stop(sql);
}

}  // namespace
}  // namespace pkg_sql_socket_connection
