#pragma once

#include <QFuture>
#include <memory>
#include <string>
#include <vector>

#include "pkg_core/i_intl_helper.h"
#include "pkg_core/logging.h"
#include "pkg_core/rv_tracer_mixin.h"
#include "pkg_core_ui/i_application.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_locale/rv_locale_info.h"
#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_locale {

// The application's language: "nl_NL" or "en_US". The locale itself lives in
// the formatting facility (Intl) as its default locale, so formatted numbers
// and dates follow it; the model reads and writes it and tells its listeners.
//
// The runner makes one, starts initLocale once with the application object of
// the scope it is made in, and rebuilds the view tree when it notifies:
//
//   RVProvider<RVLocaleModel>{.create = [](QWidget* scope) {
//     auto model = std::make_shared<RVLocaleModel>();
//     model->initLocale(RVProvider<IApplication>::sharedOf(scope));
//     return model;
//   }}
class RVLocaleModel : public pkg_state_management::RVChangeNotifier,
                      public pkg_core::RVTracerMixin {
 public:
  // The cookie that keeps the user's choice across runs.
  static constexpr char kCookieKey[] = "userlocale";

  RVLocaleModel();
  ~RVLocaleModel() override;

  // The default locale, else the system locale.
  std::string locale() const;
  // Anything but "nl_NL" and "en_US" becomes "nl_NL". A new value notifies
  // twice: at once and again in a later turn of the event loop, after the
  // intl helper has run; the current value again notifies nobody.
  void setLocale(const std::string& value);

  std::string language() const;  // before the first "_"
  std::string country() const;   // after the last "_"
  pkg_core_ui::RVLocale localeObject() const;

  // "nl_NL", then "en_US".
  static std::vector<RVLocaleInfo> locales();
  static std::vector<pkg_core_ui::RVLocale> supportedLocales();

  // Settles the starting locale: the choice stored under "userlocale" when
  // there is one, else the detected system locale when it is one of the two,
  // else "nl_NL"; then notifies once. The stored choice is read through
  // `application`; without one, through the application object found from the
  // navigator key's frame (none before the frame exists: then the system
  // locale decides). Never fails: every path ends with a locale set.
  QFuture<void> initLocale(std::shared_ptr<pkg_core_ui::IApplication> application = nullptr);

  pkg_core::IIntlHelper& intlHelper() const { return *intlHelper_; }

  // "zh_Hant_TW" -> "zh_TW"; five characters or fewer stay as they are.
  static std::string normalizeLocale(const std::string& text);

 private:
  void onLocaleFound(const std::string& detected,
                     std::shared_ptr<pkg_core_ui::IApplication> application,
                     std::function<void()> done);
  void settle(const std::string& detected, bool fromCookie, const std::string& cookie);

  std::unique_ptr<pkg_core::IIntlHelper> intlHelper_;
  pkg_core::Logger log_{"RVLocaleModel"};
};

}  // namespace pkg_locale
