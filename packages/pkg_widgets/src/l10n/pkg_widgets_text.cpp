#include "pkg_widgets/pkg_widgets_text.h"

namespace pkg_widgets {
namespace {

using pkg_core_ui::RVLocale;

class PkgWidgetsTextDelegate : public pkg_core_ui::RVLocalizationsDelegate<PkgWidgetsText> {
 public:
  bool isSupported(const RVLocale& locale) const override {
    return locale.languageCode() == "en" || locale.languageCode() == "nl";
  }
  std::shared_ptr<const PkgWidgetsText> load(const RVLocale& locale) const override {
    return lookupPkgWidgetsText(locale);
  }
  bool shouldReload(const pkg_core_ui::RVLocalizationsDelegateBase&) const override {
    return false;
  }
};

}  // namespace

const PkgWidgetsText& PkgWidgetsText::of(const QObject* context) {
  return pkg_core_ui::RVLocalizations::of<PkgWidgetsText>(context);
}

pkg_core_ui::RVLocalizationsDelegatePtr PkgWidgetsText::delegate() {
  static const auto instance = std::make_shared<const PkgWidgetsTextDelegate>();
  return instance;
}

QString PkgWidgetsTextEn::about(const QString& title) const { return "About " + title; }
QString PkgWidgetsTextEn::couldNotFetchVersionInfo() const {
  return "Could not fetch version info";
}

QString PkgWidgetsTextNl::about(const QString& title) const { return "Over " + title; }
QString PkgWidgetsTextNl::couldNotFetchVersionInfo() const {
  return "Kan versie informatie niet ophalen";
}

std::shared_ptr<const PkgWidgetsText> lookupPkgWidgetsText(const RVLocale& locale) {
  if (locale.languageCode() == "en") return std::make_shared<const PkgWidgetsTextEn>();
  if (locale.languageCode() == "nl") return std::make_shared<const PkgWidgetsTextNl>();
  throw pkg_core_ui::RVUnsupportedLocaleError("PkgWidgetsText", locale);
}

}  // namespace pkg_widgets
