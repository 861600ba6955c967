// The kit's filled button: an optional icon and an upper-case label in black or
// white (whichever contrasts more with the button's colour). With an icon and
// no label the icon is centred alone. The tooltip is shown only when it
// differs from the label. Disabled: no press action, the basic cursor, half
// opacity, no input.
//
//   new RVFilledButton({.onPressed = [this] { start(); },
//                       .label = [] { return QString("Start processing"); },
//                       .color = QColor(0x198754)}, parent);
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include "pkg_icons/rv_icons.h"
#include "pkg_widgets/rv_text_fn.h"

namespace pkg_widgets {

class RVLabel;
class RVTooltip;

class RVFilledButton : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    std::function<void()> onPressed{};
    std::optional<pkg_icons::RVIcons> icon{};
    RVTextFn label{};               // none when empty
    RVTextFn tooltip{};             // none when empty
    std::optional<QColor> color{};  // the theme's primary colour when unset
    double iconSize = 24;
    bool disabled = false;
    int padding = 20;  // left and right of the content
  };

  explicit RVFilledButton(Params params, QWidget* parent = nullptr);

  const Params& params() const { return params_; }
  void setParams(Params params);
  // Hides QWidget::setDisabled: the button's own flag, as `Params::disabled`.
  void setDisabled(bool disabled);
  bool disabled() const { return params_.disabled; }
  // Reads the label and tooltip again (after a change of language).
  void rebuild();

  // The parts as built now, for layout code and tests.
  QAbstractButton* button() const { return button_; }
  RVTooltip* tooltipWrapper() const { return tooltip_; }
  RVLabel* labelView() const { return label_; }
  bool iconShown() const { return iconShown_; }
  Qt::Alignment contentAlignment() const { return alignment_; }
  QColor baseColor() const;
  QColor contrastColor() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class Body;

  Params params_;
  QWidget* root_ = nullptr;
  QAbstractButton* button_ = nullptr;
  RVTooltip* tooltip_ = nullptr;
  RVLabel* label_ = nullptr;
  bool iconShown_ = false;
  Qt::Alignment alignment_ = Qt::AlignCenter;
  bool followsLanguage_ = false;
};

}  // namespace pkg_widgets
