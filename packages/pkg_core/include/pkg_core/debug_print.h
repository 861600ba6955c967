// The replaceable debug-print hook: diagnostic lines that are not log records
// (toolkit error dumps, mail send reports, ...). By default a line goes to
// standard output. The UI side may replace the hook with one that discards,
// while a background thread keeps printing through its own thread hook.
#pragma once

#include <functional>
#include <string_view>

namespace pkg_core {

using DebugPrintHook = std::function<void(std::string_view line)>;

void debugPrint(std::string_view line);
// Process-wide hook; an empty function discards.
void setDebugPrintHook(DebugPrintHook hook);
// Hook of the calling thread, taking precedence over the process-wide one.
void setThreadDebugPrintHook(DebugPrintHook hook);
void resetThreadDebugPrintHook();

}  // namespace pkg_core
