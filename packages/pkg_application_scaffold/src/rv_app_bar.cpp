/*
 * Draws the top bar, the thin lines between its actions and the round icon whose colour stems from
 * the title. The bar looks its colours up in the theme scope as it paints, while the palette for
 * the title texts is refreshed by a watch callback. Actions are wrapped in holders with an
 * adjusted theme. withDividers() prepares an action list before it is handed to the bar, which
 * adds no dividers itself. The icon derives a brand word from the title, a colour from that word,
 * and black or white for the symbol from that colour.
 */
#include "pkg_application_scaffold/rv_app_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "pkg_core_ui/color_extension.h"
#include "pkg_icons/rv_icon.h"
#include "pkg_themes/rv_button_theme_extension.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"

namespace pkg_application_scaffold {

using pkg_themes::RVThemeData;
using pkg_themes::RVThemeScope;
using pkg_themes::toQColor;

namespace {

QColor appBarForeground(const RVThemeData& theme) {
  if (theme.appBarTheme.foregroundColor) return toQColor(*theme.appBarTheme.foregroundColor);
  return toQColor(theme.colorScheme.onSurface);
}

QColor appBarBackground(const RVThemeData& theme) {
  if (theme.appBarTheme.backgroundColor) return toQColor(*theme.appBarTheme.backgroundColor);
  return toQColor(theme.colorScheme.surface);
}

// The toolkit's app bar draws its actions' icons with its actions icon
// theme, which is the foreground colour unless a theme sets another
// (Brinkmor's dark variant).
pkg_themes::RVIconThemeData actionIcons(const RVThemeData& theme) {
  // Starting from the theme's own icon theme keeps its other settings; the colour alone is
  // replaced.
  pkg_themes::RVIconThemeData icons = theme.iconTheme;
  const auto& actions = theme.appBarTheme.actionsIconTheme;
  if (actions && actions->color) {
    icons.color = *actions->color;
  } else {
    icons.color = theme.appBarTheme.foregroundColor ? *theme.appBarTheme.foregroundColor
                                                    : theme.colorScheme.onSurface;
  }
  return icons;
}

}  // namespace

RVAppBar::RVAppBar(std::vector<QWidget*> title, std::vector<QWidget*> actions, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), actions_(std::move(actions)) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 8, 0);
  row->setSpacing(0);
  for (QWidget* w : title_) row->addWidget(w, 0, Qt::AlignVCenter);
  // The stretch takes the spare width, which holds the title at the left and pushes the actions to
  // the right.
  row->addStretch(1);
  for (QWidget* action : actions_) {
    // Each action sits in a theme of its own: icons in the bar's foreground
    // colour and the buttons' extension as the only extension.
    auto* holder = new QWidget(this);
    auto* holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(action);
    // The callback receives the outer theme by value, so its changes stay within the holder and
    // the bar itself keeps the surrounding theme.
    RVThemeScope::installOverride(holder, [](RVThemeData outer) {
      outer.iconTheme = actionIcons(outer);
      outer.extensions = {std::make_shared<pkg_themes::RVButtonThemeExtension>(
          std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, true, true)};
      return outer;
    });
    row->addWidget(holder, 0, Qt::AlignVCenter);
  }
  RVThemeScope::watch(this, [this] {
    // The title row's texts are drawn in the bar's foreground colour.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, foregroundColor());
    colours.setColor(QPalette::Text, foregroundColor());
    setPalette(colours);
    update();
  });
}

QColor RVAppBar::foregroundColor() const { return appBarForeground(*RVThemeScope::of(this)); }
QColor RVAppBar::backgroundColor() const { return appBarBackground(*RVThemeScope::of(this)); }

QSize RVAppBar::sizeHint() const { return {QWidget::sizeHint().width(), kHeight}; }

void RVAppBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), backgroundColor());
}

RVAppBarActionsDivider::RVAppBarActionsDivider(QWidget* parent) : QWidget(parent) {
  setFixedWidth(20);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor RVAppBarActionsDivider::lineColor() const {
  auto theme = RVThemeScope::of(this);
  QColor base =
      theme->dividerTheme.color ? toQColor(*theme->dividerTheme.color) : QColor(189, 189, 189, 100);
  // A dark theme does not use the divider colour itself but black or white, whichever contrasts
  // more with it.
  if (theme->isLight()) return base;
  return pkg_core_ui::ColorExtension::mostContrastingBlackOrWhite(base);
}

void RVAppBarActionsDivider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int top = 10;
  const int bottom = height() - 10;
  // With 10 pixels left free at both ends, a height of 20 or less has no room for a line.
  if (bottom <= top) return;
  painter.fillRect(QRect(width() / 2, top, 1, bottom - top), lineColor());
}

std::vector<QWidget*> withDividers(std::vector<QWidget*> actions) {
  std::vector<QWidget*> result;
  for (QWidget* action : actions) {
    // A divider goes in front of an action that has a predecessor, so three actions give five
    // widgets and an empty list stays empty.
    if (!result.empty()) result.push_back(new RVAppBarActionsDivider());
    result.push_back(action);
  }
  return result;
}

QString brandWord(const QString& title) {
  // The dash is tried before the blank, so "Acme Tools - Sheet maker" gives "Acme Tools" and not
  // "Acme".
  const int dash = title.indexOf(QStringLiteral(" - "));
  if (dash >= 0) return title.left(dash);
  const int blank = title.indexOf(QLatin1Char(' '));
  return blank >= 0 ? title.left(blank) : title;
}

QColor brandColor(const QString& title) {
  return pkg_core_ui::ColorExtension::fromText(brandWord(title));
}

namespace {
constexpr double kRing = 2;
constexpr double kInset = 20.0 / 3.0;
constexpr double kIconSize = 24;
// 24 for the icon plus 13.33 for both insets plus 4 for the ring on both sides makes 41.33, which
// sizeHint() rounds up to 42.
constexpr double kDiameter = kIconSize + 2 * kInset + 2 * kRing;
}  // namespace

HeaderIcon::HeaderIcon(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {
  setFixedSize(sizeHint());
}

QColor HeaderIcon::iconColor() const {
  return pkg_core_ui::ColorExtension::mostContrastingBlackOrWhite(brandColor(title_));
}

QSize HeaderIcon::sizeHint() const {
  const int side = static_cast<int>(std::ceil(kDiameter));
  return {side, side};
}

void HeaderIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF outer(0, 0, kDiameter, kDiameter);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(outer);
  const QRectF inner = outer.adjusted(kRing, kRing, -kRing, -kRing);
  painter.setBrush(brandColor(title_));
  painter.drawEllipse(inner);
  // Taking the ring off 41.33 leaves 37.33, and taking the insets off that leaves the 24 of the
  // icon.
  const QRectF icon = inner.adjusted(kInset, kInset, -kInset, -kInset);
  pkg_icons::RVIcon::paint(painter, icon, pkg_icons::RVIcons::application, iconColor(), kIconSize);
}

}  // namespace pkg_application_scaffold
