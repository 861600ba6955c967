#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace pkg_widgets {

// One notice of the About box's licences page: the packages it covers and its text.
struct RVLicenseEntry {
  QStringList packages;
  QString text;

  friend bool operator==(const RVLicenseEntry&, const RVLicenseEntry&) = default;
};

// The notices the licences page lists: those registered while the
// application starts (the runner registers the maker's notice), then the
// licences of the pictures and fonts the kit ships with. UI thread only.
class RVLicenseRegistry {
 public:
  static void addLicense(RVLicenseEntry entry);
  // Registered entries in their order, then bundledLicenses().
  static std::vector<RVLicenseEntry> licenses();
  static std::vector<RVLicenseEntry> bundledLicenses();
  // Forgets the registered entries (for tests).
  static void reset();
};

}  // namespace pkg_widgets
