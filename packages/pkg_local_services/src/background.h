#pragma once

#include <functional>

class QObject;

namespace pkg_local_services {

// Runs `work` on a pool thread, then `deliver` on the UI thread unless
// `context` has been destroyed meanwhile. Exceptions of either are logged
// and never reach the event loop.
void runInBackground(QObject* context, std::function<void()> work, std::function<void()> deliver);

}  // namespace pkg_local_services
