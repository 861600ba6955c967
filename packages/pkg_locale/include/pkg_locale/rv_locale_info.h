#pragma once

#include <string>

#include "pkg_core_ui/rv_localizations.h"

namespace pkg_locale {

// A locale text such as "nl_NL".
struct RVLocaleInfo {
  std::string locale;

  // Language before the first "_", country after the last one.
  pkg_core_ui::RVLocale toLocale() const;

  friend bool operator==(const RVLocaleInfo&, const RVLocaleInfo&) = default;
};

}  // namespace pkg_locale
