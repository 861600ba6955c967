/*
 * Pins the geometry of the feedback view with worked numbers. desktop builds a 1280 x 720 input,
 * FeedbackLayoutDelegate turns it into rectangles, a scale and a corner radius, and the tests vary
 * t, visibility, insets or sizes. The last tests check the free functions for easing, fading and
 * the sheet's extent, including inputs that leave no room.
 */
#include <gtest/gtest.h>

#include "tp_feedback/feedback_layout.h"

namespace tp_feedback {
namespace {

// t runs from 0 for closed to 1 for fully open.
FeedbackLayoutInput desktop(double t, bool display = true) {
  FeedbackLayoutInput in;
  in.display = display;
  in.media.size = QSizeF(1280, 720);
  in.t = t;
  in.overlaySize = QSizeF(1280, 720);
  in.controlsSize = QSizeF(60, 300);
  in.sheetHeight = 720;
  return in;
}

TEST(FeedbackLayout, WorkedExampleOpen) {
  FeedbackLayoutDelegate d(desktop(1));
  EXPECT_DOUBLE_EQ(d.screenshotFraction(), 0.75);
  EXPECT_DOUBLE_EQ(d.screenshotHeight(), 540);
  const FeedbackLayoutResult r = d.performLayout();
  // A height of 540 at 16:9 is 960 wide. With controls of 60 that leaves 260, split into 130 on
  // each side; the controls start at 130 + 960 and sit at (540 - 300) / 2.
  EXPECT_EQ(r.screenshot, QRectF(130, 0, 960, 540));
  EXPECT_EQ(r.controls, QRectF(1090, 120, 60, 300));
  EXPECT_EQ(r.sheet, QRectF(0, 0, 1280, 720));
  // The application is scaled to a width of 944, 16 less than the screenshot's.
  EXPECT_DOUBLE_EQ(r.appScale, 944.0 / 1280.0);
  EXPECT_DOUBLE_EQ(r.cornerRadius, 20);
}

TEST(FeedbackLayout, WorkedExampleFirstFrame) {
  const FeedbackLayoutResult r = FeedbackLayoutDelegate(desktop(0)).performLayout();
  EXPECT_EQ(r.screenshot, QRectF(0, 0, 1280, 720));
  EXPECT_DOUBLE_EQ(r.controls.x(), 1280);  // just beyond the right edge
  EXPECT_DOUBLE_EQ(r.sheet.y(), 720);      // just below the bottom edge
  EXPECT_DOUBLE_EQ(r.appScale, 1);
  EXPECT_DOUBLE_EQ(r.cornerRadius, 0);
}

TEST(FeedbackLayout, HiddenCoversTheOverlayUnscaled) {
  // A t of 0.6 has no effect while display is false.
  const FeedbackLayoutResult r = FeedbackLayoutDelegate(desktop(0.6, false)).performLayout();
  EXPECT_EQ(r.screenshot, QRectF(0, 0, 1280, 720));
  EXPECT_TRUE(r.controls.isNull());
  EXPECT_TRUE(r.sheet.isNull());
  EXPECT_DOUBLE_EQ(r.appScale, 1);
  EXPECT_DOUBLE_EQ(r.cornerRadius, 0);
}

TEST(FeedbackLayout, StatusBarAndKeyboard) {
  FeedbackLayoutInput in = desktop(1);
  in.media.paddingTop = 72;
  in.media.insetBottom = 100;
  in.sheetHeight = 2000;  // bounded to the height above the keyboard
  FeedbackLayoutDelegate d(in);
  // The top padding takes 72 / 720 = 0.1 off the fraction.
  EXPECT_DOUBLE_EQ(d.screenshotFraction(), 0.75 - 0.1);
  const FeedbackLayoutResult r = d.performLayout();
  EXPECT_DOUBLE_EQ(r.screenshot.y(), 72);
  EXPECT_DOUBLE_EQ(r.sheet.height(), 620);
  EXPECT_DOUBLE_EQ(r.sheet.bottom(), 620);  // rests on top of the keyboard
}

TEST(FeedbackLayout, RelayoutOnlyForMediaOrT) {
  FeedbackLayoutDelegate a(desktop(0.5));
  FeedbackLayoutInput other = desktop(0.5);
  other.controlsSize = QSizeF(10, 10);
  EXPECT_FALSE(FeedbackLayoutDelegate(other).shouldRelayout(a));
  EXPECT_TRUE(FeedbackLayoutDelegate(desktop(0.6)).shouldRelayout(a));
  FeedbackLayoutInput resized = desktop(0.5);
  resized.media.size = QSizeF(1000, 700);
  EXPECT_TRUE(FeedbackLayoutDelegate(resized).shouldRelayout(a));
}

TEST(FeedbackLayout, CurveAndFades) {
  EXPECT_NEAR(feedbackCurve(0), 0, 1e-9);
  EXPECT_NEAR(feedbackCurve(1), 1, 1e-9);
  EXPECT_LT(feedbackCurve(0.5), 0.5);  // eases in
  EXPECT_NEAR(scaleAndFadeOpacity(0.01, 1), 0.01, 1e-12);
  EXPECT_DOUBLE_EQ(scaleAndFadeOpacity(0, 0), 1);
  EXPECT_DOUBLE_EQ(scaleAndFadeScale(1), 0.7);
}

TEST(FeedbackSheetArithmetic, RestSizeAndProgress) {
  struct Case {
    double h, top, inset, rest;
  };
  const Case cases[] = {
      {720, 0, 0, 0.25},
      {800, 24, 0, 200.0 / 776.0},
      {800, 0, 700, 1.0},  // keyboard over most of the screen: clamped
      {0, 0, 0, 1.0},
  };
  for (const Case& c : cases) {
    // The rest height is a quarter of h, measured against the room between top and inset: 800
    // gives 200 of 776 in the second row, and 200 of 100, clamped to 1, in the third.
    EXPECT_DOUBLE_EQ(sheetRestFraction(0.25, c.h, c.top, c.inset), c.rest) << c.h << " " << c.inset;
  }
  EXPECT_DOUBLE_EQ(sheetProgress(0.25, 0.25), 0);
  EXPECT_DOUBLE_EQ(sheetProgress(1.0, 0.25), 1);
  // (0.625 - 0.25) / (1 - 0.25) = 0.5.
  EXPECT_DOUBLE_EQ(sheetProgress(0.625, 0.25), 0.5);
  EXPECT_DOUBLE_EQ(sheetProgress(1.0, 1.0), 0);  // no division by zero
}

}  // namespace
}  // namespace tp_feedback
