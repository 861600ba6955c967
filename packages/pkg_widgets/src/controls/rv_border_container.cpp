/*
 * Puts a child widget inside a rounded outline whose top edge is interrupted by a small title. The
 * container nests its parts as container, RVDisabled, Frame, child, so disabling goes through
 * RVDisabled to the frame and from there to the child. Frame paints the outline and title and asks
 * its owner's decoration() for colours and sizes on each paint, so it needs the owner pointer for
 * as long as it lives.
 */
#include "pkg_widgets/rv_border_container.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "pkg_core_ui/color_extension.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/rv_disabled.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

namespace {
constexpr double kFloatingScale = 0.75;  // a floating label is drawn smaller
constexpr int kPaddingH = 12;
constexpr int kPaddingTop = 12;
constexpr int kPaddingBottom = 10;
}  // namespace

// Draws the outline with its gap and the floating title; holds the child.
class RVBorderContainer::Frame : public QWidget {
 public:
  Frame(const QString& label, QWidget* child, RVBorderContainer* owner)
      : label_(label), owner_(owner) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(child);
    placeChild();
  }

  const QString& label() const { return label_; }
  void setLabel(const QString& label) {
    label_ = label;
    placeChild();
    update();
  }

  QFont labelFont(const RVInputDecoration& d) const {
    // A copy, so the decoration keeps its full size. A size of 16 gives 12, and a missing size
    // counts as 14 and gives 10.5.
    pkg_themes::RVTextStyle style = d.labelStyle;
    style.fontSize = style.fontSize.value_or(14) * kFloatingScale;
    return pkg_themes::toFont(style, font());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    rvGuarded("RVBorderContainer.paint", [&] {
      const RVInputDecoration d = owner_->decoration();
      // The frame is the child of RVDisabled, so isEnabled() turns false when the container is
      // disabled.
      const RVOutlineInputBorder& border = isEnabled() ? d.enabledBorder : d.border;
      const QFont f = labelFont(d);
      const QFontMetricsF metrics(f);
      const double top = metrics.height() / 2;
      // The top edge runs through the middle of the title's height. The other sides move in by
      // half the pen width, as the pen draws half its width on either side of the path.
      const QRectF box =
          QRectF(rect()).adjusted(border.width / 2, top, -border.width / 2, -border.width / 2);
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      // The gap: the outline is left out behind the title.
      const double textWidth = label_.isEmpty() ? 0 : metrics.horizontalAdvance(label_);
      // The text starts kPaddingH inside the box, and the gap reaches gapPadding further on both
      // sides. With a border width of 1, a gapPadding of 4 and a title 40 wide, the gap runs from
      // 0.5 + 12 - 4 = 8.5 to 8.5 + 40 + 8 = 56.5.
      const double gapLeft = box.left() + kPaddingH - border.gapPadding;
      const double gapRight = gapLeft + (textWidth > 0 ? textWidth + 2 * border.gapPadding : 0);
      p.save();
      if (textWidth > 0) {
        QPainterPath clip;
        clip.addRect(QRectF(rect()));
        QPainterPath gap;
        gap.addRect(QRectF(gapLeft, 0, gapRight - gapLeft, top * 2));
        p.setClipPath(clip.subtracted(gap));
      }
      p.setPen(QPen(border.color, border.width));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(box, border.radius, border.radius);
      // Drops the clip before the title is drawn; the title lies in the gap and would be cut away
      // with it.
      p.restore();
      if (textWidth > 0) {
        p.setFont(f);
        p.setPen(d.labelStyle.color ? pkg_themes::toQColor(*d.labelStyle.color) : border.color);
        p.drawText(QRectF(gapLeft + border.gapPadding, 0, textWidth + 1, metrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, label_);
      }
    });
  }

 private:
  void placeChild() {
    const QFontMetrics metrics(font());
    layout()->setContentsMargins(kPaddingH, metrics.height() / 2 + kPaddingTop, kPaddingH,
                                 kPaddingBottom);
  }

  QString label_;
  RVBorderContainer* owner_;
};

RVBorderContainer::RVBorderContainer(const QString& label, QWidget* child, bool disabled,
                                     QWidget* parent)
    : QWidget(parent), child_(child != nullptr ? child : new QWidget) {
  frame_ = new Frame(label, child_, this);
  disabled_ = new RVDisabled(disabled, frame_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(disabled_);
}

QString RVBorderContainer::label() const { return frame_->label(); }
void RVBorderContainer::setLabel(const QString& label) { frame_->setLabel(label); }
bool RVBorderContainer::disabled() const { return disabled_->disabled(); }
void RVBorderContainer::setDisabled(bool disabled) { disabled_->setDisabled(disabled); }

RVInputDecoration RVBorderContainer::decoration() const {
  using pkg_core_ui::ColorExtension::readableOn;
  // The dark theme's primary grey hardly shows on its black page: the outline
  // and the title take the nearest shades that stand out and read there.
  const QColor under = palette().color(QPalette::Window);
  const QColor primary =
      readableOn(pkg_themes::toQColor(pkg_themes::RVThemeScope::of(this)->colorScheme.primary),
                 under, pkg_core_ui::ColorExtension::kGraphicContrast);
  // The title is checked separately, since its colour may differ from primary: in a dark theme
  // without a floating label style it is a fixed light grey.
  RVInputDecoration d = RVRoundedBorderInputDecoration(primary, this, frame_->label());
  if (d.labelStyle.color) {
    d.labelStyle.color =
        pkg_themes::fromQColor(readableOn(pkg_themes::toQColor(*d.labelStyle.color), under));
  }
  return d;
}

}  // namespace pkg_widgets
