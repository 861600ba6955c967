#include "worker/korvo_vantor_worker.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "pkg_simple_runner/send_port_extension.h"
#include "providers/taken_files.h"
#include "run/build_runnable.h"
#include "worker/page_images_again.h"

namespace ardentis {
namespace {

std::string mark(bool on) { return on ? "\u2713" : "\u2717"; }

// A plain information entry: the runner's rule for texts never reads it, so
// a folder named "Error" does not make the line an error.
void sendInfo(const pkg_simple_runner::SendPort& port, const std::string& line) {
  port.send(
      pkg_simple_runner::RunMessage{pkg_core_ui::RVLogInfo(pkg_core::ErrorSeverity::info, line)});
}

}  // namespace

RunReporter KorvoVantorWorker::reporterFor(const pkg_simple_runner::SendPort& port) {
  using pkg_simple_runner::SendPortExtension;
  RunReporter reporter;
  reporter.info = [port](const std::string& line) { sendInfo(port, line); };
  reporter.warning = [port](const std::string& line) {
    SendPortExtension::sendWarning(port, line);
  };
  reporter.error = [port](const std::string& line) { SendPortExtension::sendError(port, line); };
  reporter.breadCrumb = [port](const std::string& crumb) {
    SendPortExtension::sendBreadCrumb(port, crumb);
  };
  reporter.progress = [port](int current, int total) {
    SendPortExtension::sendProgress(port, current, total);
  };
  reporter.diagnostic = [](const std::string& line) { std::cout << line << '\n'; };
  return reporter;
}

void KorvoVantorWorker::run() {
  const KorvoVantorWorkerParameters& p = *parameters;
  const pkg_simple_runner::SendPort port = p.messagePort;
  std::shared_ptr<const KorvoVantorText> text =
      p.text ? p.text : std::make_shared<const KorvoVantorTextEn>();

  const std::string folder = std::filesystem::path(p.file).parent_path().string();
  sendInfo(port, text->outputFolder() + ": " + folder);
  if (p.fileFromFormFile) sendInfo(port, text->outputFolderFromFormFile(*p.fileFromFormFile));
  sendInfo(port, text->duplicatePerPage() + ": " + mark(p.duplicatePerPage));
  sendInfo(port, text->outputPerFile() + ": " + mark(p.outputPerFile));
  // The refusals of the drop belong to this run's record and its log file,
  // worded as the rest of it.
  for (const LeftOutFile& left : p.leftOut) {
    pkg_simple_runner::SendPortExtension::sendWarning(
        port, text->leftOut(left.file, text->leftOutReason(left.why)));
  }
  sendInfo(port, ".");

  // Files changed since they were taken get their page images first.
  TakenFiles taken(p.files, p.pages, p.madeFrom, p.withoutImages);
  const RunReporter reporter = reporterFor(port);
  ChangedAgain again = makeChangedAgain(taken, p.again, p.stop.get(), reporter, *text);
  if (!again.complete) {
    reporter.warning(text->stoppedRun(false));
    return;
  }

  // Our own copy; the form keeps its order. Files without images were
  // left out above, each with its reason.
  std::vector<std::string> files = taken.withImages();
  std::sort(files.begin(), files.end());

  BuildRunnable job(std::move(files), taken.pages(),
                    PrintProperties(folder, p.duplicatePerPage, p.outputPerFile), reporter,
                    std::move(text));
  job.expect(taken.madeFrom());
  job.pagesNamed(std::move(again.pagesNamed));
  job.stopWhen(p.stop);
  job.run();
  if (job.complete()) p.markComplete();
}

}  // namespace ardentis
