// The overlay's own colours and styles, independent of the application's
// theme, and the choice between its light and dark record.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "pkg_dark_mode/rv_dark_mode_model.h"
#include "pkg_themes/rv_color.h"
#include "pkg_themes/rv_theme_data.h"

namespace tp_feedback {

using pkg_themes::RVBrightness;
using pkg_themes::RVColor;

// The parts of a text style the overlay sets; everything else is inherited.
struct FeedbackTextStyle {
  RVColor color = RVColor::black();
  friend bool operator==(const FeedbackTextStyle&, const FeedbackTextStyle&) = default;
};

struct FeedbackThemeOptions {
  std::optional<RVColor> background;
  std::optional<FeedbackTextStyle> bottomSheetDescriptionStyle;
  std::optional<RVBrightness> brightness;
  std::optional<pkg_themes::RVColorScheme> colorScheme;
  std::optional<RVColor> dragHandleColor;
  std::optional<RVColor> feedbackSheetColor;
};

class FeedbackThemeData {
 public:
  explicit FeedbackThemeData(const FeedbackThemeOptions& options = {});
  static FeedbackThemeData dark();

  RVColor background;
  RVColor feedbackSheetColor;
  FeedbackTextStyle bottomSheetDescriptionStyle;
  RVBrightness brightness;
  RVColor dragHandleColor;
  pkg_themes::RVColorScheme colorScheme;
  // The legacy background roles of the default scheme (the scheme type has
  // no slot for them).
  RVColor schemeBackground;
  RVColor schemeOnBackground;

  static constexpr double sheetHeightFraction = 0.25;
  static constexpr RVColor activeModeColor{0xFF2196F3};
  static constexpr std::array<RVColor, 4> penColors = {RVColor(0xFFF44336), RVColor(0xFF4CAF50),
                                                       RVColor(0xFF2196F3), RVColor(0xFFFFEB3B)};
  static constexpr FeedbackTextStyle remarkFieldStyle{RVColor::black()};
  static constexpr bool draggableSheet = true;

  // Light when (L + 0.05)^2 > 0.15, L the WCAG relative luminance.
  static RVBrightness estimateBrightness(RVColor color);
};

// FeedbackApp's choice: dark data when dark is wanted and present, else light.
std::shared_ptr<const FeedbackThemeData> chooseFeedbackTheme(
    pkg_dark_mode::ThemeMode choice, RVBrightness platformBrightness,
    const std::shared_ptr<const FeedbackThemeData>& light,
    const std::shared_ptr<const FeedbackThemeData>& dark);

}  // namespace tp_feedback
