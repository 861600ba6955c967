// Tab follows reading order. The kit builds controls anew whenever what they
// show changes, so the order they were made in says nothing about where they
// stand; the keyboard goes by place instead, as a reader scans a page: the
// topmost control first, then from left to right along its row, then down.
//
//   RVReadingOrder::apply(page);  // before Tab moves on
#pragma once

#include <QWidget>
#include <vector>

namespace pkg_widgets {

class RVReadingOrder {
 public:
  // The shown controls under `root` that take focus by Tab, enabled or not,
  // in reading order. A row is every control whose height overlaps that of
  // the topmost control left, so controls of different heights side by side
  // count as one row.
  static std::vector<QWidget*> controls(const QWidget* root);
  // Puts the controls under `root` in reading order in the Tab chain.
  static void apply(QWidget* root);
};

}  // namespace pkg_widgets
