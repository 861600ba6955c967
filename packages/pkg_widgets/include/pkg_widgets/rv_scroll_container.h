// A vertical scroll view with the kit's scrollbar and a scroll-to-top prompt.
//
//   auto* scroll = new RVScrollContainer(content, RVScrollPhysics::bouncing, parent);
//   scroll->doScrollToBottom();   // jumps to the end 50 ms later
//
// A child that scrolls itself (a QAbstractScrollArea, such as a list view) is
// used as the scroll view directly; any other child is placed in a
// QScrollArea that gives it the full width.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "pkg_rate_limit/rv_timers.h"
#include "pkg_widgets/rv_scroll_physics.h"

class QAbstractScrollArea;
class QScrollBar;
class QVariantAnimation;

namespace pkg_widgets {

class RVScrollbar;

class RVScrollContainer : public QWidget {
 public:
  // The prompt shows once the view is more than this far from its top...
  static constexpr int kPromptShowOffset = 500;
  // ... judged again each time the view has moved this far since the last time.
  static constexpr int kPromptRecheckDistance = 200;
  static constexpr int kPromptAnimationMs = 500;
  static constexpr int kScrollToBottomDelayMs = 50;
  // Bouncing physics: how far the content can follow a wheel past an end,
  // and how long it takes to spring back.
  static constexpr int kMaxOverscroll = 80;
  static constexpr int kSpringBackMs = 300;

  // `timers` run the delayed jump; the Qt event loop when null.
  RVScrollContainer(QWidget* child, std::optional<RVScrollPhysics> physics = std::nullopt,
                    QWidget* parent = nullptr, pkg_rate_limit::Timers* timers = nullptr);
  ~RVScrollContainer() override;

  // 50 ms from now, jumps (without animation) to the greatest scroll offset.
  // Each call schedules its own jump.
  void doScrollToBottom();
  // Animates to the top in 500 ms, as pressing the prompt does.
  void scrollToTop();

  std::optional<RVScrollPhysics> physics() const { return physics_; }
  void setPhysics(std::optional<RVScrollPhysics> physics);

  QAbstractScrollArea* scrollView() const { return view_; }
  QScrollBar* verticalScrollBar() const;
  // The prompt's button; visible while the prompt is shown.
  QWidget* scrollToTopPrompt() const;
  // True while the prompt is (or is animating to be) shown.
  bool promptShown() const { return promptShown_; }
  // How far the content is pulled past an end now (positive: past the top).
  int overscroll() const { return overscroll_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Prompt;
  void onScrolled(int value);
  void setPromptShown(bool shown);
  void placePrompt();
  bool bounce(int delta);
  void setOverscroll(int offset);
  pkg_rate_limit::Timers& timers();

  QAbstractScrollArea* view_ = nullptr;
  Prompt* prompt_ = nullptr;
  QVariantAnimation* promptAnimation_ = nullptr;
  QVariantAnimation* scrollAnimation_ = nullptr;
  QVariantAnimation* springBack_ = nullptr;
  int overscroll_ = 0;
  QPoint viewportOrigin_;
  std::optional<RVScrollPhysics> physics_;
  bool promptShown_ = false;
  int lastJudged_ = 0;
  pkg_rate_limit::Timers* timers_;
  std::unique_ptr<pkg_rate_limit::Timers> ownTimers_;
};

}  // namespace pkg_widgets
