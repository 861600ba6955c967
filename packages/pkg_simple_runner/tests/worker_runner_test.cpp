/*
 * Drives the run controller from Start to the end of a run, with jobs on a background worker and
 * real files in a temporary folder. A job reports through its message port, and the controller
 * turns what arrives into log lines, trail crumbs and bus events. The fixture wires a controller
 * to its own bus, form, queue and worker, and records the ready events, run ends and toasts. Since
 * process() returns before the job is done, a test waits with run(), waitFor() or settle() before
 * it reads results. The log and the trail live in the static RunLog and outlast a controller, so
 * tests that compare the whole log clear it or rely on the clearing at Start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "folder_marks.h"
#include "pkg_core_ui/platform_util.h"
#include "pkg_simple_runner/send_port_extension.h"
#include "pkg_simple_runner/simple_runner_page_controller.h"
#include "pkg_simple_runner/traced_error.h"
#include "pkg_simple_runner/worker_runner_controller.h"
#include "runner_test_support.h"

namespace pkg_simple_runner {
namespace {

using pkg_core::ErrorSeverity;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;
using namespace std::chrono_literals;
using namespace pkg_simple_runner::testing;

// The last line a failed run shows in English, after "." and "Error". A stopped run ends with its
// own "Stopped" line instead.
const std::string kAborted = "Processing is aborted, output may be incomplete (or removed)!";

using pkg_core::test_support::setMark;

// ---------------------------------------------------------------- the model

TEST(WorkerRunnerModel, FormatsDurations) {
  struct Case {
    std::int64_t ms;
    const char* text;
  };
  // Zero and negative durations count as unknown and give "--". Hours are not wrapped into days,
  // so 25 hours stay "25". The last three decimals are zeros because the input is in milliseconds:
  // 3723004 is 3600000 + 2 * 60000 + 3000 + 4, which reads "1:02:03.004000".
  for (const Case& c : {Case{0, "--"}, Case{-5, "--"}, Case{1, "0:00:00.001000"},
                        Case{5123, "0:00:05.123000"}, Case{3723004, "1:02:03.004000"},
                        Case{25 * 3600000LL + 59 * 60000 + 59999, "25:59:59.999000"}}) {
    EXPECT_EQ(WorkerRunnerModel::formattedDuration(c.ms), c.text) << c.ms;
  }
}

// Six crumbs still fit as they are. From the seventh on, the ellipsis takes one of the six places,
// so with seven crumbs both c1 and c2 disappear and c3 to c7 remain.
TEST(WorkerRunnerModel, TrimsTheTrailToEllipsisAndTheFiveNewest) {
  struct Case {
    int crumbs;
    std::vector<std::string> shown;
  };
  for (const Case& c : {Case{6, {"c1", "c2", "c3", "c4", "c5", "c6"}},
                        Case{7, {"...", "c3", "c4", "c5", "c6", "c7"}},
                        Case{9, {"...", "c5", "c6", "c7", "c8", "c9"}}}) {
    WorkerRunnerModel model(std::nullopt);
    int notified = 0;
    model.addListener([&] { ++notified; });
    // The trail is static and may hold crumbs of an earlier test. This call also accounts for the
    // extra notification in the count below: seven crumbs give eight.
    model.clear();
    for (int i = 1; i <= c.crumbs; ++i) model.addCrumb(BreadCrumb{"c" + std::to_string(i), false});
    EXPECT_EQ(crumbTexts(), c.shown) << c.crumbs;
    EXPECT_EQ(notified, c.crumbs + 1);
  }
  // A crumb that merely reads "..." is no ellipsis: it is trimmed like any other.
  WorkerRunnerModel model(std::nullopt);
  model.clear();
  model.addCrumb(BreadCrumb{"...", false});
  // The plain "..." and c2 to c6 fill the six places, and c7 pushes out both the plain one and c2.
  // The text looks the same before and after, so just the flag on the front crumb tells that it is
  // now the real ellipsis.
  for (int i = 2; i <= 7; ++i) model.addCrumb(BreadCrumb{"c" + std::to_string(i), false});
  EXPECT_EQ(crumbTexts(), (std::vector<std::string>{"...", "c3", "c4", "c5", "c6", "c7"}));
  EXPECT_TRUE(RunLog::crumbs().front().ellipsis);
}

TEST(WorkerRunnerModel, HeaderNamesApplicationVersionUserAndHost) {
  // Host, kernel and user are read from the machine the test runs on, with "--" for a user name
  // that cannot be found, so the expected header holds on any host.
  const std::string tail = "@" + QSysInfo::machineHostName().toStdString() + " (" +
                           QSysInfo::kernelType().toStdString() + ")";
  const std::string user = pkg_core_ui::PlatformUtil::username().value_or("--");
  WorkerRunnerModel known(pkg_core::RVBuildVersion{"ardentis", "Build 2026-11-01 - 12:41:56",
                                                   "Revision 50988", "Version 0.0.13"});
  // The header takes the number out of "Version 0.0.13" and drops the word before it. Without a
  // build version both the application and the version become "--".
  EXPECT_EQ(known.logHeader(), "ardentis/0.0.13/" + user + tail);
  WorkerRunnerModel unknown(std::nullopt);
  EXPECT_EQ(unknown.logHeader(), "--/--/" + user + tail);
}

TEST(WorkerRunnerModel, AbortingNotifiesOnlyOnChangeAndClearResetsItSilently) {
  WorkerRunnerModel model(std::nullopt);
  int notified = 0;
  model.addListener([&] { ++notified; });
  // The first call changes the flag and notifies. The second finds it already set and must stay
  // silent, so the count remains 1.
  model.setAborting(true);
  model.setAborting(true);
  EXPECT_EQ(notified, 1);
  model.clear();  // one notification, not two
  EXPECT_FALSE(model.aborting());
  EXPECT_EQ(notified, 2);
}

// ----------------------------------------------------------- the controller

class WorkerRunnerTest : public ::testing::Test {
 protected:
  // The output is a name without extension; the log file's name is this name with ".log" added.
  // The folder has to exist before a Start, which refuses a missing one. Each ready event adds one
  // entry to all three lists, so their length also tells how many such events came.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    outputFolder = dir.path().toStdString() + "/out";
    std::filesystem::create_directories(outputFolder);
    form->setFile(outputFolder + "/KORVO vantor");
    readySub = bus.on<ReadyEvent>([this](const ReadyEvent& e) {
      readyEvents.push_back(e.aborted);
      readyWithErrors.push_back(e.withErrors);
      readyWithWarnings.push_back(e.withWarnings);
    });
  }

  // Builds a controller around the fixture's shared parts with the given job. A test can make
  // several in turn; their results then gather in the same lists, which is why loops over cases
  // clear the lists or compare sizes.
  std::unique_ptr<WorkerRunnerController> makeRunner(Worker::WorkerCallback job) {
    WorkerRunnerEnvironment env;
    env.bus = &bus;
    env.worker.workerCallback = std::move(job);
    // Counts how often a Start gets as far as collecting parameters. A refused Start leaves the
    // count as it was, which is how the tests tell a refusal from a run that began and then
    // failed.
    env.worker.parametersCallback = [this](QWidget*, FormParametersProvider&,
                                           const WorkerParameters& base) {
      ++parameterCalls;
      return base.clone();
    };
    env.formParameters = form;
    env.queue = queue;
    env.runControl = control;
    env.buildVersion = pkg_core::RVBuildVersion{"ardentis", "Build", "Revision", "Version 0.0.13"};
    // The member is read when the controller asks, not copied here, so a test can switch language
    // by assigning texts.
    env.texts = [this] { return texts; };
    // Bus and worker are passed as plain pointers into the fixture. The runners are locals of the
    // test bodies and are therefore destroyed before the fixture's members.
    env.backgroundWorker = &worker;
    env.portLinger = 20ms;
    auto runner = std::make_unique<WorkerRunnerController>(std::move(env));
    // These connections have no receiver object, so they last until the runner is destroyed. They
    // write into the fixture, which outlives it.
    QObject::connect(runner.get(), &WorkerRunnerController::runEnded,
                     [this](bool aborted) { ended.push_back(aborted); });
    QObject::connect(runner.get(), &WorkerRunnerController::toastRequested,
                     [this](const QString& m) { toasts.push_back(m.toStdString()); });
    return runner;
  }

  // Starts a run and waits for its end.
  void run(WorkerRunnerController& runner) {
    // The number of ends is taken before Start, so a second run in the same test waits for its own
    // end and is not satisfied by the first one's. The function must return void because
    // ASSERT_TRUE returns without a value.
    const std::size_t before = ended.size();
    runner.process();
    ASSERT_TRUE(waitFor([&] { return ended.size() > before; }));
  }

  // Follows outputFolder and not the form. A test that points the form to another folder has to
  // build that log path itself.
  std::string logFile() const { return outputFolder + "/KORVO vantor.log"; }

  // Takes at most as many lines as there are: asking for 5 of a log of 3 gives those 3, where an
  // unchecked subtraction would step before the beginning.
  static std::vector<std::string> tail(const std::vector<std::string>& all, std::size_t n) {
    return {all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
  }

  // Declared first, so the folder is removed last, after the worker and the other members that may
  // still use files in it are gone.
  QTemporaryDir dir;
  std::string outputFolder;
  RVEventBus bus;
  BackgroundWorker worker;
  std::shared_ptr<TestForm> form = std::make_shared<TestForm>();
  std::shared_ptr<QueueProvider> queue = std::make_shared<QueueProvider>();
  std::shared_ptr<const SimpleRunnerText> texts = std::make_shared<SimpleRunnerTextEn>();
  // Declared after bus, so the subscription is destroyed while the bus still exists.
  RVEventSubscription readySub;
  std::shared_ptr<RunControlProvider> control = std::make_shared<RunControlProvider>();
  // True for a run that failed or was stopped, false for one that ran to its end, even if that end
  // reports errors.
  std::vector<bool> readyEvents;
  std::vector<bool> readyWithErrors;
  std::vector<bool> readyWithWarnings;
  // One entry for each runEnded signal, with its aborted flag. The waits in this fixture watch the
  // size of this list to know that a run is over.
  std::vector<bool> ended;
  std::vector<std::string> toasts;
  int parameterCalls = 0;
};

TEST_F(WorkerRunnerTest, CleanRunShowsHeaderStartReadyAndWritesTheLogFile) {
  auto runner =
      makeRunner([](std::shared_ptr<WorkerParameters> p) { p->messagePort.send("working"); });
  run(*runner);
  const auto log = logMessages();
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0], runner->model().logHeader());
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 6),
            (std::vector<std::string>{".", "Start", ".", "working", "."}));
  // A run shorter than a millisecond has a duration of 0, which is formatted as "--", so both
  // forms are accepted. The pattern also expects the run to take less than a second.
  EXPECT_THAT(log[6], ::testing::MatchesRegex(R"(Ready \(0:00:00\.[0-9]{3}000\)|Ready \(--\))"));
  EXPECT_EQ(crumbTexts(), (std::vector<std::string>{"Start", "Ready"}));
  EXPECT_EQ(readyEvents, std::vector<bool>{false});
  EXPECT_FALSE(runner->isRunning());

  std::ifstream in(logFile());
  ASSERT_TRUE(in.good());
  std::vector<std::string> lines;
  // The file must hold the same lines in the same order as the log on screen, including the
  // closing "Ready" line. Equal sizes are asserted first because the loop indexes both.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), log.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], RunLog::store().messages()[i].toString());
  }
}

TEST_F(WorkerRunnerTest, ClosingLinesFollowWhatTheJobLogged) {
  // The worst thing logged decides the ending. A clean run ends on its timed "Ready" line; a
  // warning or an error turns that into "Ended" and adds "." and a bold summary in the matching
  // severity. The last case logs both a warning and an error, and the error wins.
  struct Case {
    const char* name;
    std::function<void(const SendPort&)> job;
    const char* timed;                 // the timed line starts so
    std::vector<std::string> closing;  // after the timed line
    const char* crumb;
    ErrorSeverity lastSeverity;
    bool lastBold;
  };
  const std::vector<Case> cases = {
      {"clean",
       [](const SendPort& p) { p.send("fine"); },
       "Ready (",
       {},
       "Ready",
       ErrorSeverity::info,
       false},
      // Files left out, say: the ending says so, never plain "Ready".
      {"warnings only",
       [](const SendPort& p) { SendPortExtension::sendWarning(p, "careful"); },
       "Ended (",
       {".", "Completed with warnings"},
       "Completed with warnings",
       ErrorSeverity::warning,
       true},
      // Errors (a failed write, say): nothing of the ending says "Ready".
      {"errors",
       [](const SendPort& p) {
         SendPortExtension::sendWarning(p, "careful");
         // Sent as plain text, with no severity given. The leading "Error" alone makes it an error
         // line, which is what moves the ending to "Completed with errors".
         p.send("Error: broken");
       },
       "Ended (",
       {".", "Completed with errors"},
       "Completed with errors",
       ErrorSeverity::error,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lists belong to the fixture and would otherwise still hold the events of the previous
    // cases, while the checks below expect exactly one entry.
    readyWithErrors.clear();
    readyWithWarnings.clear();
    auto runner =
        makeRunner([job = c.job](std::shared_ptr<WorkerParameters> p) { job(p->messagePort); });
    run(*runner);
    const auto log = logMessages();
    const auto timed = std::find_if(log.begin(), log.end(),
                                    [&](const std::string& m) { return m.starts_with(c.timed); });
    ASSERT_NE(timed, log.end());
    EXPECT_EQ(std::vector<std::string>(timed + 1, log.end()), c.closing);
    // Looks at the whole log and not just its end, so a stray "Ready" line before an "Ended" one
    // is caught too.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& m) { return m.starts_with("Ready"); }),
              std::string(c.timed) == "Ready (" ? 1 : 0);
    EXPECT_EQ(crumbTexts().back(), c.crumb);
    EXPECT_EQ(readyWithErrors, std::vector<bool>{std::string(c.name) == "errors"});
    // The two flags do not exclude each other: the case with errors also logged a warning, so both
    // are true there.
    EXPECT_EQ(readyWithWarnings, std::vector<bool>{std::string(c.name) != "clean"});
    const auto& last = RunLog::store().messages().back();
    EXPECT_EQ(last.severity(), c.lastSeverity);
    EXPECT_EQ(last.bold(), c.lastBold);
    EXPECT_TRUE(std::filesystem::exists(logFile()));
  }
}

TEST_F(WorkerRunnerTest, TracedFailureShowsMessageStackAndAbortLineWithoutLogFile) {
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters> p) {
    p->messagePort.send("half way");
    throw TracedError("boom");
  });
  // An old log file is put in place so that its absence at the end proves the run removed it.
  // Without it, the last check would also pass if the run merely wrote nothing.
  std::ofstream(logFile()) << "the previous run\n";
  run(*runner);

  const auto& entries = RunLog::store().messages();
  const auto boom = std::find_if(entries.begin(), entries.end(),
                                 [](const auto& e) { return e.message() == "boom"; });
  ASSERT_NE(boom, entries.end());
  EXPECT_EQ(boom->severity(), ErrorSeverity::error);
  EXPECT_TRUE(boom->bold());
  // The stack lines follow as plain error lines, then the closing three.
  ASSERT_GE(entries.end() - boom, 5);
  // Walks the stack lines between the message and the closing three. The size of at least 5
  // asserted before it (the message, one stack line, three closing lines) ensures that the loop
  // has something to check.
  for (auto it = boom + 1; it != entries.end() - 3; ++it) {
    EXPECT_EQ(it->severity(), ErrorSeverity::error);
    EXPECT_FALSE(it->bold());
    EXPECT_FALSE(it->message().empty());
  }
  EXPECT_THAT(tail(logMessages(), 3), ElementsAre(".", "Error", kAborted));
  EXPECT_EQ(crumbTexts().back(), "Error");
  // The toast carries the message alone; the stack goes to the log.
  EXPECT_EQ(toasts, std::vector<std::string>{"boom"});
  EXPECT_EQ(readyEvents, std::vector<bool>{true});
  EXPECT_EQ(ended, std::vector<bool>{true});
  // The flag is still set after the end of the run. It goes back to false when the model is
  // cleared.
  EXPECT_TRUE(runner->model().aborting());
  EXPECT_FALSE(std::filesystem::exists(logFile()));
}

TEST_F(WorkerRunnerTest, FailureWithoutStackShowsItsTextLinesAndNoToast) {
  std::ofstream(logFile()) << "the previous run\n";
  // An exception that is not a TracedError has no stack to show. Its text is split at the line
  // break into two log entries, and no toast is asked for.
  auto runner =
      makeRunner([](std::shared_ptr<WorkerParameters>) { throw std::runtime_error("bad\nthing"); });
  run(*runner);
  EXPECT_THAT(tail(logMessages(), 5), ElementsAre("bad", "thing", ".", "Error", kAborted));
  const auto& entries = RunLog::store().messages();
  // The "." among the last five is a separator, so its severity is not part of the check.
  for (auto it = entries.end() - 5; it != entries.end(); ++it) {
    if (it->message() == ".") continue;
    EXPECT_EQ(it->severity(), ErrorSeverity::error);
    EXPECT_FALSE(it->bold());
  }
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(readyEvents, std::vector<bool>{true});
  EXPECT_FALSE(std::filesystem::exists(logFile())) << "the previous run's log is gone too";
}

TEST_F(WorkerRunnerTest, ABusEventReachesSubscribersBeforeTheNextPortMessage) {
  // Progress republished from the port must be seen before the crumb sent after it.
  std::vector<std::size_t> crumbsAtProgress;
  // The handler reads the length of the trail at the moment the event arrives. If events were
  // delivered one message late, the counts would be 2 and 3, because each crumb would already be
  // there.
  auto sub = bus.on<ProgressEvent>(
      [&](const ProgressEvent&) { crumbsAtProgress.push_back(RunLog::crumbs().size()); });
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters> p) {
    SendPortExtension::sendProgress(p->messagePort, 1, 3);
    SendPortExtension::sendBreadCrumb(p->messagePort, "a");
    SendPortExtension::sendProgress(p->messagePort, 2, 3);
    SendPortExtension::sendBreadCrumb(p->messagePort, "b");
  });
  run(*runner);
  EXPECT_EQ(crumbsAtProgress, (std::vector<std::size_t>{1, 2}));  // "Start", then "a"

  // The clear fired at Start empties the log before the header is appended.
  run(*runner);
  const auto log = logMessages();
  EXPECT_EQ(log.front(), runner->model().logHeader());
  EXPECT_EQ(std::count(log.begin(), log.end(), runner->model().logHeader()), 1);
  // The clearing at Start covers the trail as well: after two runs it holds the crumbs of the
  // second one alone, not eight.
  EXPECT_EQ(crumbTexts(), (std::vector<std::string>{"Start", "a", "b", "Ready"}));
}

TEST_F(WorkerRunnerTest, StartPressedAgainDuringARunStartsNothing) {
  std::promise<void> release;
  // A shared future can be waited on again and again and can be copied into the job. Once released
  // it stays ready, so the second run at the end of this test passes the wait at once.
  std::shared_future<void> released = release.get_future().share();
  // Raised on the worker's thread and read by the test, hence atomic.
  std::atomic<int> jobs = 0;
  auto runner = makeRunner([&, released](std::shared_ptr<WorkerParameters>) {
    ++jobs;
    released.wait();
  });
  runner->process();
  runner->process();  // before the busy event has even arrived
  settle();
  runner->process();  // while the job runs
  EXPECT_TRUE(runner->isRunning());
  release.set_value();
  ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
  // Gives a run that was wrongly queued by one of the extra presses time to show itself before the
  // counts are compared.
  settle();
  EXPECT_EQ(parameterCalls, 1);
  EXPECT_EQ(jobs, 1);
  EXPECT_EQ(ended.size(), 1u);

  run(*runner);  // released at the end of the run
  EXPECT_EQ(parameterCalls, 2);
}

TEST_F(WorkerRunnerTest, InvalidFormStartsNothingAndSaysSoInOneLine) {
  // A good run comes first so that the log and the trail have content. The refusal must add its
  // one line to them and must not clear them as a real Start does.
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters> p) { p->messagePort.send("x"); });
  run(*runner);
  auto expected = logMessages();
  const auto crumbsBefore = crumbTexts();
  form->valid = false;
  runner->process();
  settle();
  // The form is validated on each press: once for the good run and once for the refused one.
  EXPECT_EQ(form->validations, 2);
  EXPECT_FALSE(runner->isRunning());
  expected.push_back("Not started: nothing to process yet");
  EXPECT_EQ(logMessages(), expected);
  EXPECT_EQ(RunLog::store().messages().back().severity(), ErrorSeverity::warning);
  EXPECT_EQ(crumbTexts(), crumbsBefore);
  EXPECT_EQ(parameterCalls, 1);
}

TEST_F(WorkerRunnerTest, AnOutputFolderThatCannotBeWrittenIsNamedAndNoRunStarts) {
  struct Case {
    const char* name;
    std::function<void(const std::string& folder)> spoil;
    std::function<void()> restore;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"removed", [](const std::string& f) { std::filesystem::remove_all(f); }, [] {},
       "No such file or directory"},
      {"a file in its place",
       [](const std::string& f) {
         std::filesystem::remove_all(f);
         std::ofstream(f) << "x";
       },
       [] {}, "Not a directory"},
      // No byte fits, as on a full disk (EFBIG instead of ENOSPC).
      {"full",
       [](const std::string&) {
         // Writing past the size limit raises this signal, which by default ends the process.
         // Ignored, the write fails with an error that the code can report.
         std::signal(SIGXFSZ, SIG_IGN);
         // Only the soft limit goes to 0. The hard limit stays open, so that the process can raise
         // the soft one again afterwards.
         rlimit none{0, RLIM_INFINITY};
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
       },
       [] {
         rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
         ::setrlimit(RLIMIT_FSIZE, &unlimited);
         std::signal(SIGXFSZ, SIG_DFL);
       },
       "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir.path().toStdString() + "/" + c.name;
    std::filesystem::create_directories(folder);
    form->setFile(folder + "/KORVO vantor");
    auto runner = makeRunner([](std::shared_ptr<WorkerParameters> p) { p->messagePort.send("x"); });
    // The log still holds the line of the previous case, while the comparison below expects the
    // refusal to be the only entry.
    RunLog::clear();
    settle();
    c.spoil(folder);
    runner->process();
    // The folder is probed inside process(), so the limit can be lifted as soon as that call
    // returns. It holds for the whole process and must not last while other code may write files.
    c.restore();
    settle();
    EXPECT_FALSE(runner->isRunning());
    EXPECT_EQ(parameterCalls, 0);
    EXPECT_EQ(logMessages(),
              std::vector<std::string>{"Not started: cannot write to the output folder " + folder +
                                       " (" + c.reason + ")"});
    EXPECT_EQ(RunLog::store().messages().back().severity(), ErrorSeverity::error);
    // A refused Start is not a run that ended, so no ready event is fired for it.
    EXPECT_TRUE(readyEvents.empty());
  }
  // Nothing of the probe is left behind in a folder that works.
  const std::string good = dir.path().toStdString() + "/good";
  std::filesystem::create_directories(good);
  form->setFile(good + "/KORVO vantor");
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters>) {});
  run(*runner);
  // Lists the folder in full, hidden names included. A leftover of the write probe would appear
  // beside the log file, whatever its name.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(good)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"KORVO vantor.log"});
}

// Append-only, files can be made there but never renamed or removed;
// immutable, nothing can be made there: the run could put no output in
// place, so Start refuses the folder, says which it is, and leaves nothing in
// it.
TEST_F(WorkerRunnerTest, AnAppendOnlyOrImmutableOutputFolderIsRefusedInOneLine) {
  // The same folder is tried once in each language. The English case comes first, and the checks
  // on logs[0] and logs[1] depend on that order.
  struct Case {
    std::shared_ptr<const SimpleRunnerText> texts;
    std::string reason;
  };
  const struct {
    const char* name;
    int mark;
    std::vector<Case> cases;
  } folders[] = {
      {"append-only",
       FS_APPEND_FL,
       {{std::make_shared<SimpleRunnerTextEn>(),
         "files made there cannot be renamed or removed: Operation not permitted"},
        {std::make_shared<SimpleRunnerTextNl>(),
         "bestanden die er gemaakt worden, kunnen niet hernoemd of verwijderd worden: "
         "bewerking niet toegestaan"}}},
      {"immutable",
       FS_IMMUTABLE_FL,
       {{std::make_shared<SimpleRunnerTextEn>(),
         "nothing can be made there: Operation not permitted"},
        {std::make_shared<SimpleRunnerTextNl>(),
         "er kan niets in gemaakt worden: bewerking niet toegestaan"}}},
  };
  for (const auto& f : folders) {
    SCOPED_TRACE(f.name);
    const std::string folder = dir.path().toStdString() + "/" + f.name;
    std::filesystem::create_directories(folder);
    // Setting such a mark takes a file system that supports it and a process with the right to do
    // so. Where either is lacking the test is skipped.
    if (!setMark(folder, f.mark, true)) GTEST_SKIP() << "no " << f.name << " folders here";
    form->setFile(folder + "/KORVO vantor");
    // The lines are only gathered while the folder is marked. They are compared after the mark is
    // off, so no failed comparison can leave it on.
    std::vector<std::vector<std::string>> logs;
    for (const Case& c : f.cases) {
      texts = c.texts;
      auto runner =
          makeRunner([](std::shared_ptr<WorkerParameters> p) { p->messagePort.send("x"); });
      RunLog::clear();
      settle();
      runner->process();
      settle();
      EXPECT_FALSE(runner->isRunning());
      logs.push_back(logMessages());
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      left.push_back(entry.path().filename().string());
    }
    // The mark has to go before the test ends, because the temporary folder cannot be removed
    // while something in it is append-only or immutable.
    ASSERT_TRUE(setMark(folder, f.mark, false));
    EXPECT_EQ(parameterCalls, 0);
    EXPECT_EQ(logs[0], std::vector<std::string>{"Not started: cannot write to the output folder " +
                                                folder + " (" + f.cases[0].reason + ")"});
    EXPECT_EQ(logs[1],
              std::vector<std::string>{"Niet gestart: kan niet schrijven in de uitvoer map " +
                                       folder + " (" + f.cases[1].reason + ")"});
    // The name is streamed only when the check fails, and then the list has at least one entry, so
    // front() is valid.
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_TRUE(readyEvents.empty());
  }
}

TEST_F(WorkerRunnerTest, AStoppedRunEndsStoppedAndStillWritesItsLogFile) {
  // Without a run there is nothing to stop, and the call says so by returning false.
  EXPECT_FALSE(control->requestStop());  // no run
  std::atomic<bool> sawStop = false;
  // Stopping is cooperative: the request merely sets what stopRequested() tells, and the job
  // decides where to leave off. It can still send messages afterwards, and the log file must hold
  // them.
  auto runner = makeRunner([&](std::shared_ptr<WorkerParameters> p) {
    p->messagePort.send("first document written");
    while (!p->stopRequested()) std::this_thread::yield();
    sawStop = true;
    SendPortExtension::sendWarning(p->messagePort, "stopped after the first document");
  });
  std::vector<bool> running;
  // Collects the changes of the running state. The exact list checked later means one change at
  // Start, one at the end and no repeats in between.
  const auto listener = control->addListener([&] { running.push_back(control->running()); });
  runner->process();
  EXPECT_TRUE(control->running());
  // Waits until the first line is shown, so the stop lands in the middle of the run and not before
  // the job has begun.
  ASSERT_TRUE(waitFor([&] {
    const auto log = logMessages();
    return std::find(log.begin(), log.end(), "first document written") != log.end();
  }));
  EXPECT_TRUE(runner->requestStop());
  ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
  // The listener writes to a local of this test, while the control provider belongs to the fixture
  // and lives longer.
  control->removeListener(listener);
  EXPECT_TRUE(sawStop);
  EXPECT_EQ(running, (std::vector<bool>{true, false}));
  EXPECT_FALSE(control->running());
  const auto log = logMessages();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], ".");
  EXPECT_THAT(log.back(), StartsWith("Stopped ("));
  EXPECT_EQ(RunLog::store().messages().back().severity(), ErrorSeverity::error);
  EXPECT_EQ(crumbTexts().back(), "Stopped");
  // A stop counts as aborted for the ready event, as a failure does. Unlike a failure, it keeps
  // its log file, with the "Stopped" line in it.
  EXPECT_EQ(readyEvents, std::vector<bool>{true});
  std::ifstream in(logFile());
  const std::string written((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(written.find("stopped after the first document"), std::string::npos) << written;
  EXPECT_NE(written.find("Stopped ("), std::string::npos) << written;
}

TEST_F(WorkerRunnerTest, AStopAfterTheLastOutputIsCompleteEndsTheRunAsComplete) {
  struct Case {
    const char* name;
    bool warn;
    const char* timed;
    const char* crumb;
  };
  const std::vector<Case> cases = {
      {"clean", false, "Ready (", "Ready"},
      {"with warnings", true, "Ended (", "Completed with warnings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    readyEvents.clear();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto runner = makeRunner([&, released](std::shared_ptr<WorkerParameters> p) {
      if (c.warn) SendPortExtension::sendWarning(p->messagePort, "a file was left out");
      p->messagePort.send("last output written");
      // Tells the controller that the outputs are finished although the job has not returned yet.
      // A stop after this point no longer changes how the run ends.
      p->markComplete();
      // The stop lands now, with nothing left to cut short.
      released.wait();
    });
    // Ends add up over the cases, so the wait below looks for one more than there were.
    const std::size_t before = ended.size();
    runner->process();
    ASSERT_TRUE(waitFor([&] {
      const auto log = logMessages();
      return std::find(log.begin(), log.end(), "last output written") != log.end();
    }));
    // The request is still accepted, since the job has not returned and the run is going on.
    EXPECT_TRUE(runner->requestStop());
    // The job is let go only after the stop has been requested. The other way round, the run might
    // end first and the stop would meet no run at all.
    release.set_value();
    ASSERT_TRUE(waitFor([&] { return ended.size() > before; }));
    const auto log = logMessages();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const std::string& m) { return m.starts_with(c.timed); }),
              1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& m) { return m.starts_with("Stopped"); }),
              0);
    EXPECT_EQ(crumbTexts().back(), c.crumb);
    // The stop leaves no trace here either: the run is reported as not aborted.
    EXPECT_EQ(readyEvents, std::vector<bool>{false});
  }
}

TEST_F(WorkerRunnerTest, TimesFollowTheOrderOfTheLines) {
  // The job's entry is made before the UI has shown the "Start" line above it.
  std::atomic<bool> made = false;
  auto runner = makeRunner([&](std::shared_ptr<WorkerParameters> p) {
    // An entry takes its time when it is constructed, here on the worker's thread, and keeps it
    // while it travels through the port.
    pkg_core_ui::RVLogInfo early(ErrorSeverity::info, "made early");
    made = true;
    std::this_thread::sleep_for(5ms);  // a later millisecond for what the UI stamps
    p->messagePort.send(RunMessage{early});
  });
  runner->process();
  while (!made) std::this_thread::yield();
  // Neither the bare loop nor this sleep handles events, so what the UI stamps from here on is
  // later than the job's entry. Shown unchanged, the early time would then stand below a later
  // one, which is the disorder the loop at the end looks for.
  std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
  const auto& entries = RunLog::store().messages();
  for (std::size_t i = 1; i < entries.size(); ++i) {
    EXPECT_LE(entries[i - 1].time(), entries[i].time())
        << entries[i - 1].message() << " / " << entries[i].message();
  }
}

TEST_F(WorkerRunnerTest, LogFileGoesWhereTheOutputWasAtStart) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto runner = makeRunner([released](std::shared_ptr<WorkerParameters>) { released.wait(); });
  runner->process();
  const std::string other = dir.path().toStdString() + "/other";
  std::filesystem::create_directories(other);
  // The output is moved while the job is held, so the run has certainly started and not yet ended.
  // A controller that asked the form again at the end would write the log in the other folder.
  form->setFile(other + "/KORVO vantor");
  release.set_value();
  ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
  EXPECT_TRUE(std::filesystem::exists(logFile()));
  EXPECT_FALSE(std::filesystem::exists(other + "/KORVO vantor.log"));
}

// The end shows only once the log file holds it: when the "Ready" line, the
// trail's "Ready" and the ready event come, the file is there with them.
TEST_F(WorkerRunnerTest, TheEndIsShownOnlyOnceTheLogFileHoldsIt) {
  // Opens the file afresh on each call. A file that is not there yet gives a failed stream and
  // empty content, so the answer is false and not an error.
  const auto fileHolds = [this](const std::string& text) {
    std::ifstream in(logFile());
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    return content.find(text) != std::string::npos;
  };
  std::vector<bool> heldAtShow;
  // Called for each entry added to the log; the prefix picks out the closing line. The file is
  // read at that very moment, because a look after the run could not tell which came first.
  auto lines = RunLog::store().actions().addItem.listen([&](const pkg_core_ui::RVLogInfo& entry) {
    if (entry.message().starts_with("Ready (")) heldAtShow.push_back(fileHolds("Ready ("));
  });
  auto ready = bus.on<ReadyEvent>(
      [&](const ReadyEvent&) { heldAtShow.push_back(fileHolds(crumbTexts().back())); });
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters> p) { p->messagePort.send("x"); });
  run(*runner);
  // One entry comes from the "Ready" line and one from the ready event. The exact list also fails
  // if either comes twice or not at all.
  EXPECT_EQ(heldAtShow, (std::vector<bool>{true, true}));
  EXPECT_EQ(crumbTexts().back(), "Ready");
  // The log's store is static and outlives the test, while the handler refers to locals of the
  // test.
  lines.cancel();
}

// Outputs written, log file not: the run ends with the error and says so
// everywhere; nothing says "Ready".
TEST_F(WorkerRunnerTest, ALogFileThatCannotBeWrittenEndsTheRunWithAnError) {
  struct Case {
    const char* name;
    std::function<void(const std::string& folder)> spoil;  // by the job, after its work
    std::string reason;
  };
  const std::vector<Case> cases = {
      // The folder's absence is the reason, not the step that met it.
      {"folder gone", [](const std::string& f) { std::filesystem::remove_all(f); },
       "its folder no longer exists"},
      // No byte fits any more, as on a full disk (EFBIG instead of ENOSPC).
      {"disk full",
       [](const std::string&) {
         // Set by the job on its own thread, but signal handling and limits hold for the whole
         // process, so the controller's later write of the log file fails too. The Start has
         // passed its own write check by then.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit none{0, RLIM_INFINITY};
         ::setrlimit(RLIMIT_FSIZE, &none);
       },
       "cannot write: File too large"},
  };
  auto busy = std::make_shared<BusyProvider>();
  // Listens on the same bus as the runner, so that the snack bar can be checked against the log's
  // ending.
  SimpleRunnerPageController page({&bus, busy, [this] { return texts; }});
  std::vector<std::pair<std::string, bool>> snacks;
  QObject::connect(&page, &SimpleRunnerPageController::snackBarRequested,
                   [&](const QString& text, bool error, int) {
                     snacks.emplace_back(text.toStdString(), error);
                   });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have removed the folder, and without it Start would refuse to run.
    std::filesystem::create_directories(outputFolder);
    snacks.clear();
    readyEvents.clear();
    readyWithErrors.clear();
    ended.clear();
    auto runner = makeRunner([this, spoil = c.spoil](std::shared_ptr<WorkerParameters> p) {
      p->messagePort.send("x");
      spoil(outputFolder);
    });
    run(*runner);
    // Lifted after the run has ended, because the log file is written after the job is done and
    // has to meet the limit.
    rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, SIG_DFL);
    // The snack bar comes from the page controller and not from the runner, so the end of the run
    // does not by itself mean that it has been asked for.
    ASSERT_TRUE(waitFor([&] { return !snacks.empty(); }));
    const auto log = logMessages();
    ASSERT_GE(log.size(), 5u);
    // The five lines are ".", the failure to write, the timed "Ended" line, "." and the summary.
    // The failure comes before the timed line, so the ending already takes it into account.
    const std::vector<std::string> closing = tail(log, 5);
    EXPECT_EQ(closing[0], ".");
    EXPECT_EQ(closing[1], "Not written: " + logFile() + " (" + c.reason + ")");
    EXPECT_THAT(closing[2], StartsWith("Ended ("));
    EXPECT_EQ(std::vector<std::string>(closing.begin() + 3, closing.end()),
              (std::vector<std::string>{".", "Completed with errors"}));
    for (const std::string& line : log) EXPECT_FALSE(line.starts_with("Ready")) << line;
    EXPECT_EQ(crumbTexts().back(), "Completed with errors");
    EXPECT_EQ(readyWithErrors, std::vector<bool>{true});
    EXPECT_EQ(snacks, (std::vector<std::pair<std::string, bool>>{{"Completed with errors", true}}));
    // The run went through to its end, so it is not aborted; the error shows in withErrors
    // instead.
    EXPECT_EQ(ended, std::vector<bool>{false});
    // A failed write must leave nothing under the log file's name, not even an empty or partial
    // file.
    EXPECT_FALSE(std::filesystem::exists(logFile()));
  }
}

// Every press of Start that starts nothing is answered in the log and in a
// snack bar in the error colour, with the same words.
TEST_F(WorkerRunnerTest, AStartThatStartsNothingSaysWhyInTheLogAndTheSnackBar) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"form not ready", [this] { form->valid = false; }, "Not started: nothing to process yet"},
      {"folder gone", [this] { std::filesystem::remove_all(outputFolder); },
       "Not started: cannot write to the output folder " + outputFolder +
           " (No such file or directory)"},
  };
  auto busy = std::make_shared<BusyProvider>();
  SimpleRunnerPageController page({&bus, busy, [this] { return texts; }});
  std::vector<std::pair<std::string, bool>> snacks;
  QObject::connect(&page, &SimpleRunnerPageController::snackBarRequested,
                   [&](const QString& text, bool error, int) {
                     snacks.emplace_back(text.toStdString(), error);
                   });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous case spoiled, so that each case is refused for its own reason: the
    // first leaves the form invalid, the second removes the folder.
    form->valid = true;
    std::filesystem::create_directories(outputFolder);
    auto runner = makeRunner([](std::shared_ptr<WorkerParameters> p) { p->messagePort.send("x"); });
    snacks.clear();
    c.spoil();
    runner->process();
    ASSERT_TRUE(waitFor([&] { return !snacks.empty(); }));
    EXPECT_EQ(logMessages().back(), c.line);
    EXPECT_EQ(snacks, (std::vector<std::pair<std::string, bool>>{{c.line, true}}));
    EXPECT_FALSE(runner->isRunning());
    // The page must not be left busy by a Start that began no run, because no ready event would
    // follow to release it.
    EXPECT_FALSE(busy->busy());
  }
}

// Nothing can be made in an immutable folder: it is not worded as a folder
// that keeps what is made there.
TEST_F(WorkerRunnerTest, AMarkedOutputFolderIsRefusedWithWhatItLets) {
  // Makes a function that reports the given flags for whatever path it is asked about. The folder
  // itself stays unmarked, so this check needs no special rights and also runs where real marks
  // cannot be set.
  const auto marked = [](int flags) { return [flags](const char*) { return flags; }; };
  const struct {
    int mark;
    std::shared_ptr<const SimpleRunnerText> texts;
    std::string reason;
  } cases[] = {
      {FS_IMMUTABLE_FL, std::make_shared<SimpleRunnerTextEn>(),
       "nothing can be made there: Operation not permitted"},
      {FS_IMMUTABLE_FL, std::make_shared<SimpleRunnerTextNl>(),
       "er kan niets in gemaakt worden: bewerking niet toegestaan"},
      {FS_APPEND_FL, std::make_shared<SimpleRunnerTextEn>(),
       "files made there cannot be renamed or removed: Operation not permitted"},
  };
  for (const auto& c : cases) {
    pkg_core::FolderWriteCalls calls;
    calls.attributes = marked(c.mark);
    // Gives just the reason that Start puts between the brackets, in the language of the texts
    // passed in, without "Not started" or the folder's name.
    EXPECT_EQ(WorkerRunnerController::writeProblemOf(outputFolder, *c.texts, calls), c.reason);
  }
}

TEST_F(WorkerRunnerTest, DutchRunUsesFoutAsErrorWordAndDutchClosingLines) {
  texts = std::make_shared<SimpleRunnerTextNl>();
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters> p) {
    // The word that marks an error comes from the run's language. In a Dutch run a line that
    // begins with "Error" is plain information, and "Fout" takes its place.
    p->messagePort.send("Error in English is plain here");
    p->messagePort.send("Fout: kapot");
  });
  run(*runner);
  const auto& entries = RunLog::store().messages();
  // Returns a copy of the first entry with this message, which must be in the log.
  const auto find = [&](const std::string& m) {
    return *std::find_if(entries.begin(), entries.end(),
                         [&](const auto& e) { return e.message() == m; });
  };
  EXPECT_EQ(find("Error in English is plain here").severity(), ErrorSeverity::info);
  EXPECT_EQ(find("Fout: kapot").severity(), ErrorSeverity::error);
  EXPECT_THAT(tail(logMessages(), 3)[0], StartsWith("Beëindigd ("));
  EXPECT_THAT(tail(logMessages(), 2), ElementsAre(".", "Voltooid met fouten"));
  EXPECT_EQ(crumbTexts().back(), "Voltooid met fouten");
}

TEST_F(WorkerRunnerTest, FormEventsReachTheLog) {
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters>) {});
  run(*runner);
  // The run before it has filled the log and the trail, so there is something to clear. The wait
  // below expects one single line, which also shows that the clearing was handled before the new
  // entry was added.
  bus.fire(FormClearEvent{});
  bus.fire(FormInfoEvent{"3 files taken", ErrorSeverity::warning});
  ASSERT_TRUE(waitFor([&] { return logMessages() == std::vector<std::string>{"3 files taken"}; }));
  EXPECT_EQ(RunLog::store().messages()[0].severity(), ErrorSeverity::warning);
  EXPECT_FALSE(RunLog::store().messages()[0].bold());
  EXPECT_TRUE(RunLog::crumbs().empty());
}

TEST_F(WorkerRunnerTest, ARunMovesThePageFromBusyWithProgressToReady) {
  auto busy = std::make_shared<BusyProvider>();
  SimpleRunnerPageController page({&bus, busy, [this] { return texts; }});
  std::vector<std::string> snacks;
  QObject::connect(&page, &SimpleRunnerPageController::snackBarRequested,
                   [&](const QString& text, bool, int) { snacks.push_back(text.toStdString()); });
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto runner = makeRunner([released](std::shared_ptr<WorkerParameters> p) {
    // The job reports its progress and is then held, so that the page can be seen in its busy
    // state with 2 of 5 before the run ends.
    SendPortExtension::sendProgress(p->messagePort, 2, 5);
    released.wait();
  });
  runner->process();
  ASSERT_TRUE(waitFor([&] { return page.model().current() == 2; }));
  EXPECT_TRUE(busy->busy());
  EXPECT_EQ(page.model().total(), 5);
  release.set_value();
  ASSERT_TRUE(waitFor([&] { return !snacks.empty(); }));
  EXPECT_FALSE(busy->busy());
  // At the end the progress does not stay at 2 of 5 but goes to 1 of 1.
  EXPECT_EQ(page.model().current(), 1);
  EXPECT_EQ(page.model().total(), 1);
  EXPECT_EQ(snacks, std::vector<std::string>{"Ready..."});
  // The snack bar may be asked for before the runner signals its end, so the end is awaited
  // separately before the log file is looked for.
  ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
  EXPECT_TRUE(std::filesystem::exists(logFile()));
}

}  // namespace
}  // namespace pkg_simple_runner
