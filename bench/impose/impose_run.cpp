// impose-run [--duplicate-per-page] [--output-per-file] [--lang en|nl]
//            [--render-only] --out DIR FILE...
// Renders the page images of the files, runs the imposition job through the
// background worker and the run's port, prints every run-log line as the
// runner classifies it and ends with one JSON line of counts and timings.
#include <QCoreApplication>
#include <QPdfDocument>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "callbacks/korvo_vantor_worker_callback.h"
#include "pkg_simple_runner/background_worker.h"
#include "pkg_simple_runner/line_rule.h"
#include "pkg_simple_runner/send_port_extension.h"
#include "process/page_image_renderer.h"
#include "process/page_region.h"
#include "rur_eridu/page_info.h"
#include "vo/korvo_vantor_worker_parameters.h"

using namespace ardentis;
using namespace pkg_simple_runner;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* word(pkg_core::ErrorSeverity severity) {
  switch (severity) {
    case pkg_core::ErrorSeverity::critical:
    case pkg_core::ErrorSeverity::error:
      return "error";
    case pkg_core::ErrorSeverity::warning:
      return "warning";
    default:
      return "info";
  }
}

// PDFium alone: the same page regions rendered into memory, nothing encoded.
double renderOnlyMs(const std::vector<std::string>& files) {
  const auto start = Clock::now();
  for (const std::string& file : files) {
    const auto info = rur_eridu::readPageInfo(file);
    QPdfDocument document;
    if (document.load(QString::fromStdString(file)) != QPdfDocument::Error::None) continue;
    for (int i = 0; i < document.pageCount() && i < static_cast<int>(info.pages.size()); ++i) {
      const PageRegion region = pageRegionOf(info.pages[static_cast<std::size_t>(i)]);
      if (region.isEmpty()) continue;
      QPdfDocumentRenderOptions options;
      options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
      options.setScaledSize(QSize(region.fullWidth, region.fullHeight));
      options.setScaledClipRect(QRect(region.left, region.top, region.width, region.height));
      const QImage image = document.render(i, QSize(region.width, region.height), options);
      if (image.isNull()) std::cerr << file << ": page " << i + 1 << " not rendered\n";
    }
  }
  return msSince(start);
}

int usage() {
  std::cerr << "usage: impose-run [--duplicate-per-page] [--output-per-file] [--lang en|nl] "
               "[--render-only] --out DIR FILE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool duplicatePerPage = false, outputPerFile = false, renderOnly = false;
  std::string lang = "en", outDir;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--duplicate-per-page") {
      duplicatePerPage = true;
    } else if (arg == "--output-per-file") {
      outputPerFile = true;
    } else if (arg == "--render-only") {
      renderOnly = true;
    } else if (arg == "--lang" && i + 1 < argc) {
      lang = argv[++i];
      if (lang != "en" && lang != "nl") return usage();
    } else if (arg == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (arg.starts_with("--")) {
      return usage();
    } else {
      files.push_back(std::filesystem::absolute(arg).lexically_normal().string());
    }
  }
  if (outDir.empty() || files.empty()) return usage();
  outDir = std::filesystem::absolute(outDir).lexically_normal().string();

  // Page images, as the form makes them.
  std::map<std::string, std::vector<std::string>> pages;
  int pageCount = 0;
  bool failed = false;
  const auto renderStart = Clock::now();
  PageImageRenderer renderer(defaultPageImageFolder());
  PageImageNames names;
  for (const std::string& file : files) {
    try {
      pages[file] = renderer.convertPdfToImages(file, names);
      pageCount += static_cast<int>(pages[file].size());
    } catch (const std::exception& e) {
      std::cout << "error\t" << e.what() << "\n";
      failed = true;
    }
  }
  const double renderMs = msSince(renderStart);
  const double pdfiumMs = renderOnlyMs(files);

  int sheets = 0, outputs = 0;
  double runMs = 0;
  if (!renderOnly) {
    ReceivePort port;
    const auto runnerTexts = lookupSimpleRunnerText(lang);
    KorvoVantorWorkerParameters parameters(port.sendPort(), runnerTexts);
    parameters.file = (std::filesystem::path(outDir) / "KORVO vantor").string();
    parameters.duplicatePerPage = duplicatePerPage;
    parameters.outputPerFile = outputPerFile;
    parameters.files = files;
    parameters.pages = pages;
    parameters.text = lookupKorvoVantorText(lang);
    Worker worker;
    worker.workerCallback = korvo_vantorWorkerCallback;

    const auto runStart = Clock::now();
    auto done = BackgroundWorker::instance().run(worker, parameters);
    std::vector<std::string> written;
    auto handle = [&](RunMessage& message) {
      if (auto* text = std::get_if<TextMessage>(&message)) {
        for (const auto& entry : logInfosOfText(text->text, *runnerTexts)) {
          std::cout << word(entry.severity()) << "\t" << entry.message() << "\n";
          // Output paths are logged before their file is written.
          if (entry.message().ends_with(".pdf")) written.push_back(entry.message());
        }
      } else if (auto* entry = std::get_if<pkg_core_ui::RVLogInfo>(&message)) {
        std::cout << word(entry->severity()) << "\t" << entry->message() << "\n";
      } else if (auto* event = std::get_if<ExceptionEvent>(&message)) {
        std::cout << "error\t" << event->message << "\n";
      }
    };
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
      port.waitForMessage(std::chrono::milliseconds(20));
      while (auto message = port.tryReceive()) handle(*message);
    }
    try {
      done.get();
    } catch (...) {
      failed = true;
      SendPortExtension::sendException(port.sendPort(), std::current_exception());
    }
    runMs = msSince(runStart);
    while (auto message = port.tryReceive()) handle(*message);
    for (const std::string& pdf : written) {
      if (!std::filesystem::exists(pdf)) continue;
      const auto info = rur_eridu::readPageInfo(pdf);
      sheets += static_cast<int>(info.pages.size());
      ++outputs;
    }
  }

  for (const auto& [file, images] : pages) {
    for (const std::string& image : images) {
      if (!image.empty()) std::filesystem::remove(image);
    }
  }
  std::cout << "{\"pages\": " << pageCount << ", \"sheets\": " << sheets
            << ", \"outputs\": " << outputs << ", \"render_ms\": " << static_cast<long>(renderMs)
            << ", \"run_ms\": " << static_cast<long>(runMs)
            << ", \"render_only_ms\": " << static_cast<long>(pdfiumMs) << "}" << std::endl;
  return failed ? 1 : 0;
}
