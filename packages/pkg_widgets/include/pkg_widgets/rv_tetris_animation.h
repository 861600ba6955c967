#pragma once

#include <QWidget>

class QMovie;

namespace pkg_widgets {

// The looping block-stacking animation of the waiting page: the middle of the
// kit's animated picture (87 % of its width, 61 % of its height), darkened
// with black at 12 %. It plays while shown.
class RVTetrisAnimation : public QWidget {
  Q_OBJECT

 public:
  static constexpr char kAsset[] =
      ":/packages/pkg_widgets/assets/animations/tetris-loading-636b2b0944.gif";

  explicit RVTetrisAnimation(QWidget* parent = nullptr);
  ~RVTetrisAnimation() override;

  // The part of the picture shown, in the picture's own pixels.
  QRect window() const { return window_; }
  QMovie* movie() const { return movie_; }

  QSize sizeHint() const override { return window_.size(); }
  QSize minimumSizeHint() const override { return window_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QMovie* movie_;
  QRect window_;
};

}  // namespace pkg_widgets
