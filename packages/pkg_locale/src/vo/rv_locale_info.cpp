/*
 * Splits a locale text at its first and last underscore, so zh_Hant_TW yields zh and TW; a text
 * without one serves as both language and country.
 */
#include "pkg_locale/rv_locale_info.h"

namespace pkg_locale {

pkg_core_ui::RVLocale RVLocaleInfo::toLocale() const {
  const std::string::size_type first = locale.find('_');
  const std::string::size_type last = locale.rfind('_');
  const std::string language = first == std::string::npos ? locale : locale.substr(0, first);
  const std::string country = last == std::string::npos ? locale : locale.substr(last + 1);
  return pkg_core_ui::RVLocale(QString::fromStdString(language), QString::fromStdString(country));
}

}  // namespace pkg_locale
