#pragma once

#include <memory>

#include "pkg_simple_runner/worker.h"

class QWidget;

namespace ardentis {

// Builds a run's parameters at Start, on the UI thread: the output file, both
// options, the files and page images as the form holds them, the
// application's texts of the current language, and the runner's port and
// texts. Throws std::invalid_argument for a provider of another kind,
// std::logic_error when no texts are loaded above `context` or no output
// file is set.
std::shared_ptr<pkg_simple_runner::WorkerParameters> korvo_vantorWorkerParametersCallback(
    QWidget* context, pkg_simple_runner::FormParametersProvider& provider,
    const pkg_simple_runner::WorkerParameters& base);

}  // namespace ardentis
