// How the views get the application's texts: the delegate the root view
// installs, and the look-up of the loaded set from any widget below it.
#pragma once

#include <memory>
#include <string>

#include "pkg_core_ui/rv_localizations.h"
#include "texts/korvo_vantor_text.h"

class QObject;

namespace ardentis {

// English and Dutch by language code (the country is ignored); loads at
// once and never reloads.
class KorvoVantorTextDelegate final : public pkg_core_ui::RVLocalizationsDelegate<KorvoVantorText> {
 public:
  bool isSupported(const pkg_core_ui::RVLocale& locale) const override;
  // Throws std::invalid_argument naming the locale for any other language.
  std::shared_ptr<const KorvoVantorText> load(const pkg_core_ui::RVLocale& locale) const override;
  bool shouldReload(const pkg_core_ui::RVLocalizationsDelegateBase&) const override {
    return false;
  }
};

// The one constant delegate the entry point hands to the runner.
std::shared_ptr<const pkg_core_ui::RVLocalizationsDelegateBase> korvoVantorTextDelegate();

// The set loaded for the nearest localisation scope above `context`; throws
// std::logic_error when none is loaded there (a programming error).
const KorvoVantorText& korvoVantorTextOf(const QObject* context);
std::shared_ptr<const KorvoVantorText> korvoVantorTextSharedOf(const QObject* context);

}  // namespace ardentis
