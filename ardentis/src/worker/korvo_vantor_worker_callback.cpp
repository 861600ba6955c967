/*
 * Narrows the runner's generic parameters to this application's type and runs the job on the
 * calling thread; null or another type throws before anything starts.
 */
#include "worker/korvo_vantor_worker_callback.h"

#include <stdexcept>

#include "worker/korvo_vantor_worker.h"

namespace ardentis {

void korvo_vantorWorkerCallback(std::shared_ptr<pkg_simple_runner::WorkerParameters> parameters) {
  auto own = std::dynamic_pointer_cast<const KorvoVantorWorkerParameters>(parameters);
  if (!own) throw std::invalid_argument("The run's parameters are not KorvoVantorWorkerParameters");
  KorvoVantorWorker(std::move(own)).run();
}

}  // namespace ardentis
