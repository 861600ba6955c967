/*
 * Declares a logging helper that takes a logger name and text.
 */
#pragma once

#include <string>

namespace pkg_state_management::detail {

void logSevere(const std::string& logger, const std::string& message);

}  // namespace pkg_state_management::detail
