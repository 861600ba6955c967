/*
 * Gathers the licence notices for a language: first the registered ones, in the order they were
 * added, then the bundled ones. Registrations are kept as functions of the locale, so each call to
 * licenses words them anew. A bundled notice is a translated lead followed by a text, mostly read
 * from the Qt resources on every call. The registered list is shared by the whole process and has
 * no lock, so adding, reading and resetting must not overlap between threads.
 */
#include "pkg_widgets/rv_license_registry.h"

#include <QFile>
#include <map>

#include "pkg_widgets/pkg_widgets_text.h"

namespace pkg_widgets {

namespace {

using pkg_core_ui::RVLocale;

// The licence file that a set ships with (compiled into the resources with
// the set), after the line that leads into it.
QString setNotice(const QString& lead, const QString& resource) {
  QFile file(resource);
  // A file that cannot be opened leaves its path in the notice, so the gap shows on the page
  // instead of passing unnoticed.
  const QString text = file.open(QIODevice::ReadOnly)
                           ? QString::fromUtf8(file.readAll()).trimmed()
                           : QStringLiteral("(missing: ") + resource + ")";
  return lead + QStringLiteral("\n\n") + text;
}

// A static inside the function is built at first use, so a registration made during static
// initialisation elsewhere finds the list ready.
std::vector<RVLicenseWording>& registered() {
  static std::vector<RVLicenseWording> entries;
  return entries;
}

std::shared_ptr<const PkgWidgetsText> textsFor(const RVLocale& locale) {
  try {
    return lookupPkgWidgetsText(locale);
  } catch (const pkg_core_ui::RVUnsupportedLocaleError&) {
    // A language without texts of its own gets the notices in English; any other exception passes
    // on to the caller.
    return lookupPkgWidgetsText(RVLocale(QStringLiteral("en")));
  }
}

}  // namespace

void RVLicenseRegistry::addLicense(RVLicenseEntry entry) {
  // A fixed entry is wrapped in a function that ignores the locale. It returns a copy each time,
  // so the caller may move from the result and the next call still finds the entry whole.
  registered().push_back([entry = std::move(entry)](const RVLocale&) { return entry; });
}

void RVLicenseRegistry::addLicense(RVLicenseWording wording) {
  registered().push_back(std::move(wording));
}

std::vector<RVLicenseEntry> RVLicenseRegistry::licenses(const RVLocale& locale) {
  std::vector<RVLicenseEntry> all;
  for (const RVLicenseWording& wording : registered()) all.push_back(wording(locale));
  for (RVLicenseEntry& entry : bundledLicenses(locale)) all.push_back(std::move(entry));
  return all;
}

const std::vector<RVShippedLibrary>& RVLicenseRegistry::shippedLibraries() {
  static const std::vector<RVShippedLibrary> libraries = {
#include "shipped_libraries.inc"
  };
  return libraries;
}

QString RVLicenseRegistry::debianCopyright(const QString& debianPackage) {
  QFile file(QStringLiteral(":/pkg_widgets/licenses/debian/%1.txt").arg(debianPackage));
  // Unlike setNotice, a missing file gives an empty string here and in commonLicense, so the
  // notice then has its lead with no text below it.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).trimmed();
}

QString RVLicenseRegistry::commonLicense(const QString& name) {
  QFile file(QStringLiteral(":/pkg_widgets/licenses/common/%1.txt").arg(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).trimmed();
}

std::vector<RVLicenseEntry> RVLicenseRegistry::bundledLicenses(const RVLocale& locale) {
  const std::shared_ptr<const PkgWidgetsText> t = textsFor(locale);
  // RVLicensePage lists the names in the order they come here, below the registered ones.
  std::vector<RVLicenseEntry> all = {
      {{t->licenseLogoName()}, t->licenseLogoText()},
      {{QStringLiteral("Lucide")},
       setNotice(t->licenseLucideLead(QStringLiteral(ARDENTIS_LUCIDE_VERSION)),
                 QStringLiteral(":/pkg_icons/licenses/lucide-static.txt"))},
      {{QStringLiteral("Material Icons")},
       setNotice(t->licenseMaterialIconsLead(QStringLiteral(ARDENTIS_MATERIAL_ICONS_VERSION)),
                 QStringLiteral(":/pkg_icons/licenses/material-icons.txt"))},
      {{t->licenseCountryFlagsName()},
       setNotice(t->licenseFlagsLead(QStringLiteral(ARDENTIS_SVG_COUNTRY_FLAGS_VERSION)),
                 QStringLiteral(":/packages/tp_country_pickers/licenses/svg-country-flags.txt")) +
           QStringLiteral("\n\n") +
           setNotice(t->licenseCanaryFlagLead(QStringLiteral(ARDENTIS_FLAG_ICONS_VERSION)),
                     QStringLiteral(":/packages/tp_country_pickers/licenses/flag-icons.txt"))},
      {{QStringLiteral("Font Awesome")},
       t->licenseFontAwesomeLead() +
           QStringLiteral("\n"
                          "Copyright 2012-2018 Dave Gandy\n\n"
                          "This Font Software is licensed under the SIL Open Font License, "
                          "Version 1.1, available at https://openfontlicense.org.")},
  };
  // A library listed with two packages (Qt) carries each licence text once.
  std::map<QString, QStringList> carried;
  for (const RVShippedLibrary& library : shippedLibraries()) {
    QString text = t->licenseLibraryLead(library.name, library.debianPackage) +
                   QStringLiteral("\n\n") + debianCopyright(library.debianPackage);
    for (const QString& name : library.commonLicenses) {
      if (carried[library.name].contains(name)) continue;
      carried[library.name].append(name);
      text += QStringLiteral("\n\n") + t->licenseCommonLead(name) + QStringLiteral("\n\n") +
              commonLicense(name);
    }
    // Two rows of one library make two entries with the same name; RVLicensePage lists that name
    // once and joins their texts.
    all.push_back({{library.name}, text});
  }
  return all;
}

// Drops the registered entries only; the bundled ones are built on each call and stay.
void RVLicenseRegistry::reset() { registered().clear(); }

}  // namespace pkg_widgets
