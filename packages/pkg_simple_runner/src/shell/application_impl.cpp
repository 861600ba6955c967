/*
 * Reads and writes cookies in RVPreferences and answers through callbacks, which get a null
 * exception pointer on success and the caught error otherwise. The callbacks run inside guarded():
 * an exception leaving the success step would reach the failure step behind it, which would call
 * the same callback a second time.
 */
#include "pkg_simple_runner/application_impl.h"

#include <QString>
#include <optional>

#include <platform_engine/uncaught_error.h>

#include "pkg_core_ui/rv_preferences.h"

namespace pkg_simple_runner {

namespace {

// A caller's callback runs from a continuation: nothing it throws may leave it.
template <class F>
void guarded(F&& call) {
  try {
    call();
  } catch (...) {
    platform_engine::reportUncaughtError(std::current_exception());
  }
}

}  // namespace

void ApplicationImpl::getCookie(const std::string& key, GetDone done) {
  pkg_core_ui::RVPreferences::getString(QString::fromStdString(key))
      .then([done](const std::optional<QString>& value) {
        // A key without a value gives the empty text and no error, so the caller cannot tell it
        // from a stored empty text.
        guarded([&] { done(value ? value->toStdString() : std::string(), nullptr); });
      })
      .onFailed([done] {
        auto error = std::current_exception();
        guarded([&] { done(std::string(), error); });
      });
}

void ApplicationImpl::setCookie(const std::string& key, const std::string& value, SetDone done) {
  pkg_core_ui::RVPreferences::set(QString::fromStdString(key), QString::fromStdString(value))
      .then([done] { guarded([&] { done(nullptr); }); })
      .onFailed([done] {
        auto error = std::current_exception();
        guarded([&] { done(error); });
      });
}

}  // namespace pkg_simple_runner
