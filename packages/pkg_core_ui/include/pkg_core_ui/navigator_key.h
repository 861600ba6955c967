#pragma once

#include <QPointer>
#include <QWidget>

namespace pkg_core_ui {

// The key of the application frame: code outside the widget tree (crash
// mail, dialogs, snack bars) reaches the frame through currentContext() and
// looks up provided values from there. Null before the frame exists and
// after it is gone.
class RVNavigatorKey {
 public:
  QWidget* currentContext() const { return frame_; }
  // The runner attaches the frame it builds below its shared objects.
  void attach(QWidget* frame) { frame_ = frame; }

 private:
  QPointer<QWidget> frame_;
};

// The one key of the process, created on first use.
RVNavigatorKey& navigatorKey();

}  // namespace pkg_core_ui
