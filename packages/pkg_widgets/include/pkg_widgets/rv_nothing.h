#pragma once

#include <QWidget>

namespace pkg_widgets {

// Shows nothing and takes no space.
class RVNothing : public QWidget {
 public:
  explicit RVNothing(QWidget* parent = nullptr) : QWidget(parent) {
    setFixedSize(0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
};

}  // namespace pkg_widgets
