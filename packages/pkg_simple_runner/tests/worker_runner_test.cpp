#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <filesystem>
#include <fstream>
#include <future>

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

const std::string kAborted = "Processing is aborted, output may be incomplete (or removed)!";

// ---------------------------------------------------------------- the model

TEST(WorkerRunnerModel, FormatsDurations) {
  struct Case {
    std::int64_t ms;
    const char* text;
  };
  for (const Case& c : {Case{0, "--"}, Case{-5, "--"}, Case{1, "0:00:00.001000"},
                        Case{5123, "0:00:05.123000"}, Case{3723004, "1:02:03.004000"},
                        Case{25 * 3600000LL + 59 * 60000 + 59999, "25:59:59.999000"}}) {
    EXPECT_EQ(WorkerRunnerModel::formattedDuration(c.ms), c.text) << c.ms;
  }
}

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
    model.clear();
    for (int i = 1; i <= c.crumbs; ++i) model.addCrumb(BreadCrumb{"c" + std::to_string(i), false});
    EXPECT_EQ(crumbTexts(), c.shown) << c.crumbs;
    EXPECT_EQ(notified, c.crumbs + 1);
  }
  // A crumb that merely reads "..." is no ellipsis: it is trimmed like any other.
  WorkerRunnerModel model(std::nullopt);
  model.clear();
  model.addCrumb(BreadCrumb{"...", false});
  for (int i = 2; i <= 7; ++i) model.addCrumb(BreadCrumb{"c" + std::to_string(i), false});
  EXPECT_EQ(crumbTexts(), (std::vector<std::string>{"...", "c3", "c4", "c5", "c6", "c7"}));
  EXPECT_TRUE(RunLog::crumbs().front().ellipsis);
}

TEST(WorkerRunnerModel, HeaderNamesApplicationVersionUserAndHost) {
  const std::string tail = "@" + QSysInfo::machineHostName().toStdString() + " (" +
                           QSysInfo::kernelType().toStdString() + ")";
  const std::string user = pkg_core_ui::PlatformUtil::username().value_or("--");
  WorkerRunnerModel known(pkg_core::RVBuildVersion{"ardentis", "Build 2026-11-01 - 12:41:56",
                                                   "Revision 50988", "Version 0.0.13"});
  EXPECT_EQ(known.logHeader(), "ardentis/0.0.13/" + user + tail);
  WorkerRunnerModel unknown(std::nullopt);
  EXPECT_EQ(unknown.logHeader(), "--/--/" + user + tail);
}

TEST(WorkerRunnerModel, AbortingNotifiesOnlyOnChangeAndClearResetsItSilently) {
  WorkerRunnerModel model(std::nullopt);
  int notified = 0;
  model.addListener([&] { ++notified; });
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
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    outputFolder = dir.path().toStdString() + "/out";
    std::filesystem::create_directories(outputFolder);
    form->setFile(outputFolder + "/KORVO vantor");
    readySub = bus.on<ReadyEvent>([this](const ReadyEvent& e) { readyEvents.push_back(e.aborted); });
  }

  std::unique_ptr<WorkerRunnerController> makeRunner(Worker::WorkerCallback job) {
    WorkerRunnerEnvironment env;
    env.bus = &bus;
    env.worker.workerCallback = std::move(job);
    env.worker.parametersCallback = [this](QWidget*, FormParametersProvider&,
                                           const WorkerParameters& base) {
      ++parameterCalls;
      return base.clone();
    };
    env.formParameters = form;
    env.queue = queue;
    env.buildVersion = pkg_core::RVBuildVersion{"ardentis", "Build", "Revision", "Version 0.0.13"};
    env.texts = [this] { return texts; };
    env.backgroundWorker = &worker;
    env.portLinger = 20ms;
    auto runner = std::make_unique<WorkerRunnerController>(std::move(env));
    QObject::connect(runner.get(), &WorkerRunnerController::runEnded,
                     [this](bool aborted) { ended.push_back(aborted); });
    QObject::connect(runner.get(), &WorkerRunnerController::toastRequested,
                     [this](const QString& m) { toasts.push_back(m.toStdString()); });
    return runner;
  }

  // Starts a run and waits for its end.
  void run(WorkerRunnerController& runner) {
    const std::size_t before = ended.size();
    runner.process();
    ASSERT_TRUE(waitFor([&] { return ended.size() > before; }));
  }

  std::string logFile() const { return outputFolder + "/KORVO vantor.log"; }

  static std::vector<std::string> tail(const std::vector<std::string>& all, std::size_t n) {
    return {all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
  }

  QTemporaryDir dir;
  std::string outputFolder;
  RVEventBus bus;
  BackgroundWorker worker;
  std::shared_ptr<TestForm> form = std::make_shared<TestForm>();
  std::shared_ptr<QueueProvider> queue = std::make_shared<QueueProvider>();
  std::shared_ptr<const SimpleRunnerText> texts = std::make_shared<SimpleRunnerTextEn>();
  RVEventSubscription readySub;
  std::vector<bool> readyEvents;
  std::vector<bool> ended;
  std::vector<std::string> toasts;
  int parameterCalls = 0;
};

