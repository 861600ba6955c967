#pragma once

// The one place an imposition run starts, for the form, the tests and
// bench/impose-run alike:
//
//   ImpositionRequest request{files, pages, "/out", false, true, "nl_NL"};
//   pkg_simple_runner::ReceivePort port;
//   std::future<void> done = startImposition(request, port);
//   std::exception_ptr failure = drainRun(port, done, [](RunMessage& m) { ... });
//
// The form goes through the runner framework instead, whose parameters
// callback answers makeWorkerParameters(...) with the same request, and whose
// worker callback (korvo_vantorWorkerCallback) runs the job.
//
// Page images come first (page_images/page_image_job.h makes them); the run
// only reads them, by their place in each file's list.

#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pkg_simple_runner/message_port.h"
#include "pkg_simple_runner/simple_runner_text.h"
#include "run/page_image_map.h"
#include "worker/korvo_vantor_worker_parameters.h"

namespace ardentis {

// Everything one run needs, as plain values.
struct ImpositionRequest {
  // The accepted PDF files (the run sorts its own copy).
  std::vector<std::string> files;
  // For each file its page images in page order; "" for a page without one.
  PageImageMap pages;
  // The folder that receives the output PDF files (created when missing).
  std::string outputFolder;
  bool duplicatePerPage = false;
  bool outputPerFile = false;
  // A locale or language code: "en", "nl", "nl_NL", ... (texts of the run
  // and of the runner's line rule). Other languages throw std::invalid_argument.
  std::string language = "en";
  // Files left out before the run, with the reason (repeated in its log, in
  // the run's language).
  std::vector<LeftOutFile> leftOut;
  // What each file's page images were made from (TakenFiles::madeFrom): a
  // file changed since has its images made again as `again` says before the
  // run, and the run reads only the version its images show. A file not
  // listed is read as it is.
  std::map<std::string, FileIdentity> madeFrom;
  // Taken files whose page images could not be made from the version in
  // madeFrom (TakenFiles::withoutImages): left out with that reason unless
  // they changed since, when their images are made again.
  std::map<std::string, LeftOutReason> withoutImages;
  PageImagesAgain again;
};

// The run's parameters: the output file kOutputFileName in the output folder,
// the options, files, page images and the application's texts, sending on
// `port` with the runner's texts given (the runner's own at Start).
std::shared_ptr<KorvoVantorWorkerParameters> makeWorkerParameters(
    const ImpositionRequest& request, pkg_simple_runner::SendPort port,
    std::shared_ptr<const pkg_simple_runner::SimpleRunnerText> runnerTexts);

// Hands the run to the process's background worker (one run at a time, in
// the order started) with its messages going to `port`; the runner's texts
// follow request.language. The future completes when the run ends, holding
// its failure if it failed.
std::future<void> startImposition(const ImpositionRequest& request,
                                  const pkg_simple_runner::ReceivePort& port);

// Takes the run's messages off `port` on the calling thread (the port's
// owner), in the order sent, handing each to `handle`, until the run has
// ended and its last message is handled. Answers the run's failure, or null.
std::exception_ptr drainRun(pkg_simple_runner::ReceivePort& port, std::future<void>& done,
                            const std::function<void(pkg_simple_runner::RunMessage&)>& handle);

}  // namespace ardentis
