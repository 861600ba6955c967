#include "pkg_themes/rv_theme_scope.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pkg_themes/rv_button_theme_extension.h"
#include "pkg_themes/rv_theme_model.h"
#include "pkg_themes/rv_theme_style.h"

namespace pkg_themes {
namespace {

TEST(RVThemeScopeTest, NearestThemeAndOverridesForASubtree) {
  const RVThemeModel model;
  QWidget root;
  auto* layout = new QVBoxLayout(&root);
  auto* bar = new QWidget;
  auto* action = new QPushButton(bar);
  auto* body = new QPushButton;
  layout->addWidget(bar);
  layout->addWidget(body);

  // Without any scope: the toolkit's default light theme.
  EXPECT_EQ(RVThemeScope::of(action)->colorScheme, defaultColorScheme(RVBrightness::light));

  auto* rootScope = RVThemeScope::install(&root, model.light());
  int overrides = 0;
  RVThemeScope::installOverride(bar, [&overrides](RVThemeData outer) {
    ++overrides;
    outer.extensions = {std::make_shared<RVButtonThemeExtension>(
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, true, true)};
    return outer;
  });

  const auto inBody = RVThemeScope::extensionOf<RVButtonThemeExtension>(body);
  ASSERT_TRUE(inBody);
  EXPECT_EQ(inBody->minHeight, 50.0);
  const auto inBar = RVThemeScope::extensionOf<RVButtonThemeExtension>(action);
  ASSERT_TRUE(inBar);
  EXPECT_FALSE(inBar->minHeight);
  EXPECT_EQ(inBar->showIcon, true);
  EXPECT_EQ(RVThemeScope::of(action)->colorScheme.primary, RVColor::rgb(0x005CB2));
  RVThemeScope::of(action);
  EXPECT_EQ(overrides, 1);  // made once per theme above

  // Switching the root to dark reaches the override and the watchers below it.
  int refreshed = 0;
  RVThemeScope::watch(action, [&] { ++refreshed; });
  rootScope->setData(model.dark());
  EXPECT_EQ(refreshed, 2);
  EXPECT_EQ(RVThemeScope::of(action)->colorScheme.primary, RVColor::rgb(0x4A4A4A));
  EXPECT_FALSE(RVThemeScope::extensionOf<RVButtonThemeExtension>(action)->minWidth);
  EXPECT_EQ(overrides, 2);
  // Installing again on the root updates the scope its watchers know.
  EXPECT_EQ(RVThemeScope::install(&root, model.light()), rootScope);
  EXPECT_EQ(refreshed, 3);
  EXPECT_EQ(RVThemeScope::of(action)->colorScheme.primary, RVColor::rgb(0x005CB2));
}

// A view made before it is placed (the app bar, a header action) takes the
// theme of where it ends up, also when a widget above it is the one moved.
TEST(RVThemeScopeTest, WatchersFollowTheirCurrentParents) {
  const RVThemeModel model;
  QWidget lightRoot;
  QWidget darkRoot;
  RVThemeScope::install(&lightRoot, model.light());
  auto* darkScope = RVThemeScope::install(&darkRoot, model.dark());

  auto* holder = new QWidget;  // made without a parent
  auto* view = new QLabel(holder);
  std::vector<RVColor> seen;
  RVThemeScope::watch(view, [&] { seen.push_back(RVThemeScope::of(view)->colorScheme.primary); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.back(), defaultColorScheme(RVBrightness::light).primary);

  struct Move {
    QWidget* to;
    RVColor primary;
  } moves[] = {{&lightRoot, RVColor::rgb(0x005CB2)}, {&darkRoot, RVColor::rgb(0x4A4A4A)}};
  for (const Move& move : moves) {
    holder->setParent(move.to);  // the holder moves, the view stays in it
    EXPECT_EQ(seen.back(), move.primary);
  }
  const size_t afterMoves = seen.size();
  // Only the scopes of the current place are watched now.
  RVThemeScope::install(&lightRoot, model.dark());
  EXPECT_EQ(seen.size(), afterMoves);
  darkScope->setData(model.light());
  EXPECT_EQ(seen.size(), afterMoves + 1);
  EXPECT_EQ(seen.back(), RVColor::rgb(0x005CB2));
}

TEST(RVThemeStyleTest, PaletteAndStyleSheetCarryTheThemeColours) {
  const RVThemeModel model;
  const QPalette light = toPalette(model.light());
  EXPECT_EQ(light.color(QPalette::Window), QColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(light.color(QPalette::Button), QColor(0x00, 0x5C, 0xB2));
  EXPECT_EQ(light.color(QPalette::ButtonText), QColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(light.color(QPalette::ToolTipBase), QColor(0x00, 0x96, 0x88));
  const QPalette dark = toPalette(model.dark());
  EXPECT_EQ(dark.color(QPalette::Window), QColor(0, 0, 0));
  EXPECT_EQ(dark.color(QPalette::Button), QColor(0x4A, 0x4A, 0x4A));

  const QString sheet = toStyleSheet(model.light());
  EXPECT_TRUE(sheet.contains("QPushButton { background-color: rgba(0, 92, 178, 255)"))
      << sheet.toStdString();
  EXPECT_TRUE(sheet.contains("border-radius: 5px")) << sheet.toStdString();
  EXPECT_TRUE(sheet.contains("QToolTip { background-color: rgba(0, 150, 136, 255)"));
}

}  // namespace
}  // namespace pkg_themes

namespace pkg_themes {
namespace {

// Labels below the host take the theme's text colour, also after switching.
TEST(RVThemeStyleTest, LabelsFollowTheAppliedTheme) {
  const RVThemeModel model;
  QWidget root;
  auto* layout = new QVBoxLayout(&root);
  auto* before = new QLabel("before");
  layout->addWidget(before);
  applyTheme(&root, model.light());
  root.show();
  applyTheme(&root, model.dark());
  auto* after = new QLabel("after");
  layout->addWidget(after);
  after->show();
  const QColor text = toQColor(*model.dark().textTheme.bodyMedium.color);
  EXPECT_NE(text, QColor(Qt::black));
  EXPECT_EQ(before->palette().color(QPalette::WindowText), text);
  EXPECT_EQ(after->palette().color(QPalette::WindowText), text);
}

}  // namespace
}  // namespace pkg_themes

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "pkg_core_ui/color_extension.h"

namespace pkg_themes {
namespace {

// Every theme, light and dark: a scroll bar's thumb (at rest, under the
// pointer, dragged) stands out (3:1) from its track, and a list's current
// row from the canvas, with its text reading (4.5:1) on it.
TEST(RVThemeStyleTest, ScrollBarThumbsAndTheCurrentRowStandOutInEveryTheme) {
  using pkg_core_ui::ColorExtension::contrastRatio;
  for (const RVTheme which : allRVThemes()) {
    for (const bool dark : {false, true}) {
      const RVThemeData& theme = dark ? themeOf(which).dark() : themeOf(which).light();
      SCOPED_TRACE(toString(which) + (dark ? " dark" : " light"));
      const RVScrollBarColors bar = scrollBarColors(theme);
      EXPECT_EQ(bar.track.alpha(), 255);
      const std::pair<const char*, RVColor> thumbs[] = {
          {"at rest", bar.thumb}, {"hovered", bar.thumbHovered}, {"dragged", bar.thumbPressed}};
      for (const auto& [state, thumb] : thumbs) {
        EXPECT_GE(contrastRatio(toQColor(thumb), toQColor(bar.track)), 3.0) << state;
      }
      const QPalette palette = toPalette(theme);
      const QColor canvas = toQColor(theme.canvasColor);
      for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor row = palette.color(group, QPalette::Highlight);
        EXPECT_GE(contrastRatio(row, canvas), 3.0) << row.name().toStdString();
        EXPECT_GE(contrastRatio(palette.color(group, QPalette::HighlightedText), row), 4.5);
      }
    }
  }
  // Where the primary stands out already, the row keeps it.
  const RVThemeModel model;
  EXPECT_EQ(toPalette(model.light()).color(QPalette::Highlight), QColor(0x00, 0x5C, 0xB2));
}

// Once the application has a theme, Qt's own scroll bars take its rules as
// they are first shown, and a new theme's when it changes; a bar that draws
// itself, or carries rules of its own, is left alone.
TEST(RVThemeStyleTest, ScrollBarsShownTakeTheApplicationThemesRules) {
  const RVThemeModel model;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* text = new QPlainTextEdit(QString(400, QLatin1Char('\n')));
  auto* drawsItself = new QScrollBar(Qt::Vertical);
  drawsItself->setProperty(kDrawsItselfProperty, true);
  auto* ownRules = new QScrollBar(Qt::Vertical);
  ownRules->setStyleSheet(QStringLiteral("QScrollBar { width: 20px; }"));
  layout->addWidget(text);
  layout->addWidget(drawsItself);
  layout->addWidget(ownRules);
  applyApplicationTheme(model.dark());
  window.show();
  QScrollBar* bar = text->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->styleSheet(), toScrollBarStyleSheet(model.dark()));
  EXPECT_TRUE(drawsItself->styleSheet().isEmpty());
  EXPECT_EQ(ownRules->styleSheet(), "QScrollBar { width: 20px; }");

  applyApplicationTheme(model.light());
  EXPECT_EQ(bar->styleSheet(), toScrollBarStyleSheet(model.light()));
  EXPECT_NE(toScrollBarStyleSheet(model.light()), toScrollBarStyleSheet(model.dark()));
  EXPECT_EQ(ownRules->styleSheet(), "QScrollBar { width: 20px; }");
  // Measured from pixels: the thumb at the top stands out from the track below it.
  const QImage shot = bar->grab().toImage();
  const QColor thumb = shot.pixelColor(shot.width() / 2, 10);
  const QColor track = shot.pixelColor(shot.width() / 2, shot.height() - 4);
  EXPECT_GE(pkg_core_ui::ColorExtension::contrastRatio(thumb, track), 3.0)
      << thumb.name().toStdString() << " on " << track.name().toStdString();
  QApplication::setPalette(QPalette());
}

}  // namespace
}  // namespace pkg_themes
