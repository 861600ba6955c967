/*
 * Ties each RVTheme value to its printed name and its theme object, and collects the finished
 * light and dark data of all of them. The model walks allRVThemes and asks themeOf for each, so a
 * new theme has to be added to the list and to both switches.
 */
#include "pkg_themes/rv_theme_model.h"

#include "pkg_themes/rv_themes.h"

namespace pkg_themes {

std::string toString(RVTheme theme) {
  switch (theme) {
    case RVTheme::Default:
      return "RVTheme.Default";
    case RVTheme::Sorvik:
      return "RVTheme.Sorvik";
    case RVTheme::Orlo:
      return "RVTheme.Orlo";
    case RVTheme::Pellow:
      return "RVTheme.Pellow";
    case RVTheme::TallisMerrow:
      return "RVTheme.TallisMerrow";
    case RVTheme::Lumora:
      return "RVTheme.Lumora";
    case RVTheme::Brinkmor:
      return "RVTheme.Brinkmor";
    case RVTheme::Korvo:
      return "RVTheme.Korvo";
  }
  // Reached only by a number cast to RVTheme that matches no enumerator.
  return "RVTheme.?";
}

// Made on the first call and then shared, so the reference stays valid for callers that keep it.
const std::vector<RVTheme>& allRVThemes() {
  static const std::vector<RVTheme> all = {
      RVTheme::Default,      RVTheme::Sorvik, RVTheme::Orlo,     RVTheme::Pellow,
      RVTheme::TallisMerrow, RVTheme::Lumora, RVTheme::Brinkmor, RVTheme::Korvo};
  return all;
}

const ITheme& themeOf(RVTheme theme) {
  switch (theme) {
    case RVTheme::Default:
      return ThemeDefault::instance();
    case RVTheme::Sorvik:
      return ThemeSorvik::instance();
    case RVTheme::Orlo:
      return ThemeOrlo::instance();
    case RVTheme::Pellow:
      return ThemePellow::instance();
    case RVTheme::TallisMerrow:
      return ThemeTallisMerrow::instance();
    case RVTheme::Lumora:
      return ThemeLumora::instance();
    case RVTheme::Brinkmor:
      return ThemeBrinkmor::instance();
    case RVTheme::Korvo:
      return ThemeKorvo::instance();
  }
  // A value outside the enumeration gets this theme, not ThemeDefault.
  return ThemeTallisMerrow::instance();
}

// Only pointers are stored, dark before light, so the theme objects must outlive the model. Asking
// for both here means a theme that builds itself lazily is built now.
RVThemeModel::RVThemeModel() {
  for (RVTheme theme : allRVThemes()) {
    const ITheme& instance = themeOf(theme);
    themes_.emplace(theme, Pair{&instance.dark(), &instance.light()});
  }
}

}  // namespace pkg_themes
