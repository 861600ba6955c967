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
