// The frame's snack bars and toasts. The snack-bar host sits above the
// frame's navigator, so a snack bar stays when the page changes; the toast
// layer wraps the whole frame.
//
//   RVSnackBarHost::of(navigatorKey().currentContext())->clearSnackBars();
//   RVSnackBarHost::of(...)->show({text, QColor(220, 53, 69), 5s});
//   RVToastLayer::of(context)->showToast(message);
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "pkg_application_scaffold/rv_timers.h"

class QLabel;

namespace pkg_application_scaffold {

struct RVSnackBar {
  QString text;  // plain text
  QColor background;
  std::chrono::milliseconds duration{4000};
};

// Shows one snack bar at a time along the bottom edge of the widget it
// covers; later ones wait their turn. Each closes by itself after its
// duration.
class RVSnackBarHost : public QWidget {
  Q_OBJECT

 public:
  // Covers `frame` (its parent) without taking pointer input.
  explicit RVSnackBarHost(QWidget* frame, RVTimers& timers = RVTimers::real());

  // The host of `context` or of its nearest ancestor, or nullptr.
  static RVSnackBarHost* of(const QObject* context);

  void show(RVSnackBar snackBar);
  // Closes the shown snack bar and drops the waiting ones.
  void clearSnackBars();

  bool isShowing() const { return shown_.has_value(); }
  // The shown snack bar's text, empty when none shows.
  QString currentText() const { return shown_ ? shown_->text : QString(); }
  QColor currentBackground() const { return shown_ ? shown_->background : QColor(); }
  std::size_t waiting() const { return queue_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showNext();
  void place();

  RVTimers& timers_;
  std::optional<RVSnackBar> shown_;
  std::deque<RVSnackBar> queue_;
  std::uint64_t generation_ = 0;
  QLabel* bar_;
};

// Toasts centred over the frame: white text on black at 87 % opacity,
// faded in and out over 250 ms.
class RVToastLayer : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kFade{250};
  static constexpr std::chrono::milliseconds kDuration{3000};

  explicit RVToastLayer(QWidget* parent = nullptr, RVTimers& timers = RVTimers::real());

  // The layer of `context` or of its nearest ancestor, or nullptr.
  static RVToastLayer* of(const QObject* context);

  // Shows the frame as its only child, filling it.
  void setChild(QWidget* child);
  QWidget* child() const { return child_; }

  void showToast(const QString& text, std::chrono::milliseconds duration = kDuration);
  QString currentToast() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  RVTimers& timers_;
  QPointer<QWidget> child_;
  QLabel* toast_;
  std::uint64_t generation_ = 0;
};

}  // namespace pkg_application_scaffold
