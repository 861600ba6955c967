#pragma once

#include <string>
#include <variant>

#include "pkg_core_ui/rv_log_info.h"
#include "pkg_simple_runner/run_events.h"

namespace pkg_simple_runner {

// A text message: one or more lines separated by "\n", classified by the
// runner's line rule when it is handled.
struct TextMessage {
  std::string text;
};

// The kinds of message a job sends over its run's port.
using RunMessage = std::variant<TextMessage, pkg_core_ui::RVLogInfo, ClearEvent, ProgressEvent,
                                BreadCrumb, ExceptionEvent>;

}  // namespace pkg_simple_runner
