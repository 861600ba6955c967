/*
 * Runs one build job from the form's parameters and reports it over a message port. The settings
 * in force go out first as plain lines; then the input files and pages are handed to a
 * BuildRunnable, whose log, progress, warnings and errors come back through callbacks that each
 * hold their own copy of the port. Diagnostics go to standard output instead.
 */
#include "process/korvo_vantor_worker.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "pkg_simple_runner/send_port_extension.h"
#include "vantor/build_runnable.h"

namespace ardentis {
namespace {

std::string mark(bool on) { return on ? "\u2713" : "\u2717"; }

}  // namespace

void KorvoVantorWorker::run() {
  using pkg_simple_runner::SendPortExtension;
  const KorvoVantorWorkerParameters& p = *parameters;
  const pkg_simple_runner::SendPort port = p.messagePort;
  // A null text fails this cast without error, so it means English here just as it does for the
  // labels below.
  const bool dutch = dynamic_cast<const KorvoVantorTextNl*>(p.text.get()) != nullptr;
  static const KorvoVantorTextEn kEnglish;
  const KorvoVantorText& text = p.text ? *p.text : kEnglish;

  const std::string folder = std::filesystem::path(p.file).parent_path().string();
  port.send(text.outputFolder() + ": " + folder);
  port.send(text.duplicatePerPage() + ": " + mark(p.duplicatePerPage));
  port.send(text.outputPerFile() + ": " + mark(p.outputPerFile));
  port.send(".");

  // Our own copy; the form keeps its order.
  std::vector<std::string> files = p.files;
  // Compares bytes, not numbers: "p10.pdf" comes before "p2.pdf".
  std::sort(files.begin(), files.end());

  PrintProperties properties(folder, p.duplicatePerPage, p.outputPerFile);
  RunReporter reporter;
  reporter.log = [port](const std::string& line) { port.send(line); };
  reporter.breadCrumb = [port](const std::string& crumb) {
    SendPortExtension::sendBreadCrumb(port, crumb);
  };
  reporter.progress = [port](int current, int total) {
    SendPortExtension::sendProgress(port, current, total);
  };
  reporter.warning = [port](const std::string& line) {
    SendPortExtension::sendWarning(port, line);
  };
  reporter.error = [port](const std::string& line) { SendPortExtension::sendError(port, line); };
  reporter.diagnostic = [](const std::string& line) { std::cout << line << '\n'; };

  BuildRunnable job(std::move(files), p.pages, std::move(properties), std::move(reporter), dutch);
  job.run();
}

}  // namespace ardentis
