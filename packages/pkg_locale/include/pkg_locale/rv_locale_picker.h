#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "pkg_core/logging.h"
#include "pkg_core/rv_tracer_mixin.h"
#include "tp_country_pickers/country_picker_dropdown.h"

namespace pkg_locale {

class RVLocaleModel;

// The language drop-down of the app bar: the Dutch and the US flag with the
// language names "Nederlands" and "English". It shows the locale of the
// RVLocaleModel provided above it and, on a pick, sets that model and stores
// the choice under `cookieKey` through the application object (IApplication).
// While disabled it takes no input and is drawn greyed: its arrow and name in
// #DCDCDC, the whole of it (the flag too) at a disabled control's strength.
//
// Make it with a parent that already sits below the model's provider and a
// localisation scope with PkgLocaleText; without them it shows nothing and
// logs why.
class RVLocalePicker : public QWidget, public pkg_core::RVTracerMixin {
  Q_OBJECT

 public:
  RVLocalePicker(bool disabled, std::string cookieKey, QWidget* parent);

  bool disabled() const { return disabled_; }
  // Refreshes in place (the runner follows its busy flag with it).
  void setDisabled(bool disabled);

  // The drop-down now shown, or null when nothing is shown.
  tp_country_pickers::CountryPickerDropdown* dropdown() const { return dropdown_; }

  // "Nederlands" for NL, "English" for US; any other code throws
  // std::invalid_argument "Unhandled <code> isoCode".
  static QString translateCountry(const std::string& isoCode);

 private:
  void rebuild(RVLocaleModel& model);
  void onValuePicked(QWidget* context, RVLocaleModel& watched,
                     const tp_country_pickers::Country& country);
  // The flag and the language name; the selected one in pickerColor().
  QWidget* buildLanguageRow(const tp_country_pickers::Country& country, bool selected) const;
  // #DCDCDC while disabled, else the icon colour of the theme around it.
  QColor pickerColor() const;
  // Dims the whole picker while disabled.
  void showGreyed();

  bool disabled_;
  std::string cookieKey_;
  QWidget* blocker_ = nullptr;
  QPointer<tp_country_pickers::CountryPickerDropdown> dropdown_;
  std::string shownCountry_;
  pkg_core::Logger log_{"RVLocalePicker"};
};

}  // namespace pkg_locale
