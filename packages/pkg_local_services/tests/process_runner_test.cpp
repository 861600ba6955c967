/*
 * Runs QtProcessRunner against real shell scripts and checks what comes back: exit code and both
 * output streams, or an exception for a failed start, a timeout or a requested stop. The two kill
 * tests share a script that starts a child and records both process ids, which are then polled to
 * show that neither process is left. The final test covers findExecutable, the search for a
 * program in a list of folders.
 */
#include "pkg_local_services/process_runner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <stop_token>
#include <thread>
#include <utility>

#include "fake_tools.h"

namespace pkg_local_services {
namespace {

using namespace std::chrono_literals;
using testing::FakeTools;

// Signal 0 sends nothing and only tests whether the process exists. The errno test matters, since
// EPERM would mean a live process owned by someone else. A process that ended but was not reaped
// still counts as existing.
bool processGone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

TEST(ProcessRunnerTest, PassesArgumentsVerbatimAndCapturesBothStreams) {
  FakeTools tools;
  // Prints a bar after each argument, so the borders show: the three arguments give "a b|",
  // "$(touch nope); *|" and, for the empty one, a lone "|".
  auto tool = tools.onPath("echoer", "printf '%s|' \"$@\"; echo oops >&2; exit 3");
  QtProcessRunner runner;
  auto r = runner.run(tool, {"a b", "$(touch nope); *", ""}, 5s);
  // A non-zero exit code is an ordinary result, not an exception.
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.standardOutput, "a b|$(touch nope); *||");
  EXPECT_EQ(r.standardError, "oops\n");
  // The file would turn up in the working folder if a shell had expanded the argument.
  EXPECT_FALSE(QFile::exists("nope"));
}

TEST(ProcessRunnerTest, ToolThatCannotStartRaisesStartError) {
  FakeTools tools;
  auto badInterpreter = tools.write(tools.pathFolder(), "broken", "exit 0", "/nonexistent/sh");
  QtProcessRunner runner;
  // Two ways to fail: a script that exists but names a missing interpreter, and a path with no
  // file. Both must give the same kind of message.
  for (const std::string& program : {badInterpreter, tools.root() + "/missing"}) {
    try {
      runner.run(program, {}, 5s);
      ADD_FAILURE() << program << " started";
    } catch (const ProcessStartException& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Could not start " + program + ": ", 0), 0u)
          << e.what();
    }
  }
}

// A tool that starts a child and waits for it; both write their ids to `pids`.
std::string hangingTool(const FakeTools& tools, const std::string& pids) {
  // The child's id is written first and the script's is appended, the order in which readPids
  // reads them. `wait` keeps the script alive, so there are two processes to kill.
  return tools.onPath("hang", "sleep 30 & echo $! > " + pids + "; echo $$ >> " + pids + "; wait");
}

// Both ids, once both are written.
std::pair<long, long> readPids(const std::string& pids) {
  // The zeros stand for "not written yet": a missing or half-filled file leaves them in place,
  // which the stop test uses to wait.
  long child = 0, script = 0;
  std::ifstream(pids) >> child >> script;
  return {child, script};
}

void expectToolAndChildGone(const std::string& pids) {
  const auto [child, script] = readPids(pids);
  // An id of 0 would make kill() address the test's own process group, so the ids are checked
  // before use.
  ASSERT_GT(child, 0);
  ASSERT_GT(script, 0);
  // The script is reaped by the runner; its background child is reaped by init.
  EXPECT_TRUE(processGone(static_cast<pid_t>(script)));
  // Init may take a moment to reap the child, so this polls up to 100 times at 20 ms, about 2
  // seconds.
  for (int i = 0; i < 100 && !processGone(static_cast<pid_t>(child)); ++i) ::usleep(20000);
  EXPECT_TRUE(processGone(static_cast<pid_t>(child)));
}

TEST(ProcessRunnerTest, HangingToolIsKilledWithWhatItStarted) {
  FakeTools tools;
  std::string pids = tools.root() + "/pids";
  auto tool = hangingTool(tools, pids);
  QtProcessRunner runner;
  try {
    runner.run(tool, {"x"}, 300ms);
    FAIL() << "no timeout";
  } catch (const ProcessTimeoutException& e) {
    EXPECT_EQ(std::string(e.what()), tool + " x did not finish within 300 ms and was stopped");
  }
  expectToolAndChildGone(pids);
}

TEST(ProcessRunnerTest, StopKillsTheToolWithWhatItStarted) {
  FakeTools tools;
  std::string pids = tools.root() + "/pids";
  auto tool = hangingTool(tools, pids);
  QtProcessRunner runner;
  std::stop_source stop;
  // Stops once the tool and its child run, far inside the deadline.
  std::thread stopper([&] {
    while (readPids(pids).second == 0) ::usleep(5000);
    // Asking only after both ids are in the file ensures there is a child to be killed along with
    // the script.
    stop.request_stop();
  });
  try {
    runner.run(tool, {"x"}, std::chrono::hours(1), stop.get_token());
    // Records the failure without leaving the test as FAIL() would, because the thread below must
    // still be joined; destroying a joinable std::thread ends the program.
    ADD_FAILURE() << "not stopped";
  } catch (const ProcessStoppedException& e) {
    EXPECT_EQ(std::string(e.what()), tool + " x was stopped before its end");
  }
  stopper.join();
  expectToolAndChildGone(pids);
}

TEST(ProcessRunnerTest, CapturedOutputIsCapped) {
  FakeTools tools;
  // Both streams get more than the limit, 300000 and 100000 bytes. Exit code 0 shows that the tool
  // still runs to its end, with the surplus dropped.
  auto tool = tools.onPath(
      "chatty", "head -c 300000 /dev/zero | tr '\\0' a; head -c 100000 /dev/zero | tr '\\0' b >&2");
  QtProcessRunner runner;
  auto r = runner.run(tool, {}, 10s);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardOutput, std::string(kCapturedOutputLimit, 'a'));
  EXPECT_EQ(r.standardError, std::string(kCapturedOutputLimit, 'b'));
}

