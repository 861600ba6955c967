// The eight themes by name and the model that serves the active one.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pkg_state_management/rv_change_notifier.h"
#include "pkg_themes/base_theme.h"

namespace pkg_themes {

// In the order the model lists them.
enum class RVTheme { Default, Sorvik, Orlo, Pellow, TallisMerrow, Lumora, Brinkmor, Korvo };

// "RVTheme.TallisMerrow".
std::string toString(RVTheme theme);
const std::vector<RVTheme>& allRVThemes();
// The shared instance of a theme.
const ITheme& themeOf(RVTheme theme);

// Builds all eight themes and serves the active one's theme data. Nothing
// changes the active theme, so it never notifies.
class RVThemeModel : public pkg_state_management::RVChangeNotifier {
 public:
  struct Pair {
    const RVThemeData* dark;
    const RVThemeData* light;
  };

  RVThemeModel();

  const RVThemeData& light() const { return *themes_.at(theme_).light; }
  const RVThemeData& dark() const { return *themes_.at(theme_).dark; }
  RVTheme theme() const { return theme_; }
  const std::map<RVTheme, Pair>& themes() const { return themes_; }

 private:
  std::map<RVTheme, Pair> themes_;
  RVTheme theme_ = RVTheme::TallisMerrow;
};

}  // namespace pkg_themes