TEST_F(WorkerRunnerTest, CleanRunShowsHeaderStartReadyAndWritesTheLogFile) {
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters> p) { p->messagePort.send("working"); });
  run(*runner);
  const auto log = logMessages();
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0], runner->model().logHeader());
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 6),
            (std::vector<std::string>{".", "Start", ".", "working", "."}));
  EXPECT_THAT(log[6], ::testing::MatchesRegex(R"(Ready \(0:00:00\.[0-9]{3}000\)|Ready \(--\))"));
  EXPECT_EQ(crumbTexts(), (std::vector<std::string>{"Start", "Ready"}));
  EXPECT_EQ(readyEvents, std::vector<bool>{false});
  EXPECT_FALSE(runner->isRunning());

  std::ifstream in(logFile());
  ASSERT_TRUE(in.good());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), log.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], RunLog::store().messages()[i].toString());
  }
}

TEST_F(WorkerRunnerTest, ClosingLinesFollowWhatTheJobLogged) {
  struct Case {
    const char* name;
    std::function<void(const SendPort&)> job;
    std::vector<std::string> closing;  // after the Ready line
    ErrorSeverity lastSeverity;
    bool lastBold;
  };
  const std::vector<Case> cases = {
      {"clean", [](const SendPort& p) { p.send("fine"); }, {}, ErrorSeverity::info, false},
      {"warnings only",
       [](const SendPort& p) { SendPortExtension::sendWarning(p, "careful"); },
       {".", "Completed with warnings"},
       ErrorSeverity::warning,
       true},
      {"errors",
       [](const SendPort& p) {
         SendPortExtension::sendWarning(p, "careful");
         p.send("Error: broken");
       },
       {".", "Completed with errors"},
       ErrorSeverity::error,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto runner = makeRunner([job = c.job](std::shared_ptr<WorkerParameters> p) { job(p->messagePort); });
    run(*runner);
    const auto log = logMessages();
    const auto ready = std::find_if(log.begin(), log.end(),
                                    [](const std::string& m) { return m.starts_with("Ready ("); });
    ASSERT_NE(ready, log.end());
    EXPECT_EQ(std::vector<std::string>(ready + 1, log.end()), c.closing);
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
  for (auto it = boom + 1; it != entries.end() - 3; ++it) {
    EXPECT_EQ(it->severity(), ErrorSeverity::error);
    EXPECT_FALSE(it->bold());
    EXPECT_FALSE(it->message().empty());
  }
  EXPECT_THAT(tail(logMessages(), 3), ElementsAre(".", "Error", kAborted));
  EXPECT_EQ(crumbTexts().back(), "Error");
  EXPECT_EQ(toasts, std::vector<std::string>{"boom"});
  EXPECT_EQ(readyEvents, std::vector<bool>{true});
  EXPECT_EQ(ended, std::vector<bool>{true});
  EXPECT_TRUE(runner->model().aborting());
  EXPECT_FALSE(std::filesystem::exists(logFile()));
}

TEST_F(WorkerRunnerTest, FailureWithoutStackShowsItsTextLinesAndNoToast) {
  std::ofstream(logFile()) << "the previous run\n";
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters>) {
    throw std::runtime_error("bad\nthing");
  });
  run(*runner);
  EXPECT_THAT(tail(logMessages(), 5), ElementsAre("bad", "thing", ".", "Error", kAborted));
  const auto& entries = RunLog::store().messages();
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
  EXPECT_EQ(crumbTexts(), (std::vector<std::string>{"Start", "a", "b", "Ready"}));
}

