/*
 * Gives views their texts from the nearest localisation scope above them: the delegate accepts a
 * locale by its language code alone but loads by the full locale string, and both look-ups read
 * the set that scope holds.
 */
#include "providers/korvo_vantor_text_delegate.h"

#include <stdexcept>

namespace ardentis {

bool KorvoVantorTextDelegate::isSupported(const pkg_core_ui::RVLocale& locale) const {
  return locale.languageCode() == QLatin1String("en") ||
         locale.languageCode() == QLatin1String("nl");
}

std::shared_ptr<const KorvoVantorText> KorvoVantorTextDelegate::load(
    const pkg_core_ui::RVLocale& locale) const {
  return lookupKorvoVantorText(locale.toString().toStdString());
}

std::shared_ptr<const pkg_core_ui::RVLocalizationsDelegateBase> korvoVantorTextDelegate() {
  static const auto delegate = std::make_shared<const KorvoVantorTextDelegate>();
  return delegate;
}

const KorvoVantorText& korvoVantorTextOf(const QObject* context) {
  return pkg_core_ui::RVLocalizations::of<KorvoVantorText>(context);
}

std::shared_ptr<const KorvoVantorText> korvoVantorTextSharedOf(const QObject* context) {
  pkg_core_ui::RVLocalizations* scope = pkg_core_ui::RVLocalizations::nearest(context);
  // A missing scope and a scope without this set end alike, in the exception below. The shared
  // pointer lets a caller keep the texts beyond the scope.
  std::shared_ptr<const KorvoVantorText> texts =
      scope ? scope->findShared<KorvoVantorText>() : nullptr;
  if (!texts) throw std::logic_error("No KorvoVantorText loaded above this view");
  return texts;
}

}  // namespace ardentis
