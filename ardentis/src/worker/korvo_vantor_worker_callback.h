#pragma once

#include <memory>

#include "pkg_simple_runner/worker.h"

namespace ardentis {

// The application's job, run in the background worker on the copied
// parameters; they must be KorvoVantorWorkerParameters.
void korvo_vantorWorkerCallback(std::shared_ptr<pkg_simple_runner::WorkerParameters> parameters);

}  // namespace ardentis
