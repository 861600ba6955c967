#include "pkg_widgets/rv_license_registry.h"

#include <QFile>

namespace pkg_widgets {

namespace {

// The heading and the licence file that a set ships with (compiled into the
// resources with the set).
QString setNotice(const QString& heading, const QString& resource) {
  QFile file(resource);
  const QString text = file.open(QIODevice::ReadOnly)
                           ? QString::fromUtf8(file.readAll()).trimmed()
                           : QStringLiteral("(missing: ") + resource + ")";
  return heading + QStringLiteral("\n\n") + text;
}

std::vector<RVLicenseEntry>& registered() {
  static std::vector<RVLicenseEntry> entries;
  return entries;
}

}  // namespace

void RVLicenseRegistry::addLicense(RVLicenseEntry entry) {
  registered().push_back(std::move(entry));
}

std::vector<RVLicenseEntry> RVLicenseRegistry::licenses() {
  std::vector<RVLicenseEntry> all = registered();
  for (RVLicenseEntry& entry : bundledLicenses()) all.push_back(std::move(entry));
  return all;
}

std::vector<RVLicenseEntry> RVLicenseRegistry::bundledLicenses() {
  return {
      {{QStringLiteral("Logo and block-stacking animation")},
       QStringLiteral(
           "The logo (tallismerrow.png) and the block-stacking animation "
           "(tetris-loading-636b2b0944.gif) are drawn for this application by its own picture "
           "generator (tools/brand-pictures) and are part of the application, under its "
           "licence.")},
      {{QStringLiteral("Lucide")},
       setNotice(
           QStringLiteral("Lucide icons (npm package lucide-static " ARDENTIS_LUCIDE_VERSION ")"),
           QStringLiteral(":/pkg_icons/licenses/lucide-static.txt"))},
      {{QStringLiteral("Material Icons")},
       setNotice(QStringLiteral("Material Icons and Material Icons Outlined fonts (npm package "
                                "material-icons " ARDENTIS_MATERIAL_ICONS_VERSION ")"),
                 QStringLiteral(":/pkg_icons/licenses/material-icons.txt"))},
      {{QStringLiteral("Country flags")},
       setNotice(
           QStringLiteral(
               "Flag pictures (npm package svg-country-flags " ARDENTIS_SVG_COUNTRY_FLAGS_VERSION
               ", licence: public domain); its notice:"),
           QStringLiteral(":/packages/tp_country_pickers/licenses/svg-country-flags.txt")) +
           QStringLiteral("\n\n") +
           setNotice(QStringLiteral("The flag of the Canary Islands (npm package "
                                    "flag-icons " ARDENTIS_FLAG_ICONS_VERSION ")"),
                     QStringLiteral(":/packages/tp_country_pickers/licenses/flag-icons.txt"))},
      {{QStringLiteral("Font Awesome")},
       QStringLiteral("Font Awesome font (fontawesome-webfont.ttf)\n"
                      "Copyright 2012-2018 Dave Gandy\n\n"
                      "This Font Software is licensed under the SIL Open Font License, Version "
                      "1.1, available at https://openfontlicense.org.")},
  };
}

void RVLicenseRegistry::reset() { registered().clear(); }

}  // namespace pkg_widgets
