// The locale package's text set in English and Dutch. It holds no texts yet:
// the picker's two language names are the languages' own names in any locale.
#pragma once

#include <memory>

#include "pkg_core_ui/rv_localizations.h"

namespace pkg_locale {

class PkgLocaleText {
 public:
  virtual ~PkgLocaleText() = default;

  // The text set installed for `context`'s locale; throws std::logic_error
  // when none is (a programming error).
  static const PkgLocaleText& of(const QObject* context);
  // The delegate the runner lists among the root's delegates.
  static pkg_core_ui::RVLocalizationsDelegatePtr delegate();

 protected:
  PkgLocaleText() = default;
};

class PkgLocaleTextEn : public PkgLocaleText {};
class PkgLocaleTextNl : public PkgLocaleText {};

// By the language code only: "en" English, "nl" Dutch; any other throws
// pkg_core_ui::RVUnsupportedLocaleError.
std::shared_ptr<const PkgLocaleText> lookupPkgLocaleText(const pkg_core_ui::RVLocale& locale);

}  // namespace pkg_locale
