/*
 * Supplies the English and Dutch text sets. of() finds the set installed above a context, while
 * the delegate picks one by language code alone, so en_GB gets English and nl_BE gets Dutch.
 */
#include "pkg_locale/pkg_locale_text.h"

namespace pkg_locale {

namespace {

using pkg_core_ui::RVLocale;

class PkgLocaleTextDelegate : public pkg_core_ui::RVLocalizationsDelegate<PkgLocaleText> {
 public:
  bool isSupported(const RVLocale& locale) const override {
    return locale.languageCode() == "en" || locale.languageCode() == "nl";
  }
  std::shared_ptr<const PkgLocaleText> load(const RVLocale& locale) const override {
    return lookupPkgLocaleText(locale);
  }
  bool shouldReload(const pkg_core_ui::RVLocalizationsDelegateBase&) const override {
    return false;
  }
};

}  // namespace

const PkgLocaleText& PkgLocaleText::of(const QObject* context) {
  return pkg_core_ui::RVLocalizations::of<PkgLocaleText>(context);
}

pkg_core_ui::RVLocalizationsDelegatePtr PkgLocaleText::delegate() {
  // Built on first use and shared by later calls.
  static const auto instance = std::make_shared<const PkgLocaleTextDelegate>();
  return instance;
}

std::shared_ptr<const PkgLocaleText> lookupPkgLocaleText(const RVLocale& locale) {
  if (locale.languageCode() == "en") return std::make_shared<const PkgLocaleTextEn>();
  if (locale.languageCode() == "nl") return std::make_shared<const PkgLocaleTextNl>();
  // The codes above must match isSupported() of the delegate: a language accepted there but absent
  // here would throw during load().
  throw pkg_core_ui::RVUnsupportedLocaleError("PkgLocaleText", locale);
}

}  // namespace pkg_locale
