/*
 * Shows a boolean as a checked or unchecked icon button. A click only reports the opposite value
 * through onChanged_; value_ and the icon stay as they are until setValue is called.
 */
#include "pkg_widgets/rv_check_box.h"

#include <QVBoxLayout>

#include "pkg_widgets/rv_icon_button.h"

namespace pkg_widgets {

namespace {
pkg_icons::RVIcons iconOf(bool value) {
  return value ? pkg_icons::RVIcons::checkboxChecked : pkg_icons::RVIcons::checkboxUnchecked;
}
}  // namespace

RVCheckBox::RVCheckBox(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)) {
  setFixedSize(kSize, kSize);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  button_ = new RVIconButton(
      [this] {
        if (onChanged_) onChanged_(!value_);
      },
      iconOf(value_));
  button_->setFixedSize(kSize, kSize);
  button_->setSquareFocusRing(true);
  layout->addWidget(button_);
}

// Does not call onChanged_, so calling it from that callback cannot loop.
void RVCheckBox::setValue(bool value) {
  value_ = value;
  button_->setRvIcon(iconOf(value_));
}

}  // namespace pkg_widgets
