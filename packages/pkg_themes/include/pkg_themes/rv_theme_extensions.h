// The theme extensions the themes carry for the maker's other applications;
// in this system only the button extension is read. Each is a plain value
// whose unset fields stay unset through lerp.
#pragma once

#include <optional>

#include "pkg_themes/rv_button_theme_extension.h"
#include "pkg_themes/rv_theme_data.h"

namespace pkg_themes {

using OptColor = std::optional<RVColor>;

// Bundles of theme settings that travel in RVThemeData::extensions. RVThemeExtensionOf supplies
// the class identity, the lerp entry point and the equality check, and each struct adds its
// fields, a lerpWith and a defaulted ==. RVThemeData::extension<T>() finds a bundle by its class
// and returns the first match, so a second one of the same class in the list is not seen. Structs
// with the same fields stay distinct for look-up and comparison.
struct RVApplicationScaffoldThemeExtension
    : RVThemeExtensionOf<RVApplicationScaffoldThemeExtension> {
  OptColor color1, color2;
  // Reached through RVThemeExtensionOf::lerp, which first checks that the other side is of this
  // class; for null or another class it returns a copy and skips this call.
  RVApplicationScaffoldThemeExtension lerpWith(const RVApplicationScaffoldThemeExtension& o,
                                               double t) const;
  // The defaulted comparison includes the base, whose == returns true, so the fields alone decide.
  // An unset colour and a set transparent one are not equal.
  friend bool operator==(const RVApplicationScaffoldThemeExtension&,
                         const RVApplicationScaffoldThemeExtension&) = default;
};

struct RVCampaignThemeExtension : RVThemeExtensionOf<RVCampaignThemeExtension> {
  OptColor color1, color2, color3, color4, color5, color6, color7, color8, color9;
  // A field added to the struct joins the defaulted == by itself, but is interpolated only if the
  // definition of lerpWith handles it too.
  RVCampaignThemeExtension lerpWith(const RVCampaignThemeExtension& o, double t) const;
  friend bool operator==(const RVCampaignThemeExtension&,
                         const RVCampaignThemeExtension&) = default;
};

struct RVCustomerStorageUsedIndicatorThemeExtension
    : RVThemeExtensionOf<RVCustomerStorageUsedIndicatorThemeExtension> {
  OptColor color1, color2, color3;
  RVCustomerStorageUsedIndicatorThemeExtension lerpWith(
      const RVCustomerStorageUsedIndicatorThemeExtension& o, double t) const;
  friend bool operator==(const RVCustomerStorageUsedIndicatorThemeExtension&,
                         const RVCustomerStorageUsedIndicatorThemeExtension&) = default;
};

struct RVDesktopThemeExtension : RVThemeExtensionOf<RVDesktopThemeExtension> {
  // A plain double has no unset state: a size left out is 0 and compares equal to an explicit 0.
  double size = 0;  // always present
  OptColor color1, color2;
  RVDesktopThemeExtension lerpWith(const RVDesktopThemeExtension& o, double t) const;
  friend bool operator==(const RVDesktopThemeExtension&, const RVDesktopThemeExtension&) = default;
};

struct RVDialogThemeExtension : RVThemeExtensionOf<RVDialogThemeExtension> {
  std::optional<RVTextStyle> textStyle;
  OptColor color1, color2, color3, color4, color5, color6;
  std::optional<RVBoxDecoration> decoration1, decoration2, decoration3;
  RVDialogThemeExtension lerpWith(const RVDialogThemeExtension& o, double t) const;
  friend bool operator==(const RVDialogThemeExtension&, const RVDialogThemeExtension&) = default;
};

struct RVDrawerMenuItemThemeExtension : RVThemeExtensionOf<RVDrawerMenuItemThemeExtension> {
  OptColor color1, color2, color3, color4;
  RVDrawerMenuItemThemeExtension lerpWith(const RVDrawerMenuItemThemeExtension& o, double t) const;
  friend bool operator==(const RVDrawerMenuItemThemeExtension&,
                         const RVDrawerMenuItemThemeExtension&) = default;
};

struct RVDrawerMenuThemeExtension : RVThemeExtensionOf<RVDrawerMenuThemeExtension> {
  OptColor color1, color2;
  RVDrawerMenuThemeExtension lerpWith(const RVDrawerMenuThemeExtension& o, double t) const;
  friend bool operator==(const RVDrawerMenuThemeExtension&,
                         const RVDrawerMenuThemeExtension&) = default;
};

struct RVFormFieldThemeExtension : RVThemeExtensionOf<RVFormFieldThemeExtension> {
  // Unset and zero insets differ under ==, although RVEdgeInsets::lerp counts an unset side as
  // zero.
  std::optional<RVEdgeInsets> padding1;
  std::optional<RVBoxDecoration> decoration1;
  std::optional<RVEdgeInsets> padding2;
  std::optional<RVBoxDecoration> decoration2;
  RVFormFieldThemeExtension lerpWith(const RVFormFieldThemeExtension& o, double t) const;
  friend bool operator==(const RVFormFieldThemeExtension&,
                         const RVFormFieldThemeExtension&) = default;
};

}  // namespace pkg_themes
