#include "pkg_widgets/rv_log_viewer.h"

#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "log_viewer/rv_log_list_view.h"
#include "pkg_core_ui/rv_log_viewer_store.h"
#include "pkg_flux/scheduler.h"
#include "pkg_widgets/rv_scroll_container.h"
#include "pkg_widgets/rv_ui_error.h"
#include "rv_qt_timers.h"

namespace pkg_widgets {

RVLogViewer::RVLogViewer(pkg_core_ui::RVLogViewerStore& store, double limit,
                         std::optional<RVScrollPhysics> physics, QWidget* parent,
                         pkg_rate_limit::Timers* timers)
    : QWidget(parent), store_(store), timers_(timers) {
  model_ = new RVLogViewerModel(store_, limit, this);
  list_ = new RVLogListView(model_);
  list_->setFollowsNewLines(std::isinf(model_->limit()));
  container_ = new RVScrollContainer(list_, physics, this, timers);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(container_);
  initState();
}

RVLogViewer::~RVLogViewer() {
  if (pendingJump_) timers().cancel(*std::exchange(pendingJump_, std::nullopt));
  addSubscription_.cancel();
  clearSubscription_.cancel();
}

void RVLogViewer::initState() {
  trace(log_);
  // The listeners run later, in their own tasks: reach the viewer through a
  // guard, as it may be gone by then.
  QPointer<RVLogViewer> self(this);
  addSubscription_ = store_.actions().addItem.listen([self](const pkg_core_ui::RVLogInfo& entry) {
    if (self) rvGuarded("RVLogViewer.addItem", [&] { self->ON_AddItem(entry); });
  });
  clearSubscription_ = store_.actions().clear.listen([self] {
    if (self) rvGuarded("RVLogViewer.clear", [&] { self->ON_Clear(); });
  });
  // Actions called before the viewer listened reach the store after this
  // point; catch up with them once they have.
  pkg_flux::threadScheduler().schedule([self] {
    if (self) rvGuarded("RVLogViewer.catchUp", [&] { self->model_->sync(); });
  });
}

pkg_rate_limit::Timers& RVLogViewer::timers() {
  if (timers_ != nullptr) return *timers_;
  if (!ownTimers_) ownTimers_ = std::make_unique<detail::RVQtTimers>(this);
  return *ownTimers_;
}

QAbstractScrollArea* RVLogViewer::listView() const { return list_; }

std::optional<RVScrollPhysics> RVLogViewer::physics() const { return container_->physics(); }

void RVLogViewer::setPhysics(std::optional<RVScrollPhysics> physics) {
  container_->setPhysics(physics);
}

void RVLogViewer::setLimit(double limit) {
  model_->setLimit(limit);
  // Busy, the view jumps to the end after a burst; between runs every line
  // is the answer to something the user did, and shows at once.
  list_->setFollowsNewLines(std::isinf(model_->limit()));
}

void RVLogViewer::ON_AddItem(const pkg_core_ui::RVLogInfo& entry) {
  (void)entry;
  trace(log_);
  model_->sync();
  if (!std::isinf(model_->limit())) scrollToEnd();
}

void RVLogViewer::ON_Clear() {
  trace(log_);
  model_->sync();
}

void RVLogViewer::scrollToEnd() {
  if (pendingJump_) timers().cancel(*pendingJump_);
  QPointer<RVScrollContainer> container(container_);
  pendingJump_ = timers().start(std::chrono::milliseconds(kJumpDebounceMs), [this, container] {
    pendingJump_.reset();
    if (container) container->doScrollToBottom();
  });
}

}  // namespace pkg_widgets
