#pragma once

#include <QCborValue>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "pkg_core_ui/rv_drag_and_drop.h"
#include "platform_engine/messenger.h"

namespace pkg_core_ui {

// A widget that takes part in drops: the facility's events are routed to the
// region whose hit area lies under the pointer.
class RVDropRegion {
 public:
  virtual ~RVDropRegion() = default;
  // Only points where this widget (or one inside it) is hit belong to the region.
  virtual QWidget* hitArea() const = 0;
  virtual bool over(const std::vector<RVDropItem>& items) = 0;
  virtual void enter() = 0;
  virtual void leave() = 0;
  virtual bool drop(const std::vector<RVDropItem>& items) = 0;
};

// Answers the drop facility's event channel for every region of the process.
// The channel handler is installed while at least one region exists.
class RVDropTargets {
 public:
  static void add(RVDropRegion* region);
  static void remove(RVDropRegion* region);

  static std::vector<RVDropItem> parseItems(const QCborValue& items);

 private:
  static RVDropTargets& instance();
  void handle(const platform_engine::MethodCall& call, platform_engine::Reply reply);
  RVDropRegion* regionAt(QPoint point) const;
  void setTarget(RVDropRegion* region);

  std::vector<RVDropRegion*> regions_;
  platform_engine::HandlerToken token_ = 0;
  RVDropRegion* target_ = nullptr;     // the region that was entered
  RVDropRegion* candidate_ = nullptr;  // the region that answered copy last
  bool entered_ = false;               // the facility has made us its target
};

}  // namespace pkg_core_ui
