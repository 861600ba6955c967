// The kit's vertical scrollbar: track always visible, the thumb too whenever
// there is something to scroll, thumb draggable. It replaces the vertical
// scrollbar of a scroll area.
#pragma once

#include <QScrollBar>

class QAbstractScrollArea;

namespace pkg_widgets {

class RVScrollbar : public QScrollBar {
 public:
  // Installs itself as `area`'s vertical scrollbar, always shown.
  explicit RVScrollbar(QAbstractScrollArea* area);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool hovered_ = false;
};

}  // namespace pkg_widgets
