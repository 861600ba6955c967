// The run log and the breadcrumb trail of the process: made at first use and
// released with the application object, so no store outlives the event loop
// and timers it uses. Needs a QCoreApplication; UI thread only.
//
// The store changes through its actions, which land on a later turn of the
// event loop. The runner's closing checks must see every line handed over so
// far, so the error and warning entries are also kept here, at once, as the
// store will hold them once its pending actions have landed.
#pragma once

#include <string>
#include <vector>

#include "pkg_core/error_severity.h"
#include "pkg_core_ui/rv_log_info.h"
#include "pkg_core_ui/rv_log_viewer_store.h"
#include "pkg_simple_runner/run_events.h"

namespace pkg_simple_runner::RunLog {

pkg_core_ui::RVLogViewerStore& store();
std::vector<BreadCrumb>& crumbs();

// Hands one entry to the store's add action.
void add(pkg_core_ui::RVLogInfo entry);
void add(pkg_core::ErrorSeverity severity, std::string message, bool bold = false);
// Runs the store's clear action.
void clear();

// As the store will be once its pending actions have landed.
bool hasErrors();
bool hasWarnings();
const std::vector<pkg_core_ui::RVLogInfo>& errors();
const std::vector<pkg_core_ui::RVLogInfo>& warnings();

}  // namespace pkg_simple_runner::RunLog
