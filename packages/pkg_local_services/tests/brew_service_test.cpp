/*
 * Tests the brew service against shell scripts that stand in for brew, both directly and through
 * the background check. Each case sets up temporary folders, runs the real process runner, and
 * looks at the answer and the captured log. Background answers arrive as queued events, so the
 * tests must run the event loop to see them.
 */
#include "pkg_local_services/brew_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <memory>

#include "fake_tools.h"
#include "pkg_local_services/local_services.h"

namespace pkg_local_services {
namespace {

using testing::FakeTools;
using testing::LogCapture;
using testing::notPresentMessage;
using testing::waitFor;

class BrewServiceTest : public ::testing::Test {
 protected:
  // Runs the background check and waits for its answer.
  std::optional<bool> checkAsync(BrewService& brew) {
    // Destroyed on return, so an answer that comes after the wait is not delivered into the local
    // variable.
    QObject context;
    std::optional<bool> answer;
    brew.checkOutdatedAsync(&context, [&](bool outdated) { answer = outdated; });
    waitFor([&] { return answer.has_value(); });
    return answer;
  }

  // The order matters: the settings point into the folders of tools, and brew refers to an object
  // owned by services.
  FakeTools tools;
  LocalServices services{tools.settings()};
  BrewService& brew = services.brew();
};

TEST_F(BrewServiceTest, MissingBrewRaisesItsHintAndIsCheckedAgain) {
  EXPECT_EQ(notPresentMessage([&] { brew.isPresent(); }), installHint(LocalService::brew));
  EXPECT_FALSE(brew.presence().has_value());
  // Without a successful presence check the query refuses to run, whatever is installed.
  EXPECT_EQ(notPresentMessage([&] { brew.hasOutdatedFormulae(); }),
            "BrewService is not initialized.");
  // The same service object must now find the script, which shows that the failed search was not
  // remembered.
  auto path = tools.onPath("brew");
  EXPECT_TRUE(brew.isPresent());
  EXPECT_EQ(brew.commandPath(), path);
}

TEST_F(BrewServiceTest, OutdatedFormulaeAreReadFromItsOutput) {
  struct Case {
    std::string script;
    bool outdated;
    std::vector<std::string> logged;
  } cases[] = {
      {"exit 0", false, {}},
      {"printf '\\n\\n'", false, {}},
      {"printf 'qpdf\\n\\npoppler\\n'", true, {"Outdated: qpdf, poppler"}},
  };
  // Each case has its own folders and services, so no presence or path carries over.
  for (const auto& c : cases) {
    FakeTools local;
    // Any arguments other than exactly "outdated" end the script without output, which fails the
    // case that expects formulae.
    auto path = local.inService("brew", "[ \"$*\" = outdated ] || exit 9\n" + c.script);
    LocalServices fresh(local.settings());
    ASSERT_TRUE(fresh.brew().isPresent());
    LogCapture log;
    EXPECT_EQ(fresh.brew().hasOutdatedFormulae(), c.outdated) << c.script;
    auto lines = log.messages("BrewService");
    // One record for the command itself, plus one for the list when there is something to list.
    ASSERT_EQ(lines.size(), 1 + c.logged.size()) << c.script;
    EXPECT_NE(lines[0].find("([PROCESS] " + path + " outdated)"), std::string::npos) << lines[0];
    for (std::size_t i = 0; i < c.logged.size(); ++i)
      EXPECT_NE(lines[1 + i].find("(" + c.logged[i] + ")"), std::string::npos) << lines[1 + i];
  }
}

TEST_F(BrewServiceTest, BackgroundCheckAnswersOutdated) {
  tools.inService("brew", "echo qpdf");
  EXPECT_EQ(checkAsync(brew), true);
}

// A missing brew is an ordinary state for the background check: the answer is false and nothing is
// logged.
TEST_F(BrewServiceTest, BackgroundCheckIsQuietWithoutBrew) {
  LogCapture log;
  EXPECT_EQ(checkAsync(brew), false);
  EXPECT_TRUE(log.records.empty());
}

// The first script is an executable file, so the presence check passes, but its interpreter does
// not exist and the start fails. The second outlives the 500 ms limit from the fake settings.
TEST_F(BrewServiceTest, BackgroundCheckWarnsWhenBrewCannotRunToTheEnd) {
  struct Case {
    std::string interpreter, body, warning;
  } cases[] = {
      {"/nonexistent/sh", "exit 0", "Could not start "},
      {"/bin/sh", "exec sleep 30", "did not finish within 500 ms and was stopped"},
  };
  for (const auto& c : cases) {
    FakeTools local;
    local.write(local.serviceFolder(), "brew", c.body, c.interpreter);
    LocalServices fresh(local.settings());
    LogCapture log;
    EXPECT_EQ(checkAsync(fresh.brew()), false);
    bool warned = false;
    for (const auto& r : log.records)
      warned = warned || (r.level == pkg_core::Level::WARNING && r.loggerName == "BrewService" &&
                          r.message.find(c.warning) != std::string::npos);
    EXPECT_TRUE(warned) << c.warning;
  }
}

// With an hour's deadline, only the stop request can end the script in time. The test then checks
// that the process is gone and that no warning was logged.
TEST_F(BrewServiceTest, QuitOrAGoneContextEndsTheBackgroundCheckAtOnce) {
  struct Case {
    const char* name;
    bool quit;  // else the context goes
  } cases[] = {{"application quits", true}, {"context destroyed", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTools local;
    const std::string pidFile = local.root() + "/pid";
    // exec keeps the process id, so the id written by the shell is also that of the sleep.
    local.inService("brew", "echo $$ > " + pidFile + "; exec sleep 600");
    ServiceSettings settings = local.settings();
    settings.backgroundTimeout = std::chrono::hours(1);
    LocalServices fresh(settings);
    auto context = std::make_unique<QObject>();
    bool answered = false;
    fresh.brew().checkOutdatedAsync(context.get(), [&](bool) { answered = true; });
    // Waits until the file has content, which proves the script is running before the stop is
    // triggered.
    waitFor([&] { return std::ifstream(pidFile).peek() != EOF; });
    qint64 pid = 0;
    std::ifstream(pidFile) >> pid;
    ASSERT_GT(pid, 0);
    LogCapture log;
    if (c.quit) {
      // Posted, so that quit is called from inside exec; a quit before the loop starts would have
      // no effect.
      QTimer::singleShot(0, [] { QCoreApplication::quit(); });
      QCoreApplication::exec();
    } else {
      context.reset();
    }
    // What the application's end waits for; with the check still running this
    // would be the hour of its deadline.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    // Signal 0 sends nothing and only tests whether the process exists; ESRCH means it has ended
    // and been reaped.
    EXPECT_TRUE(::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH);
    // Runs the delivery that the pool thread posted. After a quit the context still exists, so the
    // answer arrives.
    QCoreApplication::processEvents();
    EXPECT_EQ(answered, c.quit);  // a context that is gone hears nothing
    for (const auto& r : log.records) EXPECT_NE(r.level, pkg_core::Level::WARNING) << r.message;
  }
}

}  // namespace
}  // namespace pkg_local_services
