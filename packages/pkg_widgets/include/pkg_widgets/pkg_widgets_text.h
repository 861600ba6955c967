// The texts of the kit's own controls, in English and Dutch.
#pragma once

#include <QString>
#include <memory>

#include "pkg_core_ui/rv_localizations.h"

namespace pkg_widgets {

class PkgWidgetsText {
 public:
  virtual ~PkgWidgetsText() = default;

  // Tooltip of the About logo: "About <title>".
  virtual QString about(const QString& title) const = 0;
  // Tooltip of the version notice's error icon.
  virtual QString couldNotFetchVersionInfo() const = 0;

  // The licences page's own lines: list names and the lines that lead into a
  // published notice (which itself stays as published).
  virtual QString licenseLogoName() const = 0;
  virtual QString licenseLogoText() const = 0;
  virtual QString licenseCountryFlagsName() const = 0;
  virtual QString licenseLucideLead(const QString& version) const = 0;
  virtual QString licenseMaterialIconsLead(const QString& version) const = 0;
  virtual QString licenseFlagsLead(const QString& version) const = 0;
  virtual QString licenseCanaryFlagLead(const QString& version) const = 0;
  virtual QString licenseFontAwesomeLead() const = 0;
  // A shipped library's notice: its Debian package's copyright file.
  virtual QString licenseLibraryLead(const QString& library, const QString& package) const = 0;
  // Leads into a licence text of Debian's common-licenses folder ("GPL-2")
  // that a library's notice refers to.
  virtual QString licenseCommonLead(const QString& name) const = 0;

  // The text set installed for `context`'s locale; throws std::logic_error
  // when none is (a programming error).
  static const PkgWidgetsText& of(const QObject* context);
  // The delegate the runner lists among the root's delegates.
  static pkg_core_ui::RVLocalizationsDelegatePtr delegate();
};

class PkgWidgetsTextEn : public PkgWidgetsText {
 public:
  QString about(const QString& title) const override;
  QString couldNotFetchVersionInfo() const override;
  QString licenseLogoName() const override;
  QString licenseLogoText() const override;
  QString licenseCountryFlagsName() const override;
  QString licenseLucideLead(const QString& version) const override;
  QString licenseMaterialIconsLead(const QString& version) const override;
  QString licenseFlagsLead(const QString& version) const override;
  QString licenseCanaryFlagLead(const QString& version) const override;
  QString licenseFontAwesomeLead() const override;
  QString licenseLibraryLead(const QString& library, const QString& package) const override;
  QString licenseCommonLead(const QString& name) const override;
};

class PkgWidgetsTextNl : public PkgWidgetsText {
 public:
  QString about(const QString& title) const override;
  QString couldNotFetchVersionInfo() const override;
  QString licenseLogoName() const override;
  QString licenseLogoText() const override;
  QString licenseCountryFlagsName() const override;
  QString licenseLucideLead(const QString& version) const override;
  QString licenseMaterialIconsLead(const QString& version) const override;
  QString licenseFlagsLead(const QString& version) const override;
  QString licenseCanaryFlagLead(const QString& version) const override;
  QString licenseFontAwesomeLead() const override;
  QString licenseLibraryLead(const QString& library, const QString& package) const override;
  QString licenseCommonLead(const QString& name) const override;
};

// By the language code only: "en" English, "nl" Dutch; any other throws
// pkg_core_ui::RVUnsupportedLocaleError.
std::shared_ptr<const PkgWidgetsText> lookupPkgWidgetsText(const pkg_core_ui::RVLocale& locale);

}  // namespace pkg_widgets
