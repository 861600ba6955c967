#include "pkg_widgets/rv_log_viewer.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QImage>
#include <QScrollBar>
#include <algorithm>
#include <string>
#include <vector>

#include "log_viewer/rv_log_list_view.h"
#include "pkg_core_ui/color_extension.h"
#include "pkg_core_ui/rv_log_viewer_store.h"
#include "pkg_flux/scheduler.h"
#include "pkg_widgets/rv_scroll_container.h"

namespace pkg_widgets {
namespace {

using namespace std::chrono_literals;
using pkg_core::ErrorSeverity;
using pkg_core_ui::RVLogInfo;

class LogViewerTest : public ::testing::Test {
 protected:
  LogViewerTest() : timers(clock.asClock()), store(&storeTimers) {}

  void add(const std::string& message, ErrorSeverity s = ErrorSeverity::info, bool bold = false) {
    store.actions().addItem.call(RVLogInfo(s, message, bold));
    pkg_flux::threadMicrotasks().drain();
  }
  void addMany(int from, int to) {
    for (int i = from; i <= to; ++i) add("entry " + std::to_string(i));
  }
  // Time passes a millisecond at a time, so timers started by timers keep their delays.
  void advance(std::chrono::milliseconds d) {
    for (auto i = 0ms; i < d; ++i) {
      clock.advance(1ms);
      timers.runDue();
    }
  }
  std::unique_ptr<RVLogViewer> shownViewer(double limit, int width = 700, int height = 300) {
    auto viewer = std::make_unique<RVLogViewer>(store, limit, std::nullopt, nullptr, &timers);
    viewer->resize(width, height);
    viewer->show();
    return viewer;
  }
  static std::vector<std::string> messages(const RVLogViewer& viewer) {
    std::vector<std::string> out;
    for (int r = 0; r < viewer.model()->rowCount(); ++r) {
      out.push_back(viewer.model()->index(r).data().toString().toStdString());
    }
    return out;
  }
  static std::vector<std::string> range(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back("entry " + std::to_string(i));
    return out;
  }

