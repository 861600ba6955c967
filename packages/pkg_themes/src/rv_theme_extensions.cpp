/*
 * Blends theme extensions between two themes, for a transition that runs from t 0 to t 1. Each
 * lerpWith names the fields that take part, and lerpFields copies the left side and overwrites
 * those fields with blended values. The lerpField overload that fits a field's type does the work,
 * passing on to the lerp of colours, decorations or insets. Numbers go through lerpDouble, and
 * flags are taken over without blending.
 */
#include "pkg_themes/rv_theme_extensions.h"

namespace pkg_themes {
namespace {

// The overloads let lerpFields treat mixed field types alike. A field of a new type needs an
// overload here before it can be listed.
OptColor lerpField(const OptColor& a, const OptColor& b, double t) {
  return RVColor::lerp(a, b, t);
}
std::optional<RVBoxDecoration> lerpField(const std::optional<RVBoxDecoration>& a,
                                         const std::optional<RVBoxDecoration>& b, double t) {
  return RVBoxDecoration::lerp(a, b, t);
}
std::optional<RVEdgeInsets> lerpField(const std::optional<RVEdgeInsets>& a,
                                      const std::optional<RVEdgeInsets>& b, double t) {
  return RVEdgeInsets::lerp(a, b, t);
}

// A value of `E` whose listed fields lie between `a`'s and `b`'s at t; the
// fields not listed keep `a`'s.
template <class E, class... Field>
E lerpFields(const E& a, const E& b, double t, Field E::*... fields) {
  E r = a;
  ((r.*fields = lerpField(a.*fields, b.*fields, t)), ...);
  return r;
}

}  // namespace

// A missing side counts as 0, so a size grows from nothing: from missing to 10 at t 0.3 gives 3.
// Only when both are missing is the result missing.
std::optional<double> lerpDouble(std::optional<double> a, std::optional<double> b, double t) {
  if (!a && !b) return std::nullopt;
  const double from = a.value_or(0.0);
  const double to = b.value_or(0.0);
  return from + (to - from) * t;
}

// Built through the constructor, so the arguments must follow its order. The three flags come from
// o at any t, including 0.
RVButtonThemeExtension RVButtonThemeExtension::lerpWith(const RVButtonThemeExtension& o,
                                                        double t) const {
  return RVButtonThemeExtension(
      lerpDouble(minWidth, o.minWidth, t), lerpDouble(minHeight, o.minHeight, t),
      lerpDouble(extraSize, o.extraSize, t), lerpDouble(iconSpacing, o.iconSpacing, t), o.firstFlag,
      o.showIcon, o.thirdFlag);
}

RVApplicationScaffoldThemeExtension RVApplicationScaffoldThemeExtension::lerpWith(
    const RVApplicationScaffoldThemeExtension& o, double t) const {
  using E = RVApplicationScaffoldThemeExtension;
  // The fields are passed as member pointers; this side gives the start value and o the end value.
  return lerpFields(*this, o, t, &E::color1, &E::color2);
}

RVCampaignThemeExtension RVCampaignThemeExtension::lerpWith(const RVCampaignThemeExtension& o,
                                                            double t) const {
  using E = RVCampaignThemeExtension;
  // A colour left off this list would still compile, but would keep this side's value throughout
  // the transition.
  return lerpFields(*this, o, t, &E::color1, &E::color2, &E::color3, &E::color4, &E::color5,
                    &E::color6, &E::color7, &E::color8, &E::color9);
}

RVCustomerStorageUsedIndicatorThemeExtension RVCustomerStorageUsedIndicatorThemeExtension::lerpWith(
    const RVCustomerStorageUsedIndicatorThemeExtension& o, double t) const {
  using E = RVCustomerStorageUsedIndicatorThemeExtension;
  // Each colour may be missing on its own; one that only a single side sets fades in or out by its
  // alpha.
  return lerpFields(*this, o, t, &E::color1, &E::color2, &E::color3);
}

RVDesktopThemeExtension RVDesktopThemeExtension::lerpWith(const RVDesktopThemeExtension& o,
                                                          double t) const {
  using E = RVDesktopThemeExtension;
  E r = lerpFields(*this, o, t, &E::color1, &E::color2);
  // Blended apart from the colours because lerpField has no overload for numbers. The result can
  // be dereferenced since lerpDouble is empty only when both inputs are.
  r.size = *lerpDouble(size, o.size, t);
  return r;
}

// Decorations blend as a whole, with colour, border and radius each moving on their own.
RVDialogThemeExtension RVDialogThemeExtension::lerpWith(const RVDialogThemeExtension& o,
                                                        double t) const {
  using E = RVDialogThemeExtension;
  // No theme sets the text style: it stays as this side has it.
  return lerpFields(*this, o, t, &E::color1, &E::color2, &E::color3, &E::color4, &E::color5,
                    &E::color6, &E::decoration1, &E::decoration2, &E::decoration3);
}

RVDrawerMenuItemThemeExtension RVDrawerMenuItemThemeExtension::lerpWith(
    const RVDrawerMenuItemThemeExtension& o, double t) const {
  using E = RVDrawerMenuItemThemeExtension;
  // Colours only, so each listed field goes through RVColor::lerp.
  return lerpFields(*this, o, t, &E::color1, &E::color2, &E::color3, &E::color4);
}

RVDrawerMenuThemeExtension RVDrawerMenuThemeExtension::lerpWith(const RVDrawerMenuThemeExtension& o,
                                                                double t) const {
  using E = RVDrawerMenuThemeExtension;
  return lerpFields(*this, o, t, &E::color1, &E::color2);
}

RVFormFieldThemeExtension RVFormFieldThemeExtension::lerpWith(const RVFormFieldThemeExtension& o,
                                                              double t) const {
  using E = RVFormFieldThemeExtension;
  // Insets and decorations are mixed in one list; the type of each field selects its overload.
  return lerpFields(*this, o, t, &E::padding1, &E::decoration1, &E::padding2, &E::decoration2);
}

}  // namespace pkg_themes
