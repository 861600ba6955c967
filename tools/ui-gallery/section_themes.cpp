// Every theme in both variants: app bar, brand colours, buttons and tooltip.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gallery.h"
#include "pkg_icons/rv_icon.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"

namespace gallery {
namespace {

using pkg_themes::RVColor;
using pkg_themes::RVThemeData;
using pkg_themes::toQColor;

// Makes a fixed-size sample of a colour, captioned with its name and hex value. The caption's own
// colour is chosen from the background, so it stays readable on light and dark samples alike.
QWidget* swatch(const QString& name, RVColor color, QWidget* parent) {
  auto* box = new QLabel(parent);
  // Set before the text, so the caption is never read as markup.
  box->setTextFormat(Qt::PlainText);
  box->setText(name + "\n" + QString::fromStdString(color.hex()));
  box->setAlignment(Qt::AlignCenter);
  box->setFixedSize(72, 40);
  const RVColor on = pkg_themes::mostContrastingBlackOrWhite(color);
  // The format supplies the # sign, so hex() must return bare digits: 009688 gives
  // "background-color: #009688". Being set on the label itself, these rules win over conflicting
  // ones from the card's style sheet.
  box->setStyleSheet(
      QStringLiteral("background-color: #%1; color: #%2; font-size: 10px;")
          .arg(QString::fromStdString(color.hex()), QString::fromStdString(on.hex())));
  return box;
}

// Draws a small copy of the theme's app bar. Each colour comes from the app bar theme if it is set
// there, otherwise from the colour scheme.
QWidget* appBar(const RVThemeData& t, const QString& title, QWidget* parent) {
  auto* bar = new QWidget(parent);
  // Three quarters of the theme's height. An unset height gives 56 * 0.75 = 42 pixels; the cast
  // drops any fraction, so 50 gives 37.
  bar->setFixedHeight(static_cast<int>(t.appBarTheme.toolbarHeight.value_or(56) * 0.75));
  const RVColor bg = t.appBarTheme.backgroundColor.value_or(t.colorScheme.primary);
  const RVColor fg = t.appBarTheme.foregroundColor.value_or(t.colorScheme.onPrimary);
  // A plain child widget does not paint its own background by default; without this the Window
  // colour set below would not show.
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, toQColor(bg));
  palette.setColor(QPalette::WindowText, toQColor(fg));
  bar->setPalette(palette);
  // The card's style sheet would otherwise give the title the card's text colour.
  bar->setStyleSheet(QStringLiteral("QLabel { color: #%1; background: transparent; }")
                         .arg(QString::fromStdString(fg.hex())));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 8, 0);
  const auto icons = t.appBarTheme.iconTheme.value_or(pkg_themes::RVIconThemeData{});
  row->addWidget(new pkg_icons::RVIcon(pkg_icons::RVIcons::application,
                                       toQColor(icons.color.value_or(fg)), 20.0, bar));
  // The stretch factor gives the title all the spare width, which pushes the language icon to the
  // right end.
  row->addWidget(plainLabel(title, bar), 1);
  // The fallback goes by whole themes: an actionsIconTheme that is set but has no colour leads to
  // fg, not to the colour in icons.
  const auto actions = t.appBarTheme.actionsIconTheme.value_or(icons);
  row->addWidget(new pkg_icons::RVIcon(pkg_icons::RVIcons::language,
                                       toQColor(actions.color.value_or(fg)), 20.0, bar));
  return bar;
}

// Each card carries its own theme, so cards of different themes can share one window. The theme is
// installed before the children are made, so they can find it while they are being built.
QWidget* variantCard(const RVThemeData& t, const QString& title, QWidget* parent) {
  auto* card = new QWidget(parent);
  pkg_themes::RVThemeScope::install(card, t);
  pkg_themes::applyTheme(card, t);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(6, 6, 6, 6);
  column->addWidget(appBar(t, title, card));
  auto* colours = new QHBoxLayout;
  colours->addWidget(swatch("primary", t.colorScheme.primary, card));
  colours->addWidget(swatch("secondary", t.colorScheme.secondary, card));
  colours->addWidget(swatch("tertiary", t.colorScheme.tertiary, card));
  // This theme colour is optional; if it is unset, a default RVColor is shown in its place.
  colours->addWidget(
      swatch("accent", t.floatingActionButtonTheme.backgroundColor.value_or(RVColor()), card));
  colours->addWidget(swatch("highlight", t.highlightColor, card));
  colours->addStretch(1);
  column->addLayout(colours);
  auto* buttons = new QHBoxLayout;
  auto* filled = new QPushButton("FILLED", card);
  filled->setMinimumHeight(36);
  // The icon is made with its colour here, so the button's text colour from the style sheet does
  // not reach it. White is used both when there is no filled button theme and when that theme has
  // no foreground colour.
  filled->setIcon(pkg_icons::RVIcon::qicon(
      pkg_icons::RVIcons::folder,
      toQColor(t.filledButtonTheme ? t.filledButtonTheme->foregroundColor.value_or(RVColor::white())
                                   : RVColor::white()),
      20));
  auto* disabled = new QPushButton("DISABLED", card);
  disabled->setEnabled(false);
  disabled->setMinimumHeight(36);
  pkg_themes::applyStyleSheet(filled, t);
  pkg_themes::applyStyleSheet(disabled, t);
  buttons->addWidget(filled);
  buttons->addWidget(disabled);
  auto* tip = plainLabel("Tooltip", card);
  // These colours are fixed and do not come from t, so this sample looks the same in every card.
  tip->setStyleSheet(QStringLiteral(
      "background-color: #009688; color: white; border: 1px solid #CFD8DC; padding: 6px;"));
  // Hovering over the sample opens a real tooltip to compare it with.
  tip->setToolTip("Tooltip");
  buttons->addWidget(tip);
  // No colour or size is passed, unlike in appBar, so this shows what RVIcon chooses by itself
  // inside the card.
  auto* icon = new pkg_icons::RVIcon(pkg_icons::RVIcons::gear, std::nullopt, std::nullopt, card);
  buttons->addWidget(icon);
  buttons->addStretch(1);
  column->addLayout(buttons);
  return card;
}

}  // namespace

// Gives each theme one grid row, light in column 0 and dark in column 1. Both cards bear the
// theme's name, so only the column tells the variants apart.
GallerySection themesSection() {
  return {"Themes (light | dark)", [](QWidget* parent, const GalleryState&) {
            auto* grid = new QWidget(parent);
            auto* layout = new QGridLayout(grid);
            layout->setHorizontalSpacing(12);
            int row = 0;
            for (pkg_themes::RVTheme theme : pkg_themes::allRVThemes()) {
              const pkg_themes::ITheme& instance = pkg_themes::themeOf(theme);
              const QString name = QString::fromStdString(pkg_themes::toString(theme));
              layout->addWidget(variantCard(instance.light(), name, grid), row, 0);
              layout->addWidget(variantCard(instance.dark(), name, grid), row, 1);
              ++row;
            }
            return grid;
          }};
}

}  // namespace gallery