  pkg_rate_limit::ManualClock clock;
  pkg_rate_limit::TimerQueue timers;
  pkg_rate_limit::TimerQueue storeTimers;  // the store's own announcement limiter
  pkg_core_ui::RVLogViewerStore store;
};

TEST_F(LogViewerTest, LimitShowsTheNewestEntriesAndUnlimitedShowsAll) {
  auto viewer = shownViewer(100);
  addMany(1, 150);
  EXPECT_EQ(messages(*viewer), range(51, 150));
  viewer->setLimit(RVLogViewer::kUnlimited);
  EXPECT_EQ(messages(*viewer), range(1, 150));
  // Back to busy: the oldest rows leave again.
  viewer->setLimit(100);
  EXPECT_EQ(messages(*viewer), range(51, 150));
}

TEST_F(LogViewerTest, ViewerMadeOnAFilledStoreShowsItsEntries) {
  addMany(1, 5);
  auto viewer = shownViewer(3);
  EXPECT_EQ(messages(*viewer), range(3, 5));
}

TEST_F(LogViewerTest, EntriesStillOnTheirWayWhenTheViewerIsMadeAreShown) {
  for (int i = 1; i <= 3; ++i) {
    store.actions().addItem.call(RVLogInfo(ErrorSeverity::info, "entry " + std::to_string(i)));
  }
  auto viewer = shownViewer(RVLogViewer::kUnlimited);
  pkg_flux::threadMicrotasks().drain();
  EXPECT_EQ(messages(*viewer), range(1, 3));
}

TEST_F(LogViewerTest, ClearEmptiesTheViewerAndLaterEntriesShow) {
  auto viewer = shownViewer(RVLogViewer::kUnlimited);
  addMany(1, 20);
  store.actions().clear.call();
  pkg_flux::threadMicrotasks().drain();
  EXPECT_EQ(viewer->model()->rowCount(), 0);
  addMany(21, 22);
  EXPECT_EQ(messages(*viewer), range(21, 22));
}

TEST_F(LogViewerTest, ABurstOfEntriesJumpsToTheEndOnce200msAfterTheLast) {
  auto viewer = shownViewer(100);
  QScrollBar* bar = viewer->scrollContainer()->verticalScrollBar();
  addMany(1, 100);
  advance(200ms);
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  bar->setValue(0);
  add("a");
  advance(100ms);
  add("b");
  advance(100ms);
  add("c");
  // 150 ms after "a" or "b" nothing may happen: each entry restarted the wait.
  advance(199ms);
  EXPECT_EQ(bar->value(), 0);
  advance(1ms);
  EXPECT_EQ(bar->value(), bar->maximum());
  auto* list = static_cast<RVLogListView*>(viewer->listView());
  EXPECT_TRUE(list->atEnd());
  EXPECT_TRUE(timers.empty());
}

// Between runs each entry shows at once, with no later jump; with nothing
// added the view stays where the user put it.
TEST_F(LogViewerTest, UnlimitedViewerShowsNewEntriesAtOnceAndNeverJumpsLater) {
  auto viewer = shownViewer(RVLogViewer::kUnlimited);
  QScrollBar* bar = viewer->scrollContainer()->verticalScrollBar();
  addMany(1, 200);
  EXPECT_TRUE(timers.empty());
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  bar->setValue(0);
  advance(1s);
  EXPECT_EQ(bar->value(), 0);
}

// The answer to what the user just did is the last line: it is in sight
// however the log overflowed before it and wherever the user scrolled.
TEST_F(LogViewerTest, ALineAddedBetweenRunsIsInSightWhereverTheViewStood) {
  const struct {
    const char* name;
    bool scrolledUp;  // by hand, after the log filled
  } cases[] = {{"a clear, then more lines than fit in one go", false},
               {"then scrolled up by hand", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto viewer = shownViewer(RVLogViewer::kUnlimited);
    auto* list = static_cast<RVLogListView*>(viewer->listView());
    QScrollBar* bar = viewer->scrollContainer()->verticalScrollBar();
    store.actions().clear.call();
    for (int i = 1; i <= 25; ++i) {
      store.actions().addItem.call(RVLogInfo(ErrorSeverity::info, "Stays: " + std::to_string(i)));
    }
    pkg_flux::threadMicrotasks().drain();
    ASSERT_EQ(viewer->model()->rowCount(), 25);
    ASSERT_GT(bar->maximum(), 0);
    if (c.scrolledUp) bar->setValue(0);
    add("Not started: cannot write to the output folder", ErrorSeverity::error);
    EXPECT_TRUE(list->atEnd());
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(viewer->model()->entry(viewer->model()->rowCount() - 1)->message(),
              "Not started: cannot write to the output folder");
  }
}

// A large drop: the busy view jumped to the end; lines that come after the
// busy state ended (the closing line of the drop) are still in sight.
TEST_F(LogViewerTest, AViewAtTheEndFollowsLinesAddedAfterTheBusyState) {
  auto viewer = shownViewer(100);
  auto* list = static_cast<RVLogListView*>(viewer->listView());
  QScrollBar* bar = viewer->scrollContainer()->verticalScrollBar();
  addMany(1, 250);
  advance(200ms);
  ASSERT_TRUE(list->atEnd());
  viewer->setLimit(RVLogViewer::kUnlimited);
  EXPECT_TRUE(list->atEnd());
  add("Page previews created");
  EXPECT_TRUE(list->atEnd());
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(viewer->model()->rowCount(), 251);
  // Scrolled away by the user, the next line is still shown.
  bar->setValue(0);
  add("one more");
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(timers.empty());
}

TEST_F(LogViewerTest, SeverityColoursByPositionAndTheTimeAlwaysInRed) {
  const std::pair<ErrorSeverity, QColor> cases[] = {
      {ErrorSeverity::critical, QColor(0xFF0000)}, {ErrorSeverity::error, QColor(0xDC3545)},
      {ErrorSeverity::warning, QColor(0xFFC107)},  {ErrorSeverity::info, QColor(0x2196F3)},
      {ErrorSeverity::ok, QColor(0x198754)},
  };
  for (const auto& [severity, colour] : cases) {
    EXPECT_EQ(RVLogViewerModel::severityColor(severity), colour) << toString(severity);
  }
  EXPECT_EQ(RVLogViewerModel::severityColor(static_cast<ErrorSeverity>(5)), QColor(0, 0, 0, 0xDD));

  auto viewer = shownViewer(RVLogViewer::kUnlimited);
  add("broken", ErrorSeverity::error, true);
  add("fine", ErrorSeverity::info);
  RVLogViewerModel* model = viewer->model();
  EXPECT_EQ(model->index(0).data(RVLogViewerModel::MessageColorRole).value<QColor>(),
            QColor(0xDC3545));
  EXPECT_EQ(model->index(1).data(Qt::ForegroundRole).value<QColor>(), QColor(0x2196F3));
  EXPECT_TRUE(model->index(0).data(RVLogViewerModel::BoldRole).toBool());
  EXPECT_FALSE(model->index(1).data(RVLogViewerModel::BoldRole).toBool());
}

// The ink of one cell of a rendered row: how many pixels come near `colour`.
int inkNear(const QImage& image, const QRect& cell, const QColor& colour) {
  int n = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int d = std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue());
      if (d < 60) ++n;
    }
  }
  return n;
}

