#include "pkg_widgets/rv_filled_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "controls/rv_follow_language.h"
#include "pkg_core_ui/color_extension.h"
#include "pkg_icons/rv_icon.h"
#include "pkg_themes/rv_button_theme_extension.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/rv_disabled.h"
#include "pkg_widgets/rv_focus_ring.h"
#include "pkg_widgets/rv_label.h"
#include "pkg_widgets/rv_tooltip.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

namespace {
constexpr int kMinWidth = 64;  // the toolkit's filled button
constexpr int kMinHeight = 40;
constexpr double kDefaultPaddingH = 24;
constexpr double kDefaultGap = 15;
// How far a hovered or pressed button stands apart from one at rest.
constexpr double kStateContrast = 1.3;

// The surface under the pointer: the theme's tint of `fill` where it shows
// (1.3:1 from the surface at rest) and the label still reads on it (4.5:1);
// else the nearest shade of `fill` that does both, taken away from the
// label's colour first, so the label reads the better for it.
QColor visibleTint(const QColor& fill, const QColor& tinted, const QColor& label) {
  using pkg_core_ui::ColorExtension::contrastRatio;
  using pkg_core_ui::ColorExtension::kTextContrast;
  auto fits = [&](const QColor& c) {
    return contrastRatio(c, fill) >= kStateContrast && contrastRatio(c, label) >= kTextContrast;
  };
  const QColor tintedPixel(tinted.red(), tinted.green(), tinted.blue());
  if (fits(tintedPixel)) return tintedPixel;
  const QColor hsl = fill.toHsl();
  const bool lightLabel = label.lightnessF() > hsl.lightnessF();
  for (const int direction : {lightLabel ? -1 : 1, lightLabel ? 1 : -1}) {
    for (int step = 1; step <= 255; ++step) {
      const double l = hsl.lightnessF() + direction * step / 255.0;
      if (l < 0 || l > 1) break;
      const QColor shade = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), l).toRgb();
      const QColor pixel(shade.red(), shade.green(), shade.blue());
      if (fits(pixel)) return pixel;
    }
  }
  return pkg_core_ui::ColorExtension::readableOn(tintedPixel, label);
}
}  // namespace

// The pressable surface: paints the filled shape and holds the content row,
// which lets every pointer event through to it.
class RVFilledButton::Body : public QAbstractButton {
 public:
  explicit Body(RVFilledButton* owner) : owner_(owner) {
    setAttribute(Qt::WA_Hover);
    setMinimumSize(kMinWidth, kMinHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    rvGuarded("RVFilledButton.paint", [&] {
      const auto theme = pkg_themes::RVThemeScope::of(this);
      const auto& style = theme->filledButtonTheme;
      QColor fill;
      if (style) {
        fill = owner_->baseColor();
      } else if (isEnabled()) {
        fill = pkg_themes::toQColor(theme->colorScheme.primary);
      } else {
        fill = pkg_themes::toQColor(theme->colorScheme.onSurface);
        fill.setAlphaF(0.12);
      }
      double radius = height() / 2.0;
      if (style && style->shape &&
          style->shape->kind != pkg_themes::RVShape::Kind::toolkitDefault) {
        radius =
            style->shape->kind == pkg_themes::RVShape::Kind::rectangle ? 0 : style->shape->radius;
      }
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      QPainterPath shape;
      shape.addRoundedRect(QRectF(rect()), radius, radius);
      p.fillPath(shape, fill);
      if (isEnabled() && (isDown() || underMouse())) {
        QColor overlay = owner_->contrastColor();
        if (style && isDown() && style->pressedOverlayColor) {
          overlay = pkg_themes::toQColor(*style->pressedOverlayColor);
        } else if (style && !isDown() && style->overlayColor) {
          overlay = pkg_themes::toQColor(*style->overlayColor);
        } else {
          overlay.setAlphaF(isDown() ? 0.10 : 0.08);
        }
        // The tint shows, and the label keeps reading (4.5:1) on it.
        if (fill.alpha() == 255) {
          const double a = overlay.alphaF();
          auto mix = [a](double base, double over) { return base * (1 - a) + over * a; };
          const QColor tinted = QColor::fromRgbF(mix(fill.redF(), overlay.redF()),
                                                 mix(fill.greenF(), overlay.greenF()),
                                                 mix(fill.blueF(), overlay.blueF()));
          overlay = visibleTint(fill, tinted, owner_->contrastColor());
        }
        p.fillPath(shape, overlay);
      }
      if (style && style->shape && style->shape->side) {
        const auto& side = *style->shape->side;
        p.setPen(QPen(pkg_themes::toQColor(side.color), side.width));
        p.drawPath(shape);
      }
      if (hasFocus()) paintFocusRing(p, QRectF(rect()), radius, owner_->contrastColor());
    });
  }
  void changeEvent(QEvent* event) override {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
      setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
  }

 private:
  RVFilledButton* owner_;
};

RVFilledButton::RVFilledButton(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  rebuild();
}

void RVFilledButton::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  detail::followLanguage(this, followsLanguage_, [this] { rebuild(); });
}

