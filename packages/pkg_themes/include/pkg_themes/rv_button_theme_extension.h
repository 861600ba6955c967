// The buttons' theme extension: sizes and flags the kit's buttons read.
#pragma once

#include <optional>

#include "pkg_themes/rv_theme_data.h"

namespace pkg_themes {

struct RVButtonThemeExtension : RVThemeExtensionOf<RVButtonThemeExtension> {
  std::optional<double> minWidth;     // a filled button's least width (0 when absent)
  std::optional<double> minHeight;    // and least height
  std::optional<double> extraSize;    // carried, read by nothing here
  std::optional<double> iconSpacing;  // gap between icon and label (15 when absent)
  std::optional<bool> firstFlag;      // carried, read by nothing here
  std::optional<bool> showIcon;       // false: the icon shows only on a button without label
  std::optional<bool> thirdFlag;      // read by the icon button, which shows its icon anyway

  RVButtonThemeExtension() = default;
  RVButtonThemeExtension(std::optional<double> minWidth, std::optional<double> minHeight,
                         std::optional<double> extraSize, std::optional<double> iconSpacing,
                         std::optional<bool> firstFlag = {}, std::optional<bool> showIcon = {},
                         std::optional<bool> thirdFlag = {})
      : minWidth(minWidth),
        minHeight(minHeight),
        extraSize(extraSize),
        iconSpacing(iconSpacing),
        firstFlag(firstFlag),
        showIcon(showIcon),
        thirdFlag(thirdFlag) {}

  // The sizes interpolate; the flags are always `other`'s, whatever t is.
  RVButtonThemeExtension lerpWith(const RVButtonThemeExtension& other, double t) const;
  friend bool operator==(const RVButtonThemeExtension&, const RVButtonThemeExtension&) = default;
};

// a + (b - a) × t with an unset side read as 0; both unset stays unset.
std::optional<double> lerpDouble(std::optional<double> a, std::optional<double> b, double t);

}  // namespace pkg_themes
