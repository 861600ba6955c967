// The theme value: colours, text styles, component settings and extensions.
// Plain C++ (no Qt), so themes are built and tested without a display;
// rv_theme_style.h turns a value into a palette and a style sheet.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "pkg_themes/rv_color.h"

namespace pkg_themes {

enum class RVBrightness { light, dark };

struct RVEdgeInsets {
  double left = 0, top = 0, right = 0, bottom = 0;
  static RVEdgeInsets all(double v) { return {v, v, v, v}; }
  static RVEdgeInsets symmetric(double vertical, double horizontal) {
    return {horizontal, vertical, horizontal, vertical};
  }
  friend bool operator==(const RVEdgeInsets&, const RVEdgeInsets&) = default;
  // Unset sides count as zero insets.
  static std::optional<RVEdgeInsets> lerp(const std::optional<RVEdgeInsets>& a,
                                          const std::optional<RVEdgeInsets>& b, double t);
};

struct RVBorderSide {
  RVColor color = RVColor::black();
  double width = 1;
  // Drawn inside the outline (true) or centred on it.
  bool inside = true;
  friend bool operator==(const RVBorderSide&, const RVBorderSide&) = default;
};

// The outline of a button, dialog or drawer.
struct RVShape {
  enum class Kind {
    toolkitDefault,    // the component's own default shape
    roundedRectangle,  // `radius` on every corner
    rectangle,         // square corners, no sides (the drawer's)
  };
  Kind kind = Kind::toolkitDefault;
  double radius = 0;
  std::optional<RVBorderSide> side;
  friend bool operator==(const RVShape&, const RVShape&) = default;
};

struct RVBoxDecoration {
  std::optional<RVColor> color;
  std::optional<RVBorderSide> border;  // the same on all four sides
  double radius = 0;                   // every corner
  friend bool operator==(const RVBoxDecoration&, const RVBoxDecoration&) = default;
  static std::optional<RVBoxDecoration> lerp(const std::optional<RVBoxDecoration>& a,
                                             const std::optional<RVBoxDecoration>& b, double t);
};

struct RVTextStyle {
  // Braces on every field: designated initialisers may leave any of them out.
  std::optional<double> fontSize{};
  std::optional<int> fontWeight{};  // 100..900
  std::optional<RVColor> color{};
  std::optional<std::string> fontFamily{};
  std::optional<double> letterSpacing{};
  // Fields set in `other` replace ours.
  RVTextStyle merge(const RVTextStyle& other) const;
  friend bool operator==(const RVTextStyle&, const RVTextStyle&) = default;
};

struct RVTextTheme {
  RVTextStyle displayLarge, displayMedium, displaySmall;
  RVTextStyle headlineLarge, headlineMedium, headlineSmall;
  RVTextStyle titleLarge, titleMedium, titleSmall;
  RVTextStyle bodyLarge, bodyMedium, bodySmall;
  RVTextStyle labelLarge, labelMedium, labelSmall;
  friend bool operator==(const RVTextTheme&, const RVTextTheme&) = default;
};

struct RVColorScheme {
  RVBrightness brightness = RVBrightness::light;
  RVColor primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
  RVColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  RVColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  RVColor error, onError, errorContainer, onErrorContainer;
  RVColor surface, onSurface, surfaceVariant, onSurfaceVariant, surfaceTint, surfaceContainer;
  RVColor inverseSurface, onInverseSurface;
  RVColor outline, outlineVariant, shadow, scrim;
  friend bool operator==(const RVColorScheme&, const RVColorScheme&) = default;
};

struct RVIconThemeData {
  std::optional<RVColor> color;
  std::optional<double> size;
  friend bool operator==(const RVIconThemeData&, const RVIconThemeData&) = default;
};

struct RVAppBarTheme {
  std::optional<RVColor> backgroundColor;
  std::optional<RVColor> foregroundColor;
  std::optional<bool> centerTitle;
  std::optional<double> toolbarHeight;
  std::optional<RVIconThemeData> iconTheme;
  std::optional<RVIconThemeData> actionsIconTheme;
  friend bool operator==(const RVAppBarTheme&, const RVAppBarTheme&) = default;
};

// One button kind's style; a colour that depends on the button's state has a
// field per state that differs.
struct RVButtonStyle {
  std::optional<RVColor> backgroundColor;
  std::optional<RVColor> foregroundColor;
  std::optional<RVColor> disabledForegroundColor;
  std::optional<RVColor> iconColor;
  std::optional<RVColor> overlayColor;         // hovered or focused
  std::optional<RVColor> pressedOverlayColor;  // while pressed
  std::optional<RVEdgeInsets> padding;
  bool clickCursor = false;
  std::optional<RVShape> shape;
  friend bool operator==(const RVButtonStyle&, const RVButtonStyle&) = default;
};

struct RVDrawerTheme {
  std::optional<RVColor> backgroundColor;
  std::optional<RVShape> shape;
  friend bool operator==(const RVDrawerTheme&, const RVDrawerTheme&) = default;
};

struct RVDividerTheme {
  std::optional<RVColor> color;
  friend bool operator==(const RVDividerTheme&, const RVDividerTheme&) = default;
};

struct RVDialogTheme {
  std::optional<RVColor> backgroundColor;
  std::optional<RVShape> shape;
  friend bool operator==(const RVDialogTheme&, const RVDialogTheme&) = default;
};

struct RVSnackBarTheme {
  std::optional<RVColor> backgroundColor;
  std::optional<RVTextStyle> contentTextStyle;
  friend bool operator==(const RVSnackBarTheme&, const RVSnackBarTheme&) = default;
};

struct RVDatePickerTheme {
  std::optional<RVColor> backgroundColor;
  std::optional<RVColor> todayForegroundColor;
  std::optional<RVShape> shape;
  friend bool operator==(const RVDatePickerTheme&, const RVDatePickerTheme&) = default;
};

struct RVFloatingActionButtonTheme {
  std::optional<RVColor> backgroundColor;
  std::optional<RVColor> foregroundColor;
  bool clickCursor = false;
  friend bool operator==(const RVFloatingActionButtonTheme&,
                         const RVFloatingActionButtonTheme&) = default;
};

struct RVTabBarTheme {
  std::optional<RVColor> indicatorColor;
  std::optional<RVColor> labelColor;
  std::optional<RVColor> unselectedLabelColor;
  friend bool operator==(const RVTabBarTheme&, const RVTabBarTheme&) = default;
};

struct RVTooltipTheme {
  std::optional<RVBoxDecoration> decoration;
  std::optional<RVTextStyle> textStyle;
  std::optional<RVEdgeInsets> padding;
  friend bool operator==(const RVTooltipTheme&, const RVTooltipTheme&) = default;
};

struct RVPopupMenuTheme {
  std::optional<RVColor> color;
  std::optional<RVColor> surfaceTintColor;
  friend bool operator==(const RVPopupMenuTheme&, const RVPopupMenuTheme&) = default;
};

struct RVInputDecorationTheme {
  std::optional<RVTextStyle> labelStyle;
  std::optional<RVTextStyle> floatingLabelStyle;
  std::optional<RVTextStyle> hintStyle;
  friend bool operator==(const RVInputDecorationTheme&, const RVInputDecorationTheme&) = default;
};

struct RVListTileTheme {
  std::optional<RVColor> iconColor;
  std::optional<RVColor> textColor;
  friend bool operator==(const RVListTileTheme&, const RVListTileTheme&) = default;
};

// Settings the theme has no field for, found by their class. Concrete
// extensions derive from RVThemeExtensionOf<T>.
class RVThemeExtension {
 public:
  virtual ~RVThemeExtension() = default;
  virtual std::type_index type() const = 0;
  // Towards `other` at t; `other` of another class or null gives a copy of this one.
  virtual std::shared_ptr<const RVThemeExtension> lerp(const RVThemeExtension* other,
                                                       double t) const = 0;
  virtual bool equals(const RVThemeExtension& other) const = 0;
};

template <class T>
class RVThemeExtensionOf : public RVThemeExtension {
 public:
  std::type_index type() const final { return typeid(T); }
  std::shared_ptr<const RVThemeExtension> lerp(const RVThemeExtension* other,
                                               double t) const final {
    const T& self = static_cast<const T&>(*this);
    if (!other || other->type() != type()) return std::make_shared<T>(self);
    return std::make_shared<T>(self.lerpWith(static_cast<const T&>(*other), t));
  }
  // Lets the values' defaulted == compare their own fields only.
  friend bool operator==(const RVThemeExtensionOf&, const RVThemeExtensionOf&) { return true; }
  bool equals(const RVThemeExtension& other) const final {
    return other.type() == type() && static_cast<const T&>(*this) == static_cast<const T&>(other);
  }
};

using RVThemeExtensions = std::vector<std::shared_ptr<const RVThemeExtension>>;

struct RVThemeData {
  RVColor primaryColor, primaryColorDark, primaryColorLight;
  RVColor highlightColor, disabledColor;
  RVColor scaffoldBackgroundColor, canvasColor, cardColor, dividerColor;
  RVColorScheme colorScheme;
  RVTextTheme textTheme;
  RVTextTheme primaryTextTheme;
  RVInputDecorationTheme inputDecorationTheme;
  RVAppBarTheme appBarTheme;
  RVDrawerTheme drawerTheme;
  RVDividerTheme dividerTheme;
  RVDialogTheme dialogTheme;
  std::optional<RVButtonStyle> elevatedButtonTheme;
  std::optional<RVButtonStyle> filledButtonTheme;
  std::optional<RVButtonStyle> textButtonTheme;
  std::optional<RVButtonStyle> outlinedButtonTheme;
  RVIconThemeData iconTheme;
  RVSnackBarTheme snackBarTheme;
  RVDatePickerTheme datePickerTheme;
  RVFloatingActionButtonTheme floatingActionButtonTheme;
  RVTabBarTheme tabBarTheme;
  RVTooltipTheme tooltipTheme;
  RVPopupMenuTheme popupMenuTheme;
  RVListTileTheme listTileTheme;
  RVThemeExtensions extensions;

  RVBrightness brightness() const { return colorScheme.brightness; }
  // The colour scheme's brightness is light.
  bool isLight() const { return colorScheme.brightness == RVBrightness::light; }

  // The extension of class T, or nullptr.
  template <class T>
  const T* extension() const {
    for (const auto& e : extensions) {
      if (e && e->type() == typeid(T)) return static_cast<const T*>(e.get());
    }
    return nullptr;
  }
};

// The toolkit's default theme data of a brightness: the baseline colour scheme
// of the design system and its type scale.
RVThemeData defaultThemeData(RVBrightness brightness);
// The baseline colour scheme of a brightness.
RVColorScheme defaultColorScheme(RVBrightness brightness);
// A colour scheme of tones of `seed`.
RVColorScheme colorSchemeFromSeed(RVColor seed, RVBrightness brightness = RVBrightness::light);

}  // namespace pkg_themes
