/*
 * Passes window events from the platform channel on to listeners. The first addListener() installs
 * the channel handler, which calls dispatch() on the single instance, and dispatch() picks the
 * listener method by the event's name; other names are ignored. Listeners are bare pointers that
 * the manager does not own, so each must be removed before it is destroyed.
 */
#include "pkg_simple_runner/rv_window_manager.h"

#include <algorithm>

#include <platform_engine/channels.h>
#include <platform_engine/uncaught_error.h>

namespace pkg_simple_runner {

namespace ch = platform_engine::channels;

RVWindowManager& RVWindowManager::instance() {
  static RVWindowManager manager;
  return manager;
}

void RVWindowManager::addListener(RVWindowListener* listener) {
  // Adding a listener twice has no effect, so it hears an event once.
  if (!listener || hasListener(listener)) return;
  listeners_.push_back(listener);
  if (installed_) return;
  // Stays set when the last listener leaves: the handler remains and is not installed again.
  installed_ = true;
  platform_engine::Messenger::instance().setHandler(
      ch::kWindowManagerEvents,
      [](const platform_engine::MethodCall& call, platform_engine::Reply reply) {
        RVWindowManager::instance().dispatch(call.method);
        reply.success();
      });
}

void RVWindowManager::removeListener(RVWindowListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool RVWindowManager::hasListener(RVWindowListener* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void RVWindowManager::dispatch(const QString& method) {
  namespace ev = ch::window_manager_events;
  // A listener may remove itself (or another) while being told.
  const std::vector<RVWindowListener*> now = listeners_;
  for (RVWindowListener* listener : now) {
    // A listener called earlier in this loop may have removed, and perhaps destroyed, this one, so
    // the live list is asked before the pointer is used. A listener added meanwhile hears only
    // later events.
    if (!hasListener(listener)) continue;
    try {
      if (method == QLatin1String(ev::kClose))
        listener->onWindowClose();
      else if (method == QLatin1String(ev::kTerminate))
        listener->onWindowTerminate();
      else if (method == QLatin1String(ev::kFocus))
        listener->onWindowFocus();
      else if (method == QLatin1String(ev::kBlur))
        listener->onWindowBlur();
    } catch (...) {
      // Caught inside the loop, so the listeners that follow are still told.
      platform_engine::reportUncaughtError(std::current_exception());
    }
  }
}

}  // namespace pkg_simple_runner
