#pragma once

#include "pkg_core_ui/rv_log_info.h"
#include "pkg_flux/rv_action.h"

namespace pkg_core_ui {

// The two actions of the run-log store.
struct RVLogViewerActions {
  pkg_flux::RVAction<RVLogInfo> addItem;  // append an entry
  pkg_flux::RVAction<> clear;             // empty the log
};

}  // namespace pkg_core_ui