TEST_F(LogViewerTest, RowsAreDrawnInTheirColoursAndBoldIsHeavier) {
  auto viewer = shownViewer(RVLogViewer::kUnlimited, 700, 200);
  QPalette white = viewer->palette();  // the light theme's panel, as the runner sets it
  white.setColor(QPalette::Window, Qt::white);
  viewer->setPalette(white);
  add("MMMMMMMM", ErrorSeverity::error, true);
  add("MMMMMMMM", ErrorSeverity::error, false);
  add("MMMMMMMM", ErrorSeverity::info, false);
  auto* list = static_cast<RVLogListView*>(viewer->listView());
  QImage image(list->viewport()->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  list->viewport()->render(&image);

  const int pad = RVLogListView::kPadding;
  const int x = pad + RVLogListView::kTimeWidth;
  QRect time[3], message[3];
  int y = pad;
  for (int r = 0; r < 3; ++r) {
    const int h = list->rowHeight(r);
    time[r] = QRect(pad, y, RVLogListView::kTimeWidth, h);
    message[r] = QRect(x, y, 200, h);
    y += h;
  }
  for (int r = 0; r < 3; ++r) EXPECT_GT(inkNear(image, time[r], QColor(0xDC3545)), 0) << r;
  EXPECT_GT(inkNear(image, message[2],
                    pkg_core_ui::ColorExtension::readableOn(QColor(0x2196F3), Qt::white)),
            0);
  EXPECT_EQ(inkNear(image, message[2], QColor(0xDC3545)), 0);
  EXPECT_GT(inkNear(image, message[0], QColor(0xDC3545)),
            inkNear(image, message[1], QColor(0xDC3545)));
  EXPECT_EQ(list->messageFont(true).weight(), QFont::Bold);
  EXPECT_EQ(list->messageFont(false).weight(), QFont::Normal);
}

// The strongest contrast any pixel of a cell has against the panel: the
// ink of the text drawn there, as the eye gets it.
double inkContrast(const QImage& image, const QRect& cell, const QColor& panel) {
  double best = 1;
  for (int y = cell.top(); y <= std::min(cell.bottom(), image.height() - 1); ++y) {
    for (int x = cell.left(); x <= std::min(cell.right(), image.width() - 1); ++x) {
      best =
          std::max(best, pkg_core_ui::ColorExtension::contrastRatio(image.pixelColor(x, y), panel));
    }
  }
  return best;
}

// Every line of the log reads at 4.5:1 on the light theme's white panel and
// the dark theme's grey one, measured from the drawn pixels: a severity
// colour that falls short is drawn in the nearest shade that reaches it
// (the info blue and the critical red on white, most colours on grey), one
// that reaches it stays.
TEST_F(LogViewerTest, EveryLineReadsOnThePanelOfBothThemes) {
  auto viewer = shownViewer(RVLogViewer::kUnlimited, 700, 300);
  const ErrorSeverity severities[] = {ErrorSeverity::critical, ErrorSeverity::error,
                                      ErrorSeverity::warning, ErrorSeverity::info,
                                      ErrorSeverity::ok};
  for (const ErrorSeverity severity : severities) add("MMMMMMMM", severity);
  auto* list = static_cast<RVLogListView*>(viewer->listView());
  struct Case {
    const char* theme;
    QColor panel;
    std::vector<ErrorSeverity> kept;  // drawn in the severity's own colour
  } cases[] = {
      {"light", QColor(0xFFFFFF), {ErrorSeverity::error, ErrorSeverity::ok}},
      {"dark", QColor(0x4A4A4A), {ErrorSeverity::warning}},
  };
  for (const Case& c : cases) {
    QPalette palette = viewer->palette();
    palette.setColor(QPalette::Window, c.panel);
    viewer->setPalette(palette);
    QImage image(list->viewport()->size(), QImage::Format_RGB32);
    image.fill(c.panel);
    list->viewport()->render(&image);
    int y = RVLogListView::kPadding;
    for (int r = 0; r < 5; ++r) {
      SCOPED_TRACE(std::string(c.theme) + " " + std::string(toString(severities[r])));
      const int h = list->rowHeight(r);
      const QRect time(RVLogListView::kPadding, y, RVLogListView::kTimeWidth, h);
      const QRect message(RVLogListView::kPadding + RVLogListView::kTimeWidth, y, 200, h);
      y += h;
      EXPECT_GE(inkContrast(image, time, c.panel), 4.5);
      EXPECT_GE(inkContrast(image, message, c.panel), 4.5);
      const QColor own = RVLogViewerModel::severityColor(severities[r]);
      const bool kept = std::find(c.kept.begin(), c.kept.end(), severities[r]) != c.kept.end();
      if (kept) {
        EXPECT_GT(inkNear(image, message, own), 0);
      }
    }
  }
}

TEST_F(LogViewerTest, WrappedRowsStillEndExactlyAtTheBottom) {
  auto viewer = shownViewer(RVLogViewer::kUnlimited, 500, 200);
  const std::string longText(400, 'x');
  for (int i = 0; i < 30; ++i) add(i % 3 == 0 ? longText : "short " + std::to_string(i));
  auto* list = static_cast<RVLogListView*>(viewer->listView());
  EXPECT_GT(list->rowHeight(0), list->rowHeight(1) * 3);
  viewer->scrollContainer()->doScrollToBottom();
  advance(50ms);
  EXPECT_TRUE(list->atEnd());
  EXPECT_EQ(list->firstVisibleRow() <= 29, true);
  // One step up and back down lands on the same end.
  QScrollBar* bar = viewer->scrollContainer()->verticalScrollBar();
  bar->setValue(bar->maximum() - 1);
  EXPECT_FALSE(list->atEnd());
  bar->setValue(bar->maximum());
  EXPECT_TRUE(list->atEnd());
}

// The bar under the log grows and shrinks as Start goes and comes back: a
// view that showed the last line still shows it, a view scrolled up stays.
TEST_F(LogViewerTest, AShorterOrNarrowerViewKeepsTheLastLineInSightIfItWasShown) {
  const std::string longText(300, 'x');
  const struct {
    const char* name;
    int width, height;  // the new size, from 700 x 300
    bool scrolledUp;
  } cases[] = {{"shorter, at the end", 700, 290, false},
               {"narrower, long lines rewrapped", 450, 300, false},
               {"shorter, scrolled up by hand", 700, 290, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto viewer = shownViewer(RVLogViewer::kUnlimited);
    auto* list = static_cast<RVLogListView*>(viewer->listView());
    QScrollBar* bar = viewer->scrollContainer()->verticalScrollBar();
    store.actions().clear.call();
    for (int i = 1; i <= 40; ++i) add(i % 4 == 0 ? longText : "line " + std::to_string(i));
    ASSERT_TRUE(list->atEnd());
    ASSERT_GT(bar->maximum(), 0);
    if (c.scrolledUp) bar->setValue(bar->maximum() / 2);
    const int firstRow = list->firstVisibleRow();
    viewer->resize(c.width, c.height);
    EXPECT_EQ(list->atEnd(), !c.scrolledUp);
    EXPECT_EQ(bar->value() == bar->maximum(), !c.scrolledUp)
        << bar->value() << " of " << bar->maximum();
    if (c.scrolledUp) {
      EXPECT_EQ(list->firstVisibleRow(), firstRow);
    }
    // Back to the first size: the same end, or the same place.
    viewer->resize(700, 300);
    EXPECT_EQ(list->atEnd(), !c.scrolledUp);
    if (c.scrolledUp) {
      EXPECT_EQ(list->firstVisibleRow(), firstRow);
    }
  }
}

TEST_F(LogViewerTest, ChangingTheLimitKeepsTheEntriesInSight) {
  auto viewer = shownViewer(100);
  addMany(1, 150);
  advance(200ms);
  auto* list = static_cast<RVLogListView*>(viewer->listView());
  const auto idAt = [&] { return viewer->model()->entry(list->firstVisibleRow())->id(); };
  const std::string before = idAt();
  viewer->setLimit(RVLogViewer::kUnlimited);
  EXPECT_EQ(idAt(), before);
  // The subscriptions survive: a new entry still arrives.
  add("late");
  EXPECT_EQ(viewer->model()->rowCount(), 151);
}

TEST_F(LogViewerTest, TenThousandEntriesKeepNoWidgetOrLayoutPerRow) {
  auto viewer = shownViewer(RVLogViewer::kUnlimited, 700, 400);
  addMany(1, 10);
  const auto widgetsBefore = viewer->findChildren<QObject*>().size();
  addMany(11, 10000);
  EXPECT_EQ(viewer->model()->rowCount(), 10000);
  auto* list = static_cast<RVLogListView*>(viewer->listView());
  QScrollBar* bar = viewer->scrollContainer()->verticalScrollBar();
  for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
    bar->setValue(v);
    list->viewport()->repaint();
  }
  EXPECT_LE(list->cachedRows(), 2048u);
  EXPECT_EQ(viewer->findChildren<QObject*>().size(), widgetsBefore);
}

TEST_F(LogViewerTest, ViewerGoneBeforeItsPendingJumpIsHarmless) {
  auto viewer = shownViewer(100);
  add("one");
  viewer.reset();
  EXPECT_TRUE(timers.empty());
  add("two");  // the store outlives the viewer; its listeners are gone
  EXPECT_EQ(store.actions().addItem.listenerCount(), 1u);
}

}  // namespace
}  // namespace pkg_widgets
