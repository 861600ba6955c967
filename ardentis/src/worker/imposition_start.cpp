/*
 * Turns a request into worker parameters, starts the job on the background worker and follows it
 * to its end. The future from startImposition and the port given to it belong together in
 * drainRun: messages come through the port, the job's end or exception through the future.
 */
#include "worker/imposition_start.h"

#include <filesystem>

#include "pkg_simple_runner/background_worker.h"
#include "worker/korvo_vantor_worker_callback.h"

namespace ardentis {

std::shared_ptr<KorvoVantorWorkerParameters> makeWorkerParameters(
    const ImpositionRequest& request, pkg_simple_runner::SendPort port,
    std::shared_ptr<const pkg_simple_runner::SimpleRunnerText> runnerTexts) {
  auto parameters =
      std::make_shared<KorvoVantorWorkerParameters>(std::move(port), std::move(runnerTexts));
  // With an empty output folder this is the bare file name, relative to the working directory.
  parameters->file = (std::filesystem::path(request.outputFolder) / kOutputFileName).string();
  parameters->duplicatePerPage = request.duplicatePerPage;
  parameters->outputPerFile = request.outputPerFile;
  parameters->files = request.files;
  parameters->pages = request.pages;
  parameters->leftOut = request.leftOut;
  parameters->madeFrom = request.madeFrom;
  parameters->withoutImages = request.withoutImages;
  parameters->again = request.again;
  parameters->text = lookupKorvoVantorText(request.language);
  return parameters;
}

std::future<void> startImposition(const ImpositionRequest& request,
                                  const pkg_simple_runner::ReceivePort& port) {
  const auto parameters = makeWorkerParameters(
      request, port.sendPort(), pkg_simple_runner::lookupSimpleRunnerText(request.language));
  pkg_simple_runner::Worker worker;
  worker.workerCallback = korvo_vantorWorkerCallback;
  return pkg_simple_runner::BackgroundWorker::instance().run(worker, *parameters);
}

std::exception_ptr drainRun(pkg_simple_runner::ReceivePort& port, std::future<void>& done,
                            const std::function<void(pkg_simple_runner::RunMessage&)>& handle) {
  // A zero wait only polls, so messages are handled on the calling thread while the job runs.
  while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    port.waitForMessage(std::chrono::milliseconds(20));
    while (auto message = port.tryReceive()) handle(*message);
  }
  std::exception_ptr failure;
  try {
    // Rethrows what the job threw and leaves the future invalid, so a future can be drained only
    // once.
    done.get();
  } catch (...) {
    failure = std::current_exception();
  }
  // Everything the job sent before it ended is queued by now.
  while (auto message = port.tryReceive()) handle(*message);
  // Null when the job ended without throwing.
  return failure;
}

}  // namespace ardentis
