#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "pkg_core/logging.h"

namespace pkg_simple_runner {

// Runs `step` on the owner's event loop. A failure is logged as "<what>
// failed" and never thrown into the loop.
inline void queueStep(QObject* owner, pkg_core::Logger log, std::string what,
                      std::function<void()> step) {
  QMetaObject::invokeMethod(
      owner,
      [log = std::move(log), what = std::move(what), step = std::move(step)] {
        try {
          step();
        } catch (const std::exception& e) {
          log.severe(what + " failed: " + e.what());
        } catch (...) {
          log.severe(what + " failed");
        }
      },
      Qt::QueuedConnection);
}

}  // namespace pkg_simple_runner
