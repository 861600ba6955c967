#include "tp_feedback/feedback_layout.h"

#include <algorithm>
#include <cmath>

namespace tp_feedback {

double FeedbackLayoutDelegate::screenshotFraction() const {
  const double h = screenHeight();
  return 1 - in_.sheetFraction - (h > 0 ? in_.media.paddingTop / h : 0);
}

// Steps: bound and measure the column, shrink the target area by t, fit the
// screen into it without enlarging, then place the three pieces.
FeedbackLayoutResult FeedbackLayoutDelegate::performLayout() const {
  FeedbackLayoutResult r;
  const double wo = in_.overlaySize.width(), ho = in_.overlaySize.height();
  const double ws = in_.media.size.width(), hs = in_.media.size.height();
  const double t = in_.t;
  if (!in_.display) {
    r.screenshot = QRectF(0, 0, wo, ho);
  } else {
    const double f = screenshotFraction();
    const double ha = f * hs;
    const double cw = std::clamp(in_.controlsSize.width(), 0.0, wo);
    const double ch = std::clamp(in_.controlsSize.height(), 0.0, std::max(0.0, ha));
    const double targetW = wo - t * cw;
    const double targetH = ho - (ho - f * hs) * t;
    double aw = ws, ah = hs;
    if (ws > 0 && hs > 0) {
      const double scale = std::min({1.0, targetW / ws, targetH / hs});
      aw = ws * std::max(0.0, scale);
      ah = hs * std::max(0.0, scale);
    }
    r.screenshot = QRectF(t * (ws - aw - cw) / 2, t * in_.media.paddingTop, aw, ah);
    r.controls =
        QRectF(wo - (cw + (ws - aw - cw) / 2) * t, in_.media.paddingTop + (ha - ch) / 2, cw, ch);
    const double sh = std::clamp(in_.sheetHeight, 0.0, std::max(0.0, ho - in_.media.insetBottom));
    r.sheet = QRectF(0, ho - t * (sh + in_.media.insetBottom), wo, sh);
  }
  // Inside the area the padding takes 8 on each side; the application keeps
  // the screen size and is scaled to the padded width.
  const double inner = r.screenshot.width() - 2 * kScreenshotPadding;
  const double target = ws > 0 ? inner / ws : 1;
  r.appScale = in_.display ? scaleAndClipScale(target, t) : 1;
  r.cornerRadius = in_.display ? scaleAndClipRadius(t) : 0;
  return r;
}

double scaleAndClipScale(double targetScale, double t) { return 1 - (1 - targetScale) * t; }

// Cubic Bezier (0.47, 0), (0.745, 0.715): solve x(s) = v by bisection, answer y(s).
double feedbackCurve(double v) {
  v = std::clamp(v, 0.0, 1.0);
  auto bez = [](double a, double b, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (bez(0.47, 0.745, mid) < v ? lo : hi) = mid;
  }
  return bez(0.0, 0.715, (lo + hi) / 2);
}

double sheetRestFraction(double sheetFraction, double screenHeight, double top, double inset) {
  const double available = screenHeight - top - inset;
  if (!(available > 0) || !(screenHeight > 0)) return 1.0;
  return std::clamp(sheetFraction * screenHeight / available, 0.0, 1.0);
}

double sheetProgress(double extent, double minExtent) {
  const double span = 1 - minExtent;
  if (!(span > 1e-9)) return 0.0;
  return std::clamp((extent - minExtent) / span, 0.0, 1.0);
}

}  // namespace tp_feedback
