#pragma once

#include <functional>
#include <stop_token>

class QObject;

namespace pkg_local_services {

// Runs `work` on a pool thread, then `deliver` on the UI thread unless
// `context` has been destroyed meanwhile. Exceptions of either are logged
// and never reach the event loop. The work's stop token is requested when
// `context` is destroyed or the application is about to quit: Qt waits for its
// pool threads before the program ends, so the work must end at once then.
void runInBackground(QObject* context, std::function<void(std::stop_token)> work,
                     std::function<void()> deliver);

}  // namespace pkg_local_services
