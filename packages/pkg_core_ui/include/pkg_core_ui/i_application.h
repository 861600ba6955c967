#pragma once

#include <exception>
#include <functional>
#include <string>

namespace pkg_core_ui {

// The application's cookies: texts kept by key across runs. Both operations
// complete later, on the UI thread, through their callback; `error` is null on
// success.
class IApplication {
 public:
  using GetDone = std::function<void(std::string value, std::exception_ptr error)>;
  using SetDone = std::function<void(std::exception_ptr error)>;

  virtual ~IApplication() = default;
  // The text stored under `key`, or "" when there is none.
  virtual void getCookie(const std::string& key, GetDone done) = 0;
  // Stores `value` under `key`; done once stored.
  virtual void setCookie(const std::string& key, const std::string& value, SetDone done) = 0;
};

}  // namespace pkg_core_ui
