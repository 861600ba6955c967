#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "pkg_core_ui/rv_localizations.h"

namespace pkg_widgets {

// One notice of the About box's licences page: the packages it covers and its text.
struct RVLicenseEntry {
  QStringList packages;
  QString text;

  friend bool operator==(const RVLicenseEntry&, const RVLicenseEntry&) = default;
};

// An entry worded in a language: the page asks again when its language changes.
using RVLicenseWording = std::function<RVLicenseEntry(const pkg_core_ui::RVLocale&)>;

// A library the program ships with and the Debian package whose copyright
// file, taken at build time, is its notice; with the licence texts of
// Debian's common-licenses folder that the notice refers to (taken too).
struct RVShippedLibrary {
  QString name;
  QString debianPackage;
  QStringList commonLicenses;
};

// The notices the licences page lists: those registered while the
// application starts (the runner registers the maker's notice), then the
// licences of the pictures and fonts the kit ships with, then those of the
// libraries the program is built on. The program's own lines are worded in
// the language asked for; published licence texts stay as published. UI
// thread only.
class RVLicenseRegistry {
 public:
  // An entry that reads the same in every language.
  static void addLicense(RVLicenseEntry entry);
  static void addLicense(RVLicenseWording wording);
  // Registered entries in their order, then bundledLicenses(), in `locale`'s
  // language (English for a language the kit has no texts in).
  static std::vector<RVLicenseEntry> licenses(
      const pkg_core_ui::RVLocale& locale = pkg_core_ui::RVLocale(QStringLiteral("en")));
  static std::vector<RVLicenseEntry> bundledLicenses(
      const pkg_core_ui::RVLocale& locale = pkg_core_ui::RVLocale(QStringLiteral("en")));
  static const std::vector<RVShippedLibrary>& shippedLibraries();
  // The copyright file of a shipped library's package, as the build found it.
  static QString debianCopyright(const QString& debianPackage);
  // A licence text of Debian's common-licenses folder ("GPL-2"), as the
  // build found it; empty for one no notice refers to.
  static QString commonLicense(const QString& name);
  // Forgets the registered entries (for tests).
  static void reset();
};

}  // namespace pkg_widgets
