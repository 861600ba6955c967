#pragma once

#include "pkg_core_ui/i_application.h"

namespace pkg_simple_runner {

// The application's cookies, kept in the user's preferences store. Holds no
// state of its own.
class ApplicationImpl final : public pkg_core_ui::IApplication {
 public:
  // "" when nothing is stored under the key.
  void getCookie(const std::string& key, GetDone done) override;
  void setCookie(const std::string& key, const std::string& value, SetDone done) override;
};

}  // namespace pkg_simple_runner
