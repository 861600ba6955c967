/*
 * Tests the runner page from the inside out: first the progress model and the rules that turn its
 * numbers into bars and counters, then the controller on an event bus without a page, then the
 * progress panel, and last the whole page with a runner and a background worker. Events and widget
 * updates show after the loop has turned, so a test acts, calls settle() or waitFor(), and then
 * looks. The Start button and the progress panel come and go with the busy state, so they are
 * asked for again after a turn.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <atomic>
#include <stdexcept>

#include "pkg_simple_runner/simple_runner_page.h"
#include "pkg_simple_runner/simple_runner_page_controller.h"
#include "pkg_simple_runner/worker_progress.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_widgets/rv_filled_button.h"
#include "pkg_widgets/rv_log_viewer.h"
#include "pkg_widgets/rv_tooltip.h"
#include "runner_test_support.h"

namespace pkg_simple_runner {
namespace {

using namespace pkg_simple_runner::testing;

// setTotal compares the given value with the held one before raising it to 1. From 1, a given 0
// stores 1 again and still notifies, while a given 1 is silent.
TEST(SimpleRunnerPageModel, TotalNeverBelowOneAndNotifiesOnTheGivenValue) {
  struct Case {
    int start;
    int given;
    int stored;
    int notifications;
  };
  for (const Case& c : {Case{1, 1, 1, 0}, Case{1, 5, 5, 1}, Case{1, 0, 1, 1}, Case{1, -3, 1, 1},
                        Case{5, 0, 1, 1}}) {
    SimpleRunnerPageModel model;
    model.setTotal(c.start);
    int notified = 0;
    model.addListener([&] { ++notified; });
    model.setTotal(c.given);
    EXPECT_EQ(model.total(), c.stored) << c.start << " <- " << c.given;
    EXPECT_EQ(notified, c.notifications) << c.start << " <- " << c.given;
  }
  SimpleRunnerPageModel model;
  int notified = 0;
  model.addListener([&] { ++notified; });
  // A new model already holds current 1, so setting 1 is silent and -1 is the first change.
  model.setCurrent(1);
  EXPECT_EQ(notified, 0);
  model.setCurrent(-1);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(model.currentSecondary(), 1);
  EXPECT_EQ(model.totalSecondary(), 1);
  EXPECT_EQ(model.statusText(), std::nullopt);
}

TEST(SimpleRunnerPageModel, ProgressDisplayEdgeCases) {
  struct Case {
    int current;
    int total;
    std::optional<double> bar;
    bool counter;
  };
  // The bar is current divided by total, capped at 1.0: 1 of 2 gives 0.5 and 3 of 1 gives 1.0. A
  // negative current or a total of 0 gives no value at all, which differs from the 0.0 of 0 of 4.
  // The counter depends on the total alone and needs more than 1.
  for (const Case& c :
       {Case{1, 1, 1.0, false}, Case{1, 2, 0.5, true}, Case{3, 1, 1.0, false},
        Case{-1, 5, std::nullopt, true}, Case{2, 0, std::nullopt, false}, Case{0, 4, 0.0, true}}) {
    EXPECT_EQ(ProgressDisplay::barValue(c.current, c.total), c.bar) << c.current << "/" << c.total;
    EXPECT_EQ(ProgressDisplay::showsPrimaryCounter(c.total), c.counter) << c.total;
  }
  EXPECT_EQ(ProgressDisplay::counterText(-1, 5), "-1 / 5");
  // The model raises a total of 0 to 1, so current 3 of "0" shows a full bar.
  SimpleRunnerPageModel model;
  model.setCurrent(3);
  model.setTotal(0);
  EXPECT_EQ(ProgressDisplay::barValue(model.current(), model.total()), 1.0);
  EXPECT_FALSE(ProgressDisplay::showsPrimaryCounter(model.total()));

  struct Secondary {
    int current;
    int total;
    bool counter;
    bool bar;
  };
  // The secondary counter has an upper edge as well: it shows at 4999 and hides at 5000, while the
  // bar stays. The bar looks at both numbers: with a total of -1 it hides at current 1 but shows
  // at current -1.
  for (const Secondary& s : {Secondary{1, 1, false, false}, Secondary{1, 2, true, true},
                             Secondary{1, 4999, true, true}, Secondary{1, 5000, false, true},
                             Secondary{-1, -1, false, true}, Secondary{1, -1, false, false}}) {
    EXPECT_EQ(ProgressDisplay::showsSecondaryCounter(s.total), s.counter) << s.total;
    EXPECT_EQ(ProgressDisplay::showsSecondaryBar(s.current, s.total), s.bar)
        << s.current << "/" << s.total;
  }
}

// Drives the controller through the bus and records its signals, so what a user would see as snack
// bars can be compared as plain values.
class SimpleRunnerPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The texts go in as a getter that reads the member, so a test can change the language after
    // the controller is built.
    controller = std::make_unique<SimpleRunnerPageController>(
        SimpleRunnerPageEnvironment{&bus, busy, [this] { return texts; }});
    // Emptying the list on a clear makes `shown` hold what would still be on screen, not the
    // history; `clears` keeps the count.
    QObject::connect(controller.get(), &SimpleRunnerPageController::snackBarsCleared, [this] {
      shown.clear();
      ++clears;
    });
    // The duration is checked here, so the 15 seconds hold for each snack bar in each test that
    // uses this fixture.
    QObject::connect(controller.get(), &SimpleRunnerPageController::snackBarRequested,
                     [this](const QString& text, bool error, int ms, bool warning) {
                       shown.push_back({text.toStdString(), error, warning});
                       EXPECT_EQ(ms, 15000);
                     });
  }
  struct Snack {
    std::string text;
    bool error;
    bool warning = false;  // in the warning colour
    bool operator==(const Snack&) const = default;
  };
  RVEventBus bus;
  std::shared_ptr<BusyProvider> busy = std::make_shared<BusyProvider>();
  std::shared_ptr<const SimpleRunnerText> texts = std::make_shared<SimpleRunnerTextEn>();
  // Declared after the bus it points to, so it is destroyed before the bus.
  std::unique_ptr<SimpleRunnerPageController> controller;
  std::vector<Snack> shown;
  int clears = 0;
};

TEST_F(SimpleRunnerPageTest, BusyResetsProgressAndClearsSnackBars) {
  // Puts a snack bar up first, so that the empty list after BusyEvent proves a clear.
  bus.fire(ReadyEvent{false});
  settle();
  ASSERT_EQ(shown, (std::vector<Snack>{{"Ready...", false}}));
  bus.fire(ProgressEvent{3, 10, false});
  settle();
  EXPECT_EQ(controller->model().current(), 3);
  EXPECT_EQ(controller->model().total(), 10);

  bus.fire(BusyEvent{});
  settle();
  EXPECT_TRUE(busy->busy());
  EXPECT_TRUE(shown.empty());
  // A run starts empty: a full bar would claim work done that is not.
  EXPECT_EQ(controller->model().current(), 0);
  // Drawn by barValue, 0 of 1 is an empty bar, whereas the 1 of 1 of a new model is a full one.
  EXPECT_EQ(controller->model().total(), 1);
}

TEST_F(SimpleRunnerPageTest, ReadyAnnouncesTheEndButNeverAFailureAsReady) {
  struct Case {
    std::shared_ptr<const SimpleRunnerText> texts;
    bool aborted;
    bool withErrors;
    Snack snack;
    bool withWarnings = false;
  };
  // Errors outrank warnings: the last case sets both and expects the error text in the error
  // colour, without the warning flag.
  const std::vector<Case> cases = {
      {std::make_shared<SimpleRunnerTextEn>(), false, false, {"Ready...", false}},
      {std::make_shared<SimpleRunnerTextNl>(), false, false, {"Klaar...", false}},
      {std::make_shared<SimpleRunnerTextEn>(),
       true,
       false,
       {"Processing is aborted, output may be incomplete (or removed)!", true}},
      {std::make_shared<SimpleRunnerTextNl>(),
       true,
       false,
       {"Verwerking is afgebroken, de uitvoer kan onvolledig zijn (of verwijderd)!", true}},
      // A run whose log holds errors, a failed write for instance.
      {std::make_shared<SimpleRunnerTextEn>(), false, true, {"Completed with errors", true}},
      {std::make_shared<SimpleRunnerTextNl>(), false, true, {"Voltooid met fouten", true}},
      // Files left out: a glance at the bar must not read "Ready".
      {std::make_shared<SimpleRunnerTextEn>(),
       false,
       false,
       {"Completed with warnings", false, true},
       true},
      {std::make_shared<SimpleRunnerTextNl>(),
       false,
       false,
       {"Voltooid met waarschuwingen", false, true},
       true},
      {std::make_shared<SimpleRunnerTextEn>(), false, true, {"Completed with errors", true}, true},
  };
  for (const Case& c : cases) {
    // The next event picks up this language through the getter; the controller is not built again.
    texts = c.texts;
    // Set by hand so that the idle state after ReadyEvent is a real change in each pass.
    busy->setBusy(true);
    bus.fire(ReadyEvent{c.aborted, c.withErrors, c.withWarnings});
    settle();
    EXPECT_FALSE(busy->busy());
    EXPECT_EQ(shown, std::vector<Snack>{c.snack});
  }
  // Two in a row: the second clears the first.
  const int before = clears;
  bus.fire(ReadyEvent{false});
  bus.fire(ReadyEvent{false});
  settle();
  // Measured from `before`, because the cases above have cleared snack bars too.
  EXPECT_EQ(clears, before + 2);
  EXPECT_EQ(shown.size(), 1u);
}

TEST(WorkerProgress, ShowsWhatTheModelHolds) {
  // The test keeps its own pointer to the model, and the scope gets it with dispose off, so
  // changes made here reach the panel and the model outlives the window.
  auto model = std::make_shared<SimpleRunnerPageModel>();
  QWidget window;
  // The scope belongs to the window and the panel to the scope, so both go with the window on the
  // stack.
  auto* scope = new pkg_state_management::RVMultiProvider(
      {pkg_state_management::RVProvider<SimpleRunnerPageModel>{
          .create = [model](QWidget*) { return model; }, .dispose = false}},
      {}, &window);
  auto* panel = new WorkerProgress(scope);
  scope->setChild(panel);
  window.show();
  settle();
  EXPECT_EQ(panel->width(), 520);
  EXPECT_EQ(panel->primaryBar()->size(), QSize(358, 10));

  struct Case {
    int current;
    int total;
    std::optional<double> bar;
    const char* counter;  // empty: hidden
  };
  // The last case hands the model a total of 0, which it raises to 1, so the bar is full instead
  // of having no value.
  for (const Case& c : {Case{1, 1, 1.0, ""}, Case{1, 2, 0.5, "1 / 2"},
                        Case{-1, 5, std::nullopt, "-1 / 5"}, Case{3, 0, 1.0, ""}}) {
    model->setCurrent(c.current);
    model->setTotal(c.total);
    settle();
    SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.total));
    EXPECT_EQ(panel->primaryBar()->value(), c.bar);
    // isVisibleTo asks whether the counter would show if the panel did, so the answer rests on the
    // counter's own hidden flag and not on the state of the window.
    EXPECT_EQ(panel->primaryCounter()->isVisibleTo(panel), std::string(c.counter) != "");
    if (std::string(c.counter) != "") {
      EXPECT_EQ(panel->primaryCounter()->text().toStdString(), c.counter);
    }
  }
  // The secondary pair at 1 of 1: its counter and bar do not show.
  EXPECT_FALSE(panel->secondaryCounter()->isVisibleTo(panel));
  EXPECT_FALSE(panel->secondaryBar()->isVisibleTo(panel));
  EXPECT_TRUE(panel->statusLine()->text().isEmpty());
  // Pages of a file: the secondary pair shows, and hides again at 1 of 1.
  model->setSecondary(3, 12);
  settle();
  EXPECT_TRUE(panel->secondaryCounter()->isVisibleTo(panel));
  EXPECT_EQ(panel->secondaryCounter()->text().toStdString(), "3 / 12");
  EXPECT_EQ(panel->secondaryBar()->value(), 0.25);
  model->setSecondary(1, 1);
  settle();
  EXPECT_FALSE(panel->secondaryCounter()->isVisibleTo(panel));
}

// A form that cannot be built: the page says why where the form would be,
// over the runner, instead of leaving the window empty.
TEST(SimpleRunnerPageView, AFormThatFailsToBuildIsNamedInItsPlace) {
  // The bus and the worker are declared before the window. Locals are destroyed in reverse order,
  // so the page and its runner, which hold plain pointers to both, go first.
  RVEventBus bus;
  BackgroundWorker worker;
  auto busy = std::make_shared<BusyProvider>();
  auto texts = std::make_shared<const SimpleRunnerTextNl>();
  QWidget window;
  auto* page = new SimpleRunnerPage(
      SimpleRunnerPageEnvironment{&bus, busy, [texts] { return texts; }},
      [](QWidget*) -> QWidget* { throw std::runtime_error("no folder for the previews"); },
      [&](bool isBusy, QWidget* parent) {
        WorkerRunnerEnvironment env;
        env.bus = &bus;
        env.formParameters = std::make_shared<TestForm>();
        env.queue = std::make_shared<QueueProvider>();
        env.texts = [texts] { return texts; };
        env.backgroundWorker = &worker;
        return new WorkerRunner(std::move(env), busy, std::make_shared<MyFormIsValidProvider>(),
                                isBusy, parent);
      },
      &window);
  auto* failure = page->findChild<QLabel*>(QStringLiteral("formFailure"));
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->text(), QStringLiteral("no folder for the previews"));
  // Plain text shows the message as it is; with rich text, angle brackets in an error would be
  // taken as markup.
  EXPECT_EQ(failure->textFormat(), Qt::PlainText);
  EXPECT_NE(page->runner(), nullptr);
}

// The whole page over a fake worker: Start shows only while idle, and a press
// runs the application's job once, with the progress panel up meanwhile.
TEST(SimpleRunnerPageView, StartShowsWhenIdleAndRunsTheJob) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto form = std::make_shared<TestForm>();
  form->setFile(dir.path().toStdString() + "/KORVO vantor");
  RVEventBus bus;
  BackgroundWorker worker;
  auto busy = std::make_shared<BusyProvider>();
  auto valid = std::make_shared<MyFormIsValidProvider>();
  valid->setValid(true);
  auto texts = std::make_shared<const SimpleRunnerTextNl>();
  // Counted inside the worker's callback and polled from the test's loop, hence atomic.
  std::atomic<int> jobs = 0;
  int parameterCalls = 0;

  QWidget window;
  window.resize(900, 600);
  auto* layout = new QVBoxLayout(&window);
  auto* page = new SimpleRunnerPage(
      SimpleRunnerPageEnvironment{&bus, busy, [texts] { return texts; }},
      [](QWidget* parent) { return new QLabel("the form", parent); },
      [&](bool isBusy, QWidget* parent) {
        WorkerRunnerEnvironment env;
        env.bus = &bus;
        env.worker.workerCallback = [&jobs](std::shared_ptr<WorkerParameters>) { ++jobs; };
        // Hands back a copy of the base parameters and counts the call, so the end of the test can
        // tell that one press asked for them once.
        env.worker.parametersCallback = [&parameterCalls](QWidget*, FormParametersProvider&,
                                                          const WorkerParameters& base) {
          ++parameterCalls;
          return base.clone();
        };
        env.formParameters = form;
        env.queue = std::make_shared<QueueProvider>();
        env.texts = [texts] { return texts; };
        env.backgroundWorker = &worker;
        env.portLinger = std::chrono::milliseconds(20);
        return new WorkerRunner(std::move(env), busy, valid, isBusy, parent);
      },
      &window);
  layout->addWidget(page);
  window.show();
  settle();

  WorkerRunner* runner = page->runner();
  ASSERT_NE(runner, nullptr);
  // No name is given, so this takes the first QLabel found under the page and relies on that being
  // the form.
  auto* formLabel = page->findChild<QLabel*>();
  ASSERT_NE(formLabel, nullptr);
  // Compares the bottom of the form with the top of the runner in page coordinates. The extra 1
  // lets the two touch: a form ending at 400 passes with a runner starting at 400.
  EXPECT_LT(formLabel->mapTo(page, QPoint(0, formLabel->height())).y(),
            runner->mapTo(page, QPoint(0, 0)).y() + 1);
  ASSERT_NE(runner->logViewer(), nullptr);
  EXPECT_TRUE(runner->logViewer()->isVisible());
  ASSERT_NE(runner->startButton(), nullptr);
  EXPECT_TRUE(runner->startButton()->isVisible());
  EXPECT_FALSE(runner->startButton()->disabled());
  EXPECT_EQ(runner->startButton()->params().label(), "Start verwerking");
  EXPECT_EQ(page->progress(), nullptr);

  // Busy from elsewhere (the form opening files): no Start, the panel shows.
  busy->setBusy(true);
  settle();
  EXPECT_EQ(runner->startButton(), nullptr);
  EXPECT_NE(page->progress(), nullptr);
  busy->setBusy(false);
  settle();
  // A new lookup, because there was no button at all while busy.
  ASSERT_NE(runner->startButton(), nullptr);
  EXPECT_EQ(page->progress(), nullptr);

  // An invalid form dims Start, which says on hover why, in the language
  // of the window; so does a run under way.
  valid->setValid(false);
  settle();
  ASSERT_NE(runner->startButton(), nullptr);
  EXPECT_TRUE(runner->startButton()->disabled());
  pkg_widgets::RVTooltip* tip = runner->startButton()->tooltipWrapper();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->text(), "Nog niets te verwerken");
  // The enter event is sent by hand, as no mouse moves in the test. The popup is then waited for
  // instead of being expected at once.
  QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
  QApplication::sendEvent(tip, &enter);
  EXPECT_TRUE(waitFor([&] { return tip->popup() != nullptr; }));
  // Sets the runner's own flag and leaves the busy provider alone, so the button stays and its
  // tooltip can be read. The form is still invalid, which shows that a run under way outranks an
  // empty form as the reason.
  runner->setBusy(true);
  settle();
  ASSERT_NE(runner->startButton()->tooltipWrapper(), nullptr);
  EXPECT_EQ(runner->startButton()->tooltipWrapper()->text(), "Er loopt al een verwerking");
  runner->setBusy(false);
  valid->setValid(true);
  settle();
  ASSERT_NE(runner->startButton(), nullptr);
  EXPECT_FALSE(runner->startButton()->disabled());
  EXPECT_EQ(runner->startButton()->tooltipWrapper(), nullptr);

  bool sawBusy = false;
  // Notes, at the moment busy turns on, whether the controller already counts as running. Looking
  // after the run would be too late, since both are off again by then.
  auto busyWatch = busy->addListener([&] {
    if (busy->busy()) sawBusy = runner->controller().isRunning();
  });
  runner->startButton()->button()->click();
  ASSERT_TRUE(waitFor([&] { return jobs == 1 && !runner->controller().isRunning(); }));
  // The end of the job and the return of the button are separate steps: the button comes back once
  // the page has been told that it is idle.
  ASSERT_TRUE(waitFor([&] { return runner->startButton() != nullptr; }));
  // The listener refers to locals of this test, so it goes before they do; tearing down the page
  // could otherwise still call it.
  busy->removeListener(busyWatch);
  EXPECT_TRUE(sawBusy);
  EXPECT_EQ(parameterCalls, 1);
  EXPECT_EQ(jobs, 1);
  EXPECT_FALSE(busy->busy());
  EXPECT_EQ(page->progress(), nullptr);
  // The crumbs are kept for the whole process, so the test looks at the newest one instead of the
  // full list.
  EXPECT_EQ(crumbTexts().back(), "Klaar");
  EXPECT_EQ(runner->crumbsText().toStdString().substr(0, 5), "Start");
}

}  // namespace
}  // namespace pkg_simple_runner
