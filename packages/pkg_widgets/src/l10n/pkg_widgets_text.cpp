/*
 * Holds the English and Dutch texts of this package and picks the set for a locale. The
 * localization system gets a shared delegate, asks it whether a language is supported and has it
 * load the texts through lookupPkgWidgetsText. Widgets then reach the loaded set with
 * PkgWidgetsText::of. The texts cover the about title, a failed version lookup and the headings
 * above licence notices.
 */
#include "pkg_widgets/pkg_widgets_text.h"

namespace pkg_widgets {
namespace {

using pkg_core_ui::RVLocale;

class PkgWidgetsTextDelegate : public pkg_core_ui::RVLocalizationsDelegate<PkgWidgetsText> {
 public:
  // Looks at the language alone, so regional variants such as British English count as supported
  // too. The languages here must be the same as in lookupPkgWidgetsText, which throws for any
  // other.
  bool isSupported(const RVLocale& locale) const override {
    return locale.languageCode() == "en" || locale.languageCode() == "nl";
  }
  std::shared_ptr<const PkgWidgetsText> load(const RVLocale& locale) const override {
    return lookupPkgWidgetsText(locale);
  }
  // The texts are fixed in the code, so a new delegate never brings other ones.
  bool shouldReload(const pkg_core_ui::RVLocalizationsDelegateBase&) const override {
    return false;
  }
};

}  // namespace

// Looks the texts up from the given object.
const PkgWidgetsText& PkgWidgetsText::of(const QObject* context) {
  return pkg_core_ui::RVLocalizations::of<PkgWidgetsText>(context);
}

pkg_core_ui::RVLocalizationsDelegatePtr PkgWidgetsText::delegate() {
  // Made at the first call and shared by all later ones.
  static const auto instance = std::make_shared<const PkgWidgetsTextDelegate>();
  return instance;
}

QString PkgWidgetsTextEn::about(const QString& title) const { return "About " + title; }
QString PkgWidgetsTextEn::couldNotFetchVersionInfo() const {
  return "Could not fetch version info";
}

QString PkgWidgetsTextEn::licenseLogoName() const { return "Logo and block-stacking animation"; }
// Names the picture files and the generator, so it has to change along with them.
QString PkgWidgetsTextEn::licenseLogoText() const {
  return "The logo (tallismerrow.png) and the block-stacking animation "
         "(tetris-loading-636b2b0944.gif) are drawn for this application by its own picture "
         "generator (tools/brand-pictures) and are part of the application, under its licence.";
}
QString PkgWidgetsTextEn::licenseCountryFlagsName() const { return "Country flags"; }
// The version comes from the caller; the package name is fixed in the sentence.
QString PkgWidgetsTextEn::licenseLucideLead(const QString& version) const {
  return "Lucide icons (npm package lucide-static " + version + ")";
}
QString PkgWidgetsTextEn::licenseMaterialIconsLead(const QString& version) const {
  return "Material Icons and Material Icons Outlined fonts (npm package material-icons " + version +
         ")";
}
// Ends in a colon because the notice itself is meant to follow.
QString PkgWidgetsTextEn::licenseFlagsLead(const QString& version) const {
  return "Flag pictures (npm package svg-country-flags " + version +
         ", licence: public domain); its notice:";
}
QString PkgWidgetsTextEn::licenseCanaryFlagLead(const QString& version) const {
  return "The flag of the Canary Islands (npm package flag-icons " + version + ")";
}
QString PkgWidgetsTextEn::licenseFontAwesomeLead() const {
  return "Font Awesome font (fontawesome-webfont.ttf)";
}
QString PkgWidgetsTextEn::licenseLibraryLead(const QString& library, const QString& package) const {
  return QStringLiteral(
             "%1: the copyright file of the Debian package %2 "
             "(/usr/share/doc/%2/copyright):")
      .arg(library, package);
}
// The name is a file name in that directory: GPL-3 gives /usr/share/common-licenses/GPL-3.
QString PkgWidgetsTextEn::licenseCommonLead(const QString& name) const {
  return QStringLiteral(
             "The full text of /usr/share/common-licenses/%1, to which the notice above "
             "refers:")
      .arg(name);
}

// The Dutch set takes the same arguments as the English one. File names, package names and paths
// are left untranslated, since they point to real things.
QString PkgWidgetsTextNl::about(const QString& title) const { return "Over " + title; }
QString PkgWidgetsTextNl::couldNotFetchVersionInfo() const {
  return "Kan versie-informatie niet ophalen";
}

QString PkgWidgetsTextNl::licenseLogoName() const { return "Logo en blokkenstapelanimatie"; }
QString PkgWidgetsTextNl::licenseLogoText() const {
  return "Het logo (tallismerrow.png) en de blokkenstapelanimatie "
         "(tetris-loading-636b2b0944.gif) zijn voor deze toepassing getekend door haar eigen "
         "afbeeldingsgenerator (tools/brand-pictures) en horen bij de toepassing, onder haar "
         "licentie.";
}
QString PkgWidgetsTextNl::licenseCountryFlagsName() const { return "Landvlaggen"; }
QString PkgWidgetsTextNl::licenseLucideLead(const QString& version) const {
  return "Lucide-pictogrammen (npm-pakket lucide-static " + version + ")";
}
QString PkgWidgetsTextNl::licenseMaterialIconsLead(const QString& version) const {
  return "Lettertypen Material Icons en Material Icons Outlined (npm-pakket material-icons " +
         version + ")";
}
// As in English, the closing colon leads into the notice, which is not part of this text.
QString PkgWidgetsTextNl::licenseFlagsLead(const QString& version) const {
  return "Vlagafbeeldingen (npm-pakket svg-country-flags " + version +
         ", licentie: publiek domein); de vermelding ervan:";
}
QString PkgWidgetsTextNl::licenseCanaryFlagLead(const QString& version) const {
  return "De vlag van de Canarische Eilanden (npm-pakket flag-icons " + version + ")";
}
QString PkgWidgetsTextNl::licenseFontAwesomeLead() const {
  return "Lettertype Font Awesome (fontawesome-webfont.ttf)";
}
// The word order differs but the markers keep their meaning: %1 is the library and %2 the package,
// used twice.
QString PkgWidgetsTextNl::licenseLibraryLead(const QString& library, const QString& package) const {
  return QStringLiteral(
             "%1: het copyrightbestand van het Debian-pakket %2 "
             "(/usr/share/doc/%2/copyright):")
      .arg(library, package);
}
// Refers to the notice above it, so the licence text has to come after the notice that names it.
QString PkgWidgetsTextNl::licenseCommonLead(const QString& name) const {
  return QStringLiteral(
             "De volledige tekst van /usr/share/common-licenses/%1, waarnaar de verklaring "
             "hierboven verwijst:")
      .arg(name);
}

// Makes a new set at each call, owned by whoever holds the pointer. A further language needs a
// branch here as well as a place in isSupported.
std::shared_ptr<const PkgWidgetsText> lookupPkgWidgetsText(const RVLocale& locale) {
  if (locale.languageCode() == "en") return std::make_shared<const PkgWidgetsTextEn>();
  if (locale.languageCode() == "nl") return std::make_shared<const PkgWidgetsTextNl>();
  // Reached when a caller did not ask isSupported first; there is no fallback to English.
  throw pkg_core_ui::RVUnsupportedLocaleError("PkgWidgetsText", locale);
}

}  // namespace pkg_widgets
