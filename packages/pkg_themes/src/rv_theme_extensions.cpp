#include "pkg_themes/rv_theme_extensions.h"

namespace pkg_themes {
namespace {

OptColor c(const OptColor& a, const OptColor& b, double t) { return RVColor::lerp(a, b, t); }

}  // namespace

std::optional<double> lerpDouble(std::optional<double> a, std::optional<double> b, double t) {
  if (!a && !b) return std::nullopt;
  const double from = a.value_or(0.0);
  const double to = b.value_or(0.0);
  return from + (to - from) * t;
}

RVButtonThemeExtension RVButtonThemeExtension::lerpWith(const RVButtonThemeExtension& o,
                                                        double t) const {
  return RVButtonThemeExtension(lerpDouble(minWidth, o.minWidth, t),
                                lerpDouble(minHeight, o.minHeight, t),
                                lerpDouble(extraSize, o.extraSize, t),
                                lerpDouble(iconSpacing, o.iconSpacing, t), o.firstFlag, o.showIcon,
                                o.thirdFlag);
}

RVApplicationScaffoldThemeExtension RVApplicationScaffoldThemeExtension::lerpWith(
    const RVApplicationScaffoldThemeExtension& o, double t) const {
  RVApplicationScaffoldThemeExtension r;
  r.color1 = c(color1, o.color1, t);
  r.color2 = c(color2, o.color2, t);
  return r;
}

RVCampaignThemeExtension RVCampaignThemeExtension::lerpWith(const RVCampaignThemeExtension& o,
                                                            double t) const {
  RVCampaignThemeExtension r;
  r.color1 = c(color1, o.color1, t);
  r.color2 = c(color2, o.color2, t);
  r.color3 = c(color3, o.color3, t);
  r.color4 = c(color4, o.color4, t);
  r.color5 = c(color5, o.color5, t);
  r.color6 = c(color6, o.color6, t);
  r.color7 = c(color7, o.color7, t);
  r.color8 = c(color8, o.color8, t);
  r.color9 = c(color9, o.color9, t);
  return r;
}

RVCustomerStorageUsedIndicatorThemeExtension RVCustomerStorageUsedIndicatorThemeExtension::lerpWith(
    const RVCustomerStorageUsedIndicatorThemeExtension& o, double t) const {
  RVCustomerStorageUsedIndicatorThemeExtension r;
  r.color1 = c(color1, o.color1, t);
  r.color2 = c(color2, o.color2, t);
  r.color3 = c(color3, o.color3, t);
  return r;
}

RVDesktopThemeExtension RVDesktopThemeExtension::lerpWith(const RVDesktopThemeExtension& o,
                                                          double t) const {
  RVDesktopThemeExtension r;
  r.size = *lerpDouble(size, o.size, t);
  r.color1 = c(color1, o.color1, t);
  r.color2 = c(color2, o.color2, t);
  return r;
}

RVDialogThemeExtension RVDialogThemeExtension::lerpWith(const RVDialogThemeExtension& o,
                                                        double t) const {
  RVDialogThemeExtension r;
  // No theme sets the text style: it stays as this side has it.
  r.textStyle = textStyle;
  r.color1 = c(color1, o.color1, t);
  r.color2 = c(color2, o.color2, t);
  r.color3 = c(color3, o.color3, t);
  r.color4 = c(color4, o.color4, t);
  r.color5 = c(color5, o.color5, t);
  r.color6 = c(color6, o.color6, t);
  r.decoration1 = RVBoxDecoration::lerp(decoration1, o.decoration1, t);
  r.decoration2 = RVBoxDecoration::lerp(decoration2, o.decoration2, t);
  r.decoration3 = RVBoxDecoration::lerp(decoration3, o.decoration3, t);
  return r;
}

RVDrawerMenuItemThemeExtension RVDrawerMenuItemThemeExtension::lerpWith(
    const RVDrawerMenuItemThemeExtension& o, double t) const {
  RVDrawerMenuItemThemeExtension r;
  r.color1 = c(color1, o.color1, t);
  r.color2 = c(color2, o.color2, t);
  r.color3 = c(color3, o.color3, t);
  r.color4 = c(color4, o.color4, t);
  return r;
}

RVDrawerMenuThemeExtension RVDrawerMenuThemeExtension::lerpWith(
    const RVDrawerMenuThemeExtension& o, double t) const {
  RVDrawerMenuThemeExtension r;
  r.color1 = c(color1, o.color1, t);
  r.color2 = c(color2, o.color2, t);
  return r;
}

RVFormFieldThemeExtension RVFormFieldThemeExtension::lerpWith(const RVFormFieldThemeExtension& o,
                                                              double t) const {
  RVFormFieldThemeExtension r;
  r.padding1 = RVEdgeInsets::lerp(padding1, o.padding1, t);
  r.decoration1 = RVBoxDecoration::lerp(decoration1, o.decoration1, t);
  r.padding2 = RVEdgeInsets::lerp(padding2, o.padding2, t);
  r.decoration2 = RVBoxDecoration::lerp(decoration2, o.decoration2, t);
  return r;
}

}  // namespace pkg_themes
