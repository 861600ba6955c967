#include <QObject>

#include "pkg_core_ui/rv_localizations.h"
#include "pkg_simple_runner/simple_runner_text.h"

namespace pkg_simple_runner {
namespace {

using pkg_core_ui::RVLocale;

// Constant and stateless: the texts are compiled in, so they load at once and
// never need loading again.
class SimpleRunnerTextDelegate final
    : public pkg_core_ui::RVLocalizationsDelegate<SimpleRunnerText> {
 public:
  bool isSupported(const RVLocale& locale) const override {
    return locale.languageCode() == "en" || locale.languageCode() == "nl";
  }
  std::shared_ptr<const SimpleRunnerText> load(const RVLocale& locale) const override {
    return lookupSimpleRunnerText(locale.toString().toStdString());
  }
  bool shouldReload(const pkg_core_ui::RVLocalizationsDelegateBase&) const override {
    return false;
  }
};

}  // namespace

const SimpleRunnerText& SimpleRunnerText::of(const QObject* context) {
  return pkg_core_ui::RVLocalizations::of<SimpleRunnerText>(context);
}

std::shared_ptr<const SimpleRunnerText> SimpleRunnerText::sharedOf(const QObject* context) {
  for (const QObject* object = context; object != nullptr;) {
    pkg_core_ui::RVLocalizations* scope = pkg_core_ui::RVLocalizations::nearest(object);
    if (scope == nullptr) break;
    if (auto found = scope->findShared<SimpleRunnerText>()) return found;
    // The scope sits on its host: go on above the host.
    object = scope->parent() != nullptr ? scope->parent()->parent() : nullptr;
  }
  // Same failure as of(): a programming error.
  of(context);
  return nullptr;
}

std::shared_ptr<const pkg_core_ui::RVLocalizationsDelegateBase> SimpleRunnerText::delegate() {
  static const auto instance = std::make_shared<const SimpleRunnerTextDelegate>();
  return instance;
}

}  // namespace pkg_simple_runner
