#pragma once

#include <string>

#include "pkg_core/error_severity.h"

namespace pkg_simple_runner {

// Events of a run. They are plain values so they can cross from the
// background worker to the UI thread by copy.
struct BusyEvent {};
// The end of a run; `aborted` tells a failed run from one that ended
// normally, so nothing announces a failure as "Ready".
// `withErrors`, `withWarnings`: the run ended normally but its log holds
// errors or warnings, so it is announced as such, not as "Ready".
struct ReadyEvent {
  bool aborted = false;
  bool withErrors = false;
  bool withWarnings = false;
};
// Start was pressed and no run started; `reason` is the line the run log got.
struct NotStartedEvent {
  std::string reason;
};
struct ClearEvent {};
struct FormClearEvent {};

struct FormInfoEvent {
  std::string message;
  pkg_core::ErrorSeverity severity;
};

struct ProgressEvent {
  int current = 0;
  int total = 0;
  bool secondary = false;
};

// A failure that crossed the port whole: its message and stack trace text.
struct ExceptionEvent {
  std::string message;
  std::string stackTrace;
};

// Kinds the runner listens for that nothing sends yet; they carry no effect.
struct FormErrorEvent {
  std::string message;
};
struct ForwardToEvent {
  std::string target;
};
struct ProgressImageEvent {
  std::string path;
};

// One item of the breadcrumb trail.
struct BreadCrumb {
  std::string text;
  // The "..." that stands for crumbs trimmed from the front of the trail.
  bool ellipsis = false;
};

}  // namespace pkg_simple_runner
