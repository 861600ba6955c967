// The page frame of every runner page: an app bar over a body.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

#include "pkg_application_scaffold/rv_app_bar.h"
#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_application_scaffold {

// Four switches of the page frame, all off; nothing in the application
// turns them on, so the normal layout is the only one.
class RVScaffoldModel : public pkg_state_management::RVChangeNotifier {
 public:
  const std::array<bool, 4>& flags() const { return flags_; }

 private:
  std::array<bool, 4> flags_{false, false, false, false};
};

// The app bar on top, the body below it (neither laid out behind the other).
// Refreshed whenever the provided RVScaffoldModel notifies. Tab goes through
// the page's controls in reading order (pkg_widgets::RVReadingOrder).
class RVScaffold : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of both. The two flags are kept for the pages that pass
  // them; the normal layout does not read them.
  RVScaffold(RVAppBar* appBar, QWidget* body, bool firstFlag, bool secondFlag, QWidget* parent);

  RVAppBar* appBar() const { return appBar_; }
  QWidget* body() const { return body_; }
  bool firstFlag() const { return firstFlag_; }
  bool secondFlag() const { return secondFlag_; }
  int renderCount() const { return renders_; }

 protected:
  bool focusNextPrevChild(bool next) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void renderScaffold(RVScaffoldModel& model);
  void renderScaffoldNormal();

  QPointer<RVAppBar> appBar_;
  QPointer<QWidget> body_;
  bool firstFlag_;
  bool secondFlag_;
  int renders_ = 0;
};

}  // namespace pkg_application_scaffold
