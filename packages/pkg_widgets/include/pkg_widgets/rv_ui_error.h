// Errors raised inside slots, timers and paint events of the kit's controls
// never reach the event loop: they are caught where they happen and reported
// here. The report goes to SEVERE on the logger "RVWidgets" and then to the
// handler set here, else to the process's uncaught-error handler
// (platform_engine::reportUncaughtError), which the runner's crash handler serves.
#pragma once

#include <exception>
#include <functional>
#include <string_view>

namespace pkg_widgets {

using RVUiErrorHandler = std::function<void(std::string_view where, std::exception_ptr error)>;

// Process-wide; an empty function removes it. UI thread only.
void setUiErrorHandler(RVUiErrorHandler handler);

// Reports one caught error; never throws.
void reportUiError(std::string_view where, std::exception_ptr error) noexcept;

// Runs `f`, reporting whatever it throws under `where`. True when it finished.
template <class F>
bool rvGuarded(std::string_view where, F&& f) noexcept {
  try {
    f();
    return true;
  } catch (...) {
    reportUiError(where, std::current_exception());
    return false;
  }
}

}  // namespace pkg_widgets
