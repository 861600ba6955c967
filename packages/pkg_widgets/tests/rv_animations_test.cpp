/*
 * Checks three animated widgets by the state they report and the pixels they draw. The blinking
 * text runs on real timers and is polled with waitUntil, because it ends only as the event loop
 * turns. The spinner's animation is set to chosen times instead, so its angles can be compared
 * almost exactly. The tetris picture is read back from a grab of the widget.
 */
#include <gtest/gtest.h>

#include <QMovie>
#include <QVariantAnimation>

#include "pkg_themes/rv_theme_scope.h"
#include "pkg_widgets/blink_text.h"
#include "pkg_widgets/rv_spinner.h"
#include "pkg_widgets/rv_tetris_animation.h"
#include "platform_engine/testing.h"

namespace pkg_widgets {
namespace {

using platform_engine::testing::waitUntil;

const QColor kBegin(0x9E, 0x9E, 0x9E);
const QColor kEnd(0xED, 0x2E, 0x1C);

TEST(BlinkTextTest, StopsInItsFirstColourAfterItsCount) {
  BlinkText text(
      {.text = "1.2.3", .beginColor = kBegin, .endColor = kEnd, .durationMs = 40, .times = 2});
  EXPECT_TRUE(text.isRunning());
  ASSERT_TRUE(waitUntil([&] { return !text.isRunning(); }));
  EXPECT_EQ(text.completedForwardRuns(), 2);
  EXPECT_EQ(text.currentColor(), kBegin);
  // The delayed stop finds it resting and starts nothing.
  ASSERT_TRUE(waitUntil([&] { return !text.stopPending(); }));
  EXPECT_FALSE(text.isRunning());
  EXPECT_EQ(text.completedForwardRuns(), 2);
}

TEST(BlinkTextTest, WithoutCountItBlinksOn) {
  BlinkText text({.text = "1.2.3", .beginColor = kBegin, .endColor = kEnd, .durationMs = 20});
  // Four runs go past the two that the counted test allows, so a small built-in limit would end
  // the blinking and fail here.
  ASSERT_TRUE(waitUntil([&] { return text.completedForwardRuns() >= 4; }));
  EXPECT_TRUE(text.isRunning());
}

TEST(RVSpinnerTest, ProcessingAnimationTurnsOnceInThreePointSixSeconds) {
  QWidget root;
  pkg_themes::RVThemeData theme = pkg_themes::defaultThemeData(pkg_themes::RVBrightness::light);
  theme.colorScheme.primary = pkg_themes::RVColor::rgb(0x123456);
  pkg_themes::RVThemeScope::install(&root, theme);
  auto* busy = new RVProcessingAnimation(&root);
  EXPECT_EQ(busy->icon(), pkg_icons::RVIcons::gear);
  EXPECT_EQ(busy->durationMs(), 3600);
  EXPECT_EQ(busy->sizeHint(), QSize(100, 100));
  EXPECT_EQ(busy->color(), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(busy->animation()->loopCount(), -1);
  // The loop count of -1 repeats without end, so 6300 ms is not clamped but falls 2700 ms into the
  // second turn: 2700 / 3600 * 360 = 270 degrees.
  const std::pair<int, double> samples[] = {{0, 0}, {900, 90}, {1800, 180}, {3600 + 2700, 270}};
  for (auto [ms, degrees] : samples) {
    busy->animation()->setCurrentTime(ms);
    EXPECT_NEAR(busy->angle(), degrees, 1e-6) << ms;
  }
}

TEST(RVTetrisAnimationTest, ShowsTheMiddleOfThePictureDarkened) {
  RVTetrisAnimation animation;
  ASSERT_TRUE(animation.movie()->isValid());
  EXPECT_GT(animation.movie()->frameCount(), 10);
  EXPECT_EQ(animation.window(), QRect(13, 39, 174, 122));
  EXPECT_EQ(animation.size(), QSize(174, 122));
  // The first frame's first piece sits in the top-left cell of the board; its
  // teal face shows through 12 % black.
  const QImage shown = animation.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The widget shows the picture from (13, 39) on, so the picture's pixel (28, 49) is found at
  // (15, 10) of the grab.
  const QRgb face = shown.pixel(28 - 13, 49 - 39);
  EXPECT_NEAR(qRed(face), 0x26 * 0.88, 2);
  EXPECT_NEAR(qGreen(face), 0xA6 * 0.88, 2);
  EXPECT_NEAR(qBlue(face), 0x9A * 0.88, 2);
}

}  // namespace
}  // namespace pkg_widgets
