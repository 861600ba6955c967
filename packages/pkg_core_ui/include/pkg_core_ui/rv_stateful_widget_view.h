#pragma once

#include <QWidget>

namespace pkg_core_ui {

// The view of a component / controller / view split: the component (W, a
// widget) carries the parameters, the controller (S) holds the logic and can
// be tested without widgets, and this view shows them. The view reads
// parameters through widget() and calls the controller through state().
// S must offer `W& widget()`.
template <class W, class S>
class RVStatefulWidgetView : public QWidget {
 public:
  RVStatefulWidgetView(S& state, QWidget* parent) : QWidget(parent), state_(state) {}

  S& state() const { return state_; }
  W& widget() const { return state_.widget(); }

 private:
  S& state_;
};

}  // namespace pkg_core_ui
