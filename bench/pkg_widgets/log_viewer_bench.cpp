// The run-log viewer under a long run: 10,000 entries appended one by one to a
// shown viewer (each entry handled as the store's listeners handle it, with a
// frame painted every 16 entries), and paging through all 10,000 rows.
//
//   QT_QPA_PLATFORM=offscreen build/.../bench_pkg_widgets

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <memory>
#include <string>

#include "pkg_core_ui/rv_log_viewer_store.h"
#include "pkg_flux/scheduler.h"
#include "pkg_widgets/rv_log_viewer.h"
#include "pkg_widgets/rv_scroll_container.h"

namespace {

using pkg_core::ErrorSeverity;
using pkg_core_ui::RVLogInfo;

// Shared by the append and paging benchmarks, so their figures are for logs of the same length.
constexpr int kEntries = 10000;

// Cycles through the values 1 to 4 and leaves out 0: entry 3 gets 4, entry 4 gets 1 again.
ErrorSeverity severityOf(int i) { return static_cast<ErrorSeverity>(1 + i % 4); }

std::string messageOf(int i) {
  // Now and then a line long enough to wrap.
  return i % 10 == 0 ? "Page " + std::to_string(i) + " of a file with a rather long name " +
                           std::string(120, 'x')
                     : "Page " + std::to_string(i) + " placed on sheet " + std::to_string(i / 8);
}

// Each iteration starts with an empty store and a new viewer; building and tearing them down is
// kept out of the time.
void appendAll(double limit, benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<pkg_core_ui::RVLogViewerStore>();
    auto viewer = std::make_unique<pkg_widgets::RVLogViewer>(*store, limit);
    viewer->resize(1000, 500);
    viewer->show();
    // Handles the events of showing the window before the clock runs.
    QApplication::processEvents();
    state.ResumeTiming();
    for (int i = 0; i < kEntries; ++i) {
      store->actions().addItem.call(RVLogInfo(severityOf(i), messageOf(i), i % 50 == 0));
      // Drained after each entry, so that work queued by one append is done before the next and
      // not gathered into one batch.
      pkg_flux::threadMicrotasks().drain();
      // True at 15, 31 and so on up to 9999: 625 frames, the last one after the final entry.
      if (i % 16 == 15) {
        viewer->listView()->viewport()->repaint();
        QApplication::processEvents();
      }
    }
    benchmark::DoNotOptimize(viewer->model()->rowCount());
    state.PauseTiming();
    // The viewer was built on *store, so it goes first.
    viewer.reset();
    store.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_AppendWhileBusy(benchmark::State& state) { appendAll(100, state); }
void BM_AppendUnlimited(benchmark::State& state) {
  appendAll(pkg_widgets::RVLogViewer::kUnlimited, state);
}

// One frame per page from the top of 10,000 rows to their end.
void BM_PageThroughTenThousandRows(benchmark::State& state) {
  pkg_core_ui::RVLogViewerStore store;
  for (int i = 0; i < kEntries; ++i) {
    store.actions().addItem.call(RVLogInfo(severityOf(i), messageOf(i)));
  }
  // One drain for the whole log, before the viewer exists, so filling it is no part of the paging.
  pkg_flux::threadMicrotasks().drain();
  pkg_widgets::RVLogViewer viewer(store);
  viewer.resize(1000, 500);
  viewer.show();
  QApplication::processEvents();
  QScrollBar* bar = viewer.scrollContainer()->verticalScrollBar();
  std::int64_t frames = 0;
  for (auto _ : state) {
    // Maximum and page step are read again at each step, as either may change while scrolling.
    for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
      bar->setValue(v);
      viewer.listView()->viewport()->repaint();
      ++frames;
    }
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames));
  // Rate and invert together give time per frame in seconds: 500 frames in 0.25 s give 0.0005, or
  // 500 microseconds.
  state.counters["frame_us"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_AppendWhileBusy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendUnlimited)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageThroughTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when constructed; a value set by the
  // caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
