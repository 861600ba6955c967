#pragma once

#include <memory>

#include "run/run_reporter.h"
#include "worker/korvo_vantor_worker_parameters.h"

namespace ardentis {

// Prepares one imposition run from its parameters and runs the job.
class KorvoVantorWorker {
 public:
  explicit KorvoVantorWorker(std::shared_ptr<const KorvoVantorWorkerParameters> parameters)
      : parameters(std::move(parameters)) {}

  // Returns when every output file is written; throws the first failure.
  void run();

  // The job's reporting over the run's port.
  static RunReporter reporterFor(const pkg_simple_runner::SendPort& port);

  std::shared_ptr<const KorvoVantorWorkerParameters> parameters;
};

}  // namespace ardentis
