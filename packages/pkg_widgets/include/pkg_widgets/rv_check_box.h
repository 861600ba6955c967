// A 24 by 24 check box drawn with the checked and unchecked box icons. A click
// calls onChanged with the opposite of `value`; the box keeps its value until
// the owner sets the new one.
#pragma once

#include <QWidget>
#include <functional>

namespace pkg_widgets {

class RVIconButton;

class RVCheckBox : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 24;

  RVCheckBox(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

  bool value() const { return value_; }
  void setValue(bool value);
  void setOnChanged(std::function<void(bool)> onChanged) { onChanged_ = std::move(onChanged); }
  RVIconButton* button() const { return button_; }

 private:
  bool value_;
  std::function<void(bool)> onChanged_;
  RVIconButton* button_;
};

}  // namespace pkg_widgets
