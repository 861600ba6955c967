/*
 * Keeps the current language and tells listeners when it changes. The value lives in Intl's
 * default locale rather than in the model, so two models would share one setting. At start-up
 * initLocale() detects the system locale, onLocaleFound() asks the application for a stored
 * choice, and settle() applies the winner through setLocale(), which admits only the two supported
 * locales. The returned future finishes when that chain calls done.
 */
#include "pkg_locale/rv_locale_model.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPromise>
#include <exception>

#include "pkg_core/string_extension.h"
#include "pkg_core/utf16.h"
#include "pkg_core_ui/navigator_key.h"
#include "pkg_locale/intl.h"
#include "pkg_state_management/rv_provider.h"
#include "utils/error_text.h"

namespace pkg_locale {

namespace {

constexpr char kDutch[] = "nl_NL";
constexpr char kEnglish[] = "en_US";

bool isSupported(const std::string& locale) { return locale == kDutch || locale == kEnglish; }

// Runs after every change of locale; nothing of this system needs loading.
class IntlHelper : public pkg_core::IIntlHelper {
 public:
  void initialize() override {}
};

}  // namespace

RVLocaleModel::RVLocaleModel() : intlHelper_(std::make_unique<IntlHelper>()) {}

RVLocaleModel::~RVLocaleModel() = default;

std::string RVLocaleModel::locale() const {
  // Until a default is set this is the system locale, which need not be one of the supported ones.
  return Intl::defaultLocale().value_or(Intl::systemLocale());
}

void RVLocaleModel::setLocale(const std::string& value) {
  // Falls back before comparing: with nl_NL set, fr_FR turns into nl_NL and the call ends without
  // a notification.
  const std::string locale = isSupported(value) ? value : kDutch;
  if (Intl::defaultLocale() == locale) return;
  Intl::setDefaultLocale(locale);
  intlHelper_->initialize();
  // Listeners hear of the change now and once more in a later turn, when
  // whatever the helper started has settled.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    // The queued call can run after the model is destroyed, so the lifetime token is checked
    // before this is used.
    QMetaObject::invokeMethod(
        app,
        [this, alive = lifetime()] {
          if (!alive.expired()) notifyListeners();
        },
        Qt::QueuedConnection);
  }
  notifyListeners();
}

std::string RVLocaleModel::language() const {
  return std::string(pkg_core::StringExtension::beforeFirst(locale(), "_"));
}

std::string RVLocaleModel::country() const {
  const std::string text = locale();
  // language() stops at the first underscore and this starts after the last, so a script part
  // between them is skipped. Without an underscore both return the whole text.
  const std::string::size_type last = text.rfind('_');
  return last == std::string::npos ? text : text.substr(last + 1);
}

pkg_core_ui::RVLocale RVLocaleModel::localeObject() const {
  return pkg_core_ui::RVLocale(QString::fromStdString(language()),
                               QString::fromStdString(country()));
}

std::vector<RVLocaleInfo> RVLocaleModel::locales() {
  return {RVLocaleInfo{kDutch}, RVLocaleInfo{kEnglish}};
}

std::vector<pkg_core_ui::RVLocale> RVLocaleModel::supportedLocales() {
  std::vector<pkg_core_ui::RVLocale> out;
  for (const RVLocaleInfo& info : locales()) out.push_back(info.toLocale());
  return out;
}

std::string RVLocaleModel::normalizeLocale(const std::string& text) {
  // Longer texts keep their first and last two characters: sr_Latn_RS becomes sr_RS, and de_DE1
  // becomes de_E1.
  if (pkg_core::utf16::length(text) <= 5) return text;
  return pkg_core::stringSlice(text, 0, 2) + "_" + pkg_core::stringSlice(text, -2);
}

QFuture<void> RVLocaleModel::initLocale(std::shared_ptr<pkg_core_ui::IApplication> application) {
  // Held by a shared pointer because std::function needs a copyable callback and QPromise can only
  // be moved.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  log_.info("initlocale");
  // Finishes the future even when the model is gone, so that a waiting caller is released.
  auto done = [this, alive = lifetime(), promise] {
    if (!alive.expired()) {
      if (!Intl::defaultLocale()) Intl::setDefaultLocale(kDutch);
      notifyListeners();
    }
    promise->finish();
  };
  try {
    const std::string detected = Intl::findSystemLocale();
    // The navigator's frame serves callers that hand in no application. Without a frame either,
    // the stored choice is skipped.
    if (!application) {
      if (QWidget* frame = pkg_core_ui::navigatorKey().currentContext()) {
        application = pkg_state_management::RVProvider<pkg_core_ui::IApplication>::sharedOf(frame);
      }
    }
    onLocaleFound(detected, std::move(application), done);
  } catch (const std::exception& e) {
    log_.info(e.what());
    if (!Intl::defaultLocale()) Intl::setDefaultLocale(kDutch);
    done();
  }
  return future;
}

void RVLocaleModel::onLocaleFound(const std::string& detected,
                                  std::shared_ptr<pkg_core_ui::IApplication> application,
                                  std::function<void()> done) {
  trace(log_);
  if (!application) {
    // Without the application object there is no stored choice to read.
    settle(detected, false, {});
    done();
    return;
  }
  auto answered = [this, alive = lifetime(), detected, done](std::string value,
                                                             std::exception_ptr error) {
    if (alive.expired()) return done();  // finishes the future, touches nothing else
    try {
      if (error) {
        log_.severe("NO COOKIE", errorText(error));
        settle(detected, false, {});
      } else {
        settle(detected, true, value);
      }
    } catch (const std::exception& e) {
      log_.info(e.what());
    }
    done();
  };
  try {
    application->getCookie(kCookieKey, answered);
  } catch (const std::exception& e) {
    log_.severe("NO COOKIE", e.what());
    settle(detected, false, {});
    done();
  }
}

void RVLocaleModel::settle(const std::string& detected, bool fromCookie,
                           const std::string& cookie) {
  // An empty cookie counts as no stored choice. A stored fr_FR still wins over a detected en_US,
  // and setLocale() then turns it into Dutch.
  setLocale(fromCookie && !cookie.empty() ? cookie : normalizeLocale(detected));
  if (!isSupported(locale())) setLocale(kDutch);
  log_.info("Locale:  " + locale());
}

}  // namespace pkg_locale