TEST(FindExecutableTest, FirstExecutableFileInAbsoluteFoldersWins) {
  FakeTools tools;
  std::string a = tools.pathFolder(), b = tools.serviceFolder();
  auto inB = tools.inService("tool");
  tools.inService("plain");
  ::chmod((b + "/plain").c_str(), 0644);
  tools.onPath("plain");
  QDir(QString::fromStdString(a)).mkpath("dirtool");
  tools.inService("dirtool");
  // The expected result is the link's own path, not the file it points to.
  QFile::link(QString::fromStdString(inB), QString::fromStdString(a + "/linked"));

  struct Case {
    std::string name;
    std::vector<std::string> folders;
    std::optional<std::string> expected;
  } cases[] = {
      {"tool", {a, b}, inB},
      {"tool", {b + "/", a}, b + "/tool"},
      {"plain", {b, a}, a + "/plain"},      // not executable in b
      {"dirtool", {a, b}, b + "/dirtool"},  // a folder of that name is no program
      {"linked", {a}, a + "/linked"},
      {"path/tool", {tools.root()}, std::nullopt},
      {"", {a}, std::nullopt},
      {"missing", {a, b}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(findExecutable(c.name, c.folders), c.expected) << c.name;

  // Relative folders (the working folder among them) are never searched.
  QString previous = QDir::currentPath();
  // The working folder now holds `tool`, so "" or "." would find it if relative folders were
  // searched. Without this change of folder the check would prove nothing.
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(b)));
  EXPECT_EQ(findExecutable("tool", {"", ".", "service"}), std::nullopt);
  // The working folder belongs to the whole process, so it is put back for the tests that follow.
  QDir::setCurrent(previous);
}

}  // namespace
}  // namespace pkg_local_services
