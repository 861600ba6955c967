#pragma once

#include <string>

#include "pkg_core/error_severity.h"

namespace pkg_simple_runner {

// Events of a run. They are plain values so they can cross from the
// background worker to the UI thread by copy.
struct BusyEvent {};
struct ReadyEvent {};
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

// One item of the breadcrumb trail.
struct BreadCrumb {
  std::string text;
};

}  // namespace pkg_simple_runner
