/*
 * Works out the order in which Tab visits the controls under a root, row by row and from left to
 * right within a row, and links them in that order.
 */
#include "pkg_widgets/rv_reading_order.h"

#include <QRect>
#include <algorithm>

namespace pkg_widgets {

namespace {

struct Placed {
  QWidget* widget;
  QRect rect;  // in the root's coordinates
};

bool takesTab(const QWidget* widget, const QWidget* root) {
  // A control with a focus proxy hands its focus on: the proxy is the one placed.
  return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->focusProxy() == nullptr &&
         widget->isVisible() && widget->window() == root->window();
}

}  // namespace

std::vector<QWidget*> RVReadingOrder::controls(const QWidget* root) {
  std::vector<Placed> left;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (takesTab(widget, root))
      left.push_back({widget, QRect(widget->mapTo(root, QPoint(0, 0)), widget->size())});
  }
  std::vector<QWidget*> order;
  order.reserve(left.size());
  while (!left.empty()) {
    const auto topmost =
        std::min_element(left.begin(), left.end(), [](const auto& a, const auto& b) {
          return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top()
                                              : a.rect.left() < b.rect.left();
        });
    // The topmost control left sets the band of the row. With A at left 100, top 10 to 29, and B
    // at left 0, top 15 to 34, B overlaps the band and goes first.
    const int top = topmost->rect.top();
    // QRect's bottom is its last pixel row, so a control that starts right below the band is not
    // in it.
    const int bottom = topmost->rect.bottom();
    auto first = topmost;
    for (auto it = left.begin(); it != left.end(); ++it) {
      const bool inRow = it->rect.top() <= bottom && it->rect.bottom() >= top;
      if (inRow && it->rect.left() < first->rect.left()) first = it;
    }
    order.push_back(first->widget);
    left.erase(first);
  }
  return order;
}

void RVReadingOrder::apply(QWidget* root) {
  const std::vector<QWidget*> order = controls(root);
  // Links neighbours pairwise; with fewer than two controls nothing is linked.
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace pkg_widgets
