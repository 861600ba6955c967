// The run log on screen: rows of time and message, the message coloured by
// its severity and bold when the entry is. It follows the store's add and
// clear actions. With a finite limit it shows the newest `limit` entries and
// jumps to the end 200 ms after the last of a burst of additions (150 ms
// debounce, then the container's 50 ms); with kUnlimited it shows every entry
// and stays where the user scrolled until an entry is added, which it shows
// at once (between runs every entry answers something the user did).
//
//   auto* viewer = new RVLogViewer(store, 100, std::nullopt, parent);   // busy
//   viewer->setLimit(RVLogViewer::kUnlimited);                           // idle
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "pkg_core/logging.h"
#include "pkg_core/rv_tracer_mixin.h"
#include "pkg_flux/rv_action.h"
#include "pkg_rate_limit/rv_timers.h"
#include "pkg_widgets/rv_log_viewer_model.h"
#include "pkg_widgets/rv_scroll_physics.h"

class QAbstractScrollArea;

namespace pkg_core_ui {
class RVLogViewerStore;
class RVLogInfo;
}  // namespace pkg_core_ui

namespace pkg_widgets {

class RVScrollContainer;
class RVLogListView;

class RVLogViewer : public QWidget, private pkg_core::RVTracerMixin {
 public:
  static constexpr double kUnlimited = RVLogViewerModel::kUnlimited;
  static constexpr int kJumpDebounceMs = 150;

  // The store must outlive the viewer; the viewer follows the store it was
  // made with for its whole life. `timers` run the debounce and the jump; the
  // Qt event loop when null.
  RVLogViewer(pkg_core_ui::RVLogViewerStore& store, double limit = kUnlimited,
              std::optional<RVScrollPhysics> physics = std::nullopt, QWidget* parent = nullptr,
              pkg_rate_limit::Timers* timers = nullptr);
  ~RVLogViewer() override;

  double limit() const { return model_->limit(); }
  void setLimit(double limit);
  std::optional<RVScrollPhysics> physics() const;
  void setPhysics(std::optional<RVScrollPhysics> physics);

  RVLogViewerModel* model() const { return model_; }
  RVScrollContainer* scrollContainer() const { return container_; }
  QAbstractScrollArea* listView() const;

 private:
  void initState();
  void ON_AddItem(const pkg_core_ui::RVLogInfo& entry);
  void ON_Clear();
  void scrollToEnd();
  pkg_rate_limit::Timers& timers();

  pkg_core::Logger log_{"RVLogViewer"};
  pkg_core_ui::RVLogViewerStore& store_;
  RVLogViewerModel* model_;
  RVLogListView* list_;
  RVScrollContainer* container_;
  pkg_flux::RVActionSubscription addSubscription_;
  pkg_flux::RVActionSubscription clearSubscription_;
  std::optional<pkg_rate_limit::TimerId> pendingJump_;
  pkg_rate_limit::Timers* timers_;
  std::unique_ptr<pkg_rate_limit::Timers> ownTimers_;
};

}  // namespace pkg_widgets