void RVFilledButton::setParams(Params params) {
  params_ = std::move(params);
  rebuild();
}

void RVFilledButton::setDisabled(bool disabled) {
  if (disabled == params_.disabled) return;
  params_.disabled = disabled;
  rebuild();
}

QColor RVFilledButton::baseColor() const {
  if (params_.color) return *params_.color;
  return pkg_themes::toQColor(pkg_themes::RVThemeScope::of(this)->colorScheme.primary);
}

QColor RVFilledButton::contrastColor() const {
  return pkg_core_ui::ColorExtension::mostContrastingBlackOrWhite(baseColor());
}

void RVFilledButton::rebuild() {
  // The new surface takes over the keyboard focus, also while another window
  // (a dialog this button opened) is active.
  const bool hadFocus = button_ != nullptr && button_->window()->focusWidget() == button_;
  // Turned off: the focus goes on to the next control, as Qt does for any
  // control that is disabled while it has the focus.
  if (hadFocus && params_.disabled) button_->setEnabled(false);
  delete root_;
  root_ = nullptr;
  label_ = nullptr;
  tooltip_ = nullptr;

  const auto theme = pkg_themes::RVThemeScope::of(this);
  const auto* extension = theme->extension<pkg_themes::RVButtonThemeExtension>();
  const QString labelText = params_.label ? params_.label() : QString();
  const bool showIconFlag = extension == nullptr || !extension->showIcon || *extension->showIcon;
  iconShown_ = params_.icon.has_value() && (showIconFlag || labelText.isEmpty());
  alignment_ = iconShown_ && params_.label ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
  const QColor contrast = contrastColor();

  auto* body = new Body(this);
  button_ = body;
  body->setCursor(params_.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
  connect(body, &QAbstractButton::clicked, this, [this] {
    if (!params_.disabled && params_.onPressed)
      rvGuarded("RVFilledButton.pressed", params_.onPressed);
  });

  // Button padding, then the side padding, then a box of the theme's least size.
  double padH = kDefaultPaddingH, padV = 0;
  if (theme->filledButtonTheme && theme->filledButtonTheme->padding) {
    padH = theme->filledButtonTheme->padding->left;
    padV = theme->filledButtonTheme->padding->top;
  }
  auto* outer = new QHBoxLayout(body);
  outer->setContentsMargins(static_cast<int>(padH) + params_.padding, static_cast<int>(padV),
                            static_cast<int>(padH) + params_.padding, static_cast<int>(padV));
  auto* box = new QWidget;
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
  box->setMinimumSize(
      static_cast<int>(extension && extension->minWidth ? *extension->minWidth : 0),
      static_cast<int>(extension && extension->minHeight ? *extension->minHeight : 0));
  outer->addWidget(box);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(extension && extension->iconSpacing ? *extension->iconSpacing
                                                                       : kDefaultGap));
  row->setAlignment(alignment_);
  if (iconShown_) {
    row->addWidget(new pkg_icons::RVIcon(*params_.icon, contrast, params_.iconSize));
  }
  if (params_.label) {
    pkg_themes::RVTextStyle style;
    style.color = pkg_themes::fromQColor(contrast);
    label_ = new RVLabel(style, params_.label, pkg_core_ui::ViewType::form);
    row->addWidget(label_);
  }

  QWidget* wrapped = body;
  if (params_.disabled) {
    body->setEnabled(false);
    wrapped = new RVDisabled(true, body);
  }
  if (params_.tooltip) {
    const QString tip = params_.tooltip();
    if (tip != labelText) {
      tooltip_ = new RVTooltip(params_.tooltip, wrapped);
      wrapped = tooltip_;
    }
  }
  root_ = wrapped;
  layout()->addWidget(root_);
  if (hadFocus && !params_.disabled) {
    // Shown now rather than on the layout's later turn: a hidden control
    // cannot take the focus.
    if (isVisible()) root_->show();
    body->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace pkg_widgets
