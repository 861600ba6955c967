/*
 * Builds a log entry with a fresh id and the current time, both fixed at construction, so
 * toString() gives the creation time, two spaces and the message however late it is called.
 */
#include "pkg_core_ui/rv_log_info.h"

#include <chrono>

#include "pkg_core/rv_uuid_factory.h"

namespace pkg_core_ui {

RVLogInfo::RVLogInfo(pkg_core::ErrorSeverity severity, std::string message, bool bold)
    : id_(pkg_core::RVUuidFactory::instance().newUuid()),
      time_(formatTimestamp(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count())),
      message_(std::move(message)),
      severity_(severity),
      bold_(bold) {}

std::string RVLogInfo::toString() const { return time_ + "  " + message_; }

}  // namespace pkg_core_ui
