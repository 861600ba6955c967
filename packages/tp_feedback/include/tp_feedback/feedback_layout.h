// Where the overlay puts the application area, the controls column and the
// bottom sheet for an animation value t (0 hidden, 1 open). Pure arithmetic,
// so the widgets only apply its answer.
#pragma once

#include <QRectF>
#include <QSizeF>

namespace tp_feedback {

// Screen metrics the layout depends on.
struct FeedbackMedia {
  QSizeF size;             // W_s x H_s
  double paddingTop = 0;   // status bar
  double insetBottom = 0;  // on-screen keyboard
  friend bool operator==(const FeedbackMedia&, const FeedbackMedia&) = default;
};

struct FeedbackLayoutInput {
  bool display = false;  // the animation is not dismissed
  FeedbackMedia media;
  double sheetFraction = 0.25;
  double t = 0;
  QSizeF overlaySize;      // W_o x H_o
  QSizeF controlsSize;     // the column's preferred size before it is bounded
  double sheetHeight = 0;  // the sheet's preferred height before it is bounded
};

struct FeedbackLayoutResult {
  QRectF screenshot;  // application area
  QRectF controls;    // empty while not displayed
  QRectF sheet;       // empty while not displayed
  // Scale of the application inside its area (about the area's centre), and
  // the rounding of its corners in the application's own coordinates.
  double appScale = 1;
  double cornerRadius = 0;
};

class FeedbackLayoutDelegate {
 public:
  explicit FeedbackLayoutDelegate(const FeedbackLayoutInput& in) : in_(in) {}

  double screenHeight() const { return in_.media.size.height(); }
  double screenshotFraction() const;
  double screenshotHeight() const { return screenshotFraction() * screenHeight(); }

  FeedbackLayoutResult performLayout() const;
  bool shouldRelayout(const FeedbackLayoutDelegate& old) const {
    return !(in_.media == old.in_.media) || in_.t != old.in_.t;
  }

 private:
  FeedbackLayoutInput in_;
};

// Horizontal padding around the application area.
inline constexpr double kScreenshotPadding = 8;

// The ease-in sine curve the overlay animation runs through.
double feedbackCurve(double controllerValue);

// ScaleAndClip: the application's scale and corner radius at progress t.
double scaleAndClipScale(double targetScale, double t);
inline double scaleAndClipRadius(double t) { return 20 * t; }

// ScaleAndFade at sheet progress p.
inline double scaleAndFadeOpacity(double opacityAtFull, double p) {
  return 1 - (1 - opacityAtFull) * p;
}
inline double scaleAndFadeScale(double p) { return 1 - (1 - 0.7) * p; }

// The collapsed sheet as a fraction of the height the sheet is given,
// clamped into (0, 1): a keyboard covering most of the screen would otherwise
// push it past the sheet's maximum.
double sheetRestFraction(double sheetFraction, double screenHeight, double top, double inset);
// How far the sheet is pulled up, 0 at rest and 1 at full height; 0 when the
// rest size already is the full height, so nothing divides by zero.
double sheetProgress(double extent, double minExtent);

}  // namespace tp_feedback
