#pragma once

#include "pkg_core_ui/rv_drag_and_drop.h"
#include "pkg_core_ui/rv_stateful_widget_view.h"
#include "widgets/rv_drop_targets.h"

namespace pkg_core_ui {

// The drop region: shows the area's child and passes the facility's events
// for it to the controller. It looks the same whether a drag is over it or
// not; the owner draws hover feedback through its callbacks.
class RVDragAndDropView final : public RVStatefulWidgetView<RVDragAndDrop, RVDragAndDropController>,
                                public RVDropRegion {
 public:
  RVDragAndDropView(RVDragAndDropController& controller, QWidget* parent);
  ~RVDragAndDropView() override;

  QWidget* hitArea() const override { return widget().child(); }
  bool over(const std::vector<RVDropItem>& items) override {
    return state().ON_superDropOver(items);
  }
  void enter() override { state().ON_superDropEnter(); }
  void leave() override { state().ON_superDropLeave(); }
  bool drop(const std::vector<RVDropItem>& items) override {
    return state().ON_superPerformDrop(items);
  }

 private:
  // Shows the child and joins the drop facility's regions.
  void buildSuperDrop();
};

}  // namespace pkg_core_ui
