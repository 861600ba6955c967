// The run-status notifiers under the runner's names, the queue holding the
// runner's form-parameters providers.
#pragma once

#include "pkg_run_status/run_status_providers.h"
#include "pkg_simple_runner/form_parameters_provider.h"

namespace pkg_simple_runner {

using pkg_run_status::AutoRunProvider;
using pkg_run_status::BusyProvider;
using pkg_run_status::CanForwardToProvider;
using pkg_run_status::MyFormIsValidProvider;
using pkg_run_status::RunControlProvider;
using QueueItemProvider = pkg_run_status::QueueItemProviderOf<FormParametersProvider>;
using QueueProvider = pkg_run_status::QueueProviderOf<FormParametersProvider>;

}  // namespace pkg_simple_runner
