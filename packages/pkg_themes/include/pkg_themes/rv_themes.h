// The eight themes. Each keeps one instance, built on first use and kept for
// the life of the process.
#pragma once

#include "pkg_themes/base_theme.h"

namespace pkg_themes {

// The toolkit's default themes with the colour scheme generated from the
// blue seed 2196F3.
class ThemeDefault : public ITheme {
 public:
  static constexpr RVColor kSeed = RVColor::rgb(0x2196F3);
  static const ThemeDefault& instance();
  const RVThemeData& light() const override { return light_; }
  const RVThemeData& dark() const override { return dark_; }

 private:
  ThemeDefault();
  RVThemeData light_;
  RVThemeData dark_;
};

class ThemeSorvik : public BaseTheme {
 public:
  static const ThemeSorvik& instance();
  RVThemeData from(const RVThemeData& base) const override;

 private:
  ThemeSorvik();
};

class ThemeOrlo : public BaseTheme {
 public:
  static const ThemeOrlo& instance();

 private:
  ThemeOrlo();
};

class ThemePellow : public BaseTheme {
 public:
  static const ThemePellow& instance();

 private:
  ThemePellow();
};

// The maker's own theme, the one the application shows.
class ThemeTallisMerrow : public BaseTheme {
 public:
  static const ThemeTallisMerrow& instance();

 private:
  ThemeTallisMerrow();
};

class ThemeLumora : public BaseTheme {
 public:
  static const ThemeLumora& instance();

 private:
  ThemeLumora();
};

class ThemeBrinkmor : public BaseTheme {
 public:
  static const ThemeBrinkmor& instance();
  RVThemeData from(const RVThemeData& base) const override;

 private:
  ThemeBrinkmor();
};

class ThemeKorvo : public BaseTheme {
 public:
  static const ThemeKorvo& instance();

 private:
  ThemeKorvo();
};

}  // namespace pkg_themes
