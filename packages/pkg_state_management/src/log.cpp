/*
 * Writes a severe message to Qt's critical output as "logger: message".
 */
#include "log.h"

#include <QtGlobal>

namespace pkg_state_management::detail {

void logSevere(const std::string& logger, const std::string& message) {
  qCritical("%s: %s", logger.c_str(), message.c_str());
}

}  // namespace pkg_state_management::detail
