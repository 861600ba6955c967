// A theme made from four brand colours: the toolkit's default light and dark
// theme data restyled component by component. The dark variant uses the grey
// of every brand colour.
#pragma once

#include <mutex>
#include <optional>

#include "pkg_themes/rv_theme_data.h"

namespace pkg_themes {

class ITheme {
 public:
  virtual ~ITheme() = default;
  virtual const RVThemeData& light() const = 0;
  virtual const RVThemeData& dark() const = 0;
};

// What a BaseTheme takes besides its four colours.
struct BaseThemeOptions {
  std::optional<RVColor> appBar;    // app bar background, also in dark mode
  std::optional<RVColor> onAppBar;  // app bar text and icons
  RVThemeExtensions extensions;     // both variants
  RVThemeExtensions extensionsLight;
  RVThemeExtensions extensionsDark;
  bool withDefaultButtonShapes = false;
};

class BaseTheme : public ITheme {
 public:
  using Options = BaseThemeOptions;

  static constexpr RVColor kHighlight = RVColor::rgb(0xCFD8DC);

  BaseTheme(RVColor accent, RVColor primary, RVColor secondary, RVColor tertiary,
            Options options = {});

  // Both theme data are built together on the first call of either, light
  // first, through the most derived from(): never from inside a constructor,
  // where a virtual call would reach this class's from() instead.
  const RVThemeData& light() const override;
  const RVThemeData& dark() const override;

  // The styling applied to one of the toolkit's default theme data.
  virtual RVThemeData from(const RVThemeData& base) const;

  const std::optional<RVColor>& appBar() const { return options_.appBar; }
  const std::optional<RVColor>& onAppBar() const { return options_.onAppBar; }
  RVColor accent() const { return accent_; }
  RVColor primary() const { return primary_; }
  RVColor secondary() const { return secondary_; }
  RVColor tertiary() const { return tertiary_; }
  RVColor highlight() const { return kHighlight; }
  const Options& options() const { return options_; }

 private:
  void build() const;

  RVColor accent_, primary_, secondary_, tertiary_;
  Options options_;
  mutable std::once_flag built_;
  mutable RVThemeData light_;
  mutable RVThemeData dark_;
};

// The tooltip's box: teal 009688 with a 1 wide CFD8DC border. The corners are
// square whatever the radius: a non-zero radius gives each corner a radius of
// zero. Kept as the maker's tooltips look.
RVBoxDecoration toolTipBorderDecorationAll(double radius);

}  // namespace pkg_themes