TEST_F(WorkerRunnerTest, StartPressedAgainDuringARunStartsNothing) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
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
  settle();
  EXPECT_EQ(parameterCalls, 1);
  EXPECT_EQ(jobs, 1);
  EXPECT_EQ(ended.size(), 1u);

  run(*runner);  // released at the end of the run
  EXPECT_EQ(parameterCalls, 2);
}

TEST_F(WorkerRunnerTest, InvalidFormStartsNothingAndLeavesTheLog) {
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters> p) { p->messagePort.send("x"); });
  run(*runner);
  const auto before = logMessages();
  const auto crumbsBefore = crumbTexts();
  form->valid = false;
  runner->process();
  settle();
  EXPECT_EQ(form->validations, 2);
  EXPECT_FALSE(runner->isRunning());
  EXPECT_EQ(logMessages(), before);
  EXPECT_EQ(crumbTexts(), crumbsBefore);
  EXPECT_EQ(parameterCalls, 1);
}

TEST_F(WorkerRunnerTest, LogFileGoesWhereTheOutputWasAtStart) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto runner = makeRunner([released](std::shared_ptr<WorkerParameters>) { released.wait(); });
  runner->process();
  const std::string other = dir.path().toStdString() + "/other";
  std::filesystem::create_directories(other);
  form->setFile(other + "/KORVO vantor");
  release.set_value();
  ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
  EXPECT_TRUE(std::filesystem::exists(logFile()));
  EXPECT_FALSE(std::filesystem::exists(other + "/KORVO vantor.log"));
}

TEST_F(WorkerRunnerTest, LogFileThatCannotBeWrittenIsNamedInTheLog) {
  auto runner = makeRunner([this](std::shared_ptr<WorkerParameters>) {
    std::filesystem::remove_all(outputFolder);
  });
  run(*runner);
  ASSERT_TRUE(waitFor([&] { return logMessages().back().starts_with(logFile() + ": "); }));
  EXPECT_EQ(RunLog::store().messages().back().severity(), ErrorSeverity::error);
  EXPECT_EQ(ended, std::vector<bool>{false});
}

TEST_F(WorkerRunnerTest, DutchRunUsesFoutAsErrorWordAndDutchClosingLines) {
  texts = std::make_shared<SimpleRunnerTextNl>();
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters> p) {
    p->messagePort.send("Error in English is plain here");
    p->messagePort.send("Fout: kapot");
  });
  run(*runner);
  const auto& entries = RunLog::store().messages();
  const auto find = [&](const std::string& m) {
    return *std::find_if(entries.begin(), entries.end(),
                         [&](const auto& e) { return e.message() == m; });
  };
  EXPECT_EQ(find("Error in English is plain here").severity(), ErrorSeverity::info);
  EXPECT_EQ(find("Fout: kapot").severity(), ErrorSeverity::error);
  EXPECT_THAT(tail(logMessages(), 3)[0], StartsWith("Klaar ("));
  EXPECT_THAT(tail(logMessages(), 2), ElementsAre(".", "Voltooid met fouten"));
  EXPECT_EQ(crumbTexts().back(), "Klaar");
}

TEST_F(WorkerRunnerTest, FormEventsReachTheLog) {
  auto runner = makeRunner([](std::shared_ptr<WorkerParameters>) {});
  run(*runner);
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
  EXPECT_EQ(page.model().current(), 1);
  EXPECT_EQ(page.model().total(), 1);
  EXPECT_EQ(snacks, std::vector<std::string>{"Ready..."});
  ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
  EXPECT_TRUE(std::filesystem::exists(logFile()));
}

}  // namespace
}  // namespace pkg_simple_runner
