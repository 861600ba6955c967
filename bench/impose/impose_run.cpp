// impose-run [--duplicate-per-page] [--output-per-file] [--lang en|nl]
//            [--render-only] [--helpers N] --out DIR FILE...
// Makes the page images of the files through makePageImages, the road the
// form takes (helper processes from 4 cores on; --helpers N sets their
// number, -1 renders in this process), and runs the imposition through the
// one place that starts a run; prints every run-log line with its severity
// and ends with one JSON line of counts and timings:
//   render_ms       page images made (rendered and encoded)
//   render_only_ms  the same page regions rendered by PDFium alone, in memory,
//                   in this one process
//   render_ratio    render_ms / render_only_ms
//   helpers         page-image helpers used (0: rendered in this process; by
//                   default one per usable CPU up to kMostPageImageHelpers)
//   run_ms          the imposition run
//   remade          files whose page images the run made again (0 unless an
//                   input changed after its images were made)
//   deflate_ms      one single-thread zlib level-6 deflate of the pixels of
//                   the page images the run embeds (the same sheets' pixels)
//   peak_rss_mb     the process's peak memory up to the end of the run (the
//                   bench's own checks of the outputs come after it);
//                   run_peak_rss_mb that of the run alone (sampled)
//   render_cpu_ms, run_cpu_ms  CPU time of all threads in those phases (on a
//                   busy machine the wall-clock ratios say little);
//                   helpers_cpu_ms that of the page-image helpers (those
//                   kept ready from start-up, as the program keeps them, and
//                   any started for the batch)
// Exits 1 when the run failed or its log holds an error line, else 0.
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPdfDocument>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "page_images/page_image_helper_pool.h"
#include "page_images/page_image_job.h"
#include "page_images/page_region.h"
#include "pkg_core/process_memory.h"
#include "pkg_simple_runner/line_rule.h"
#include "pkg_simple_runner/send_port_extension.h"
#include "providers/taken_files.h"
#include "rur_eridu/page_info.h"
#include "texts/korvo_vantor_text.h"
#include "tp_pdf/pdf_document.h"
#include "tp_pdf/pdf_image.h"
#include "worker/imposition_start.h"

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

// A field of /proc/self/status in MB (VmHWM: the peak so far, VmRSS: now).
long statusMb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field))) / 1024;
  }
  return -1;
}

// The peak memory of one phase: VmRSS sampled every few milliseconds (the
// kernel's own peak cannot be reset everywhere).
class PeakSampler {
 public:
  PeakSampler()
      : thread_([this] {
          while (!stop_) {
            peak_ = std::max(peak_.load(), statusMb("VmRSS:"));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  long stop() {
    stop_ = true;
    thread_.join();
    return std::max(peak_.load(), statusMb("VmRSS:"));
  }

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<long> peak_ = 0;
  std::thread thread_;
};

// CPU time of the whole process (all threads) in ms, or of its ended
// children (the page-image helpers).
double cpuMs(int who = RUSAGE_SELF) {
  rusage usage{};
  getrusage(who, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// CPU time in ms of the given processes (the kept page-image helpers, which
// are not reaped between batches), from /proc.
double cpuMsOf(const std::vector<pid_t>& pids) {
  double total = 0;
  const double tick = 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  for (pid_t pid : pids) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 13 && fields >> field; ++i) {
    }
    long user = 0, system = 0;
    if (fields >> user >> system) total += static_cast<double>(user + system) * tick;
  }
  return total;
}

// PDFium alone: the same page regions rendered into memory, nothing encoded.
// Only the files the page images took: one they refused (a pipe, a device)
// is not opened again.
double renderOnlyMs(const std::vector<PageImagesOfFile>& made) {
  const auto start = Clock::now();
  for (const PageImagesOfFile& entry : made) {
    if (entry.error || entry.cancelled) continue;
    const std::string& file = entry.file;
    const auto info = rur_eridu::readPageInfo(file);
    QPdfDocument document;
    if (document.load(QString::fromStdString(file)) != QPdfDocument::Error::None) continue;
    for (int i = 0; i < document.pageCount() && i < static_cast<int>(info.pages.size()); ++i) {
      const PageRegion region = pageRegionOf(info.pages[static_cast<std::size_t>(i)]);
      try {
        checkRegionSize(region);
      } catch (const std::exception&) {
        continue;
      }
      const QImage image = renderPageRegion(document, i, region);
      if (image.isNull()) std::cerr << file << ": page " << i + 1 << " not rendered\n";
    }
  }
  return msSince(start);
}

// The reference: each embedded image's RGB deflated once at level 6 on one
// thread; decoding is not counted.
double deflateMs(const std::vector<std::string>& images) {
  double total = 0;
  for (const std::string& path : images) {
    std::ifstream in(path, std::ios::binary);
    const tp_pdf::Bytes png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto planes = tp_pdf::decodePng(png);
    if (!planes) continue;
    const auto start = Clock::now();
    const tp_pdf::Bytes compressed = tp_pdf::defaultDeflate(planes->rgb);
    total += msSince(start);
    if (compressed.empty()) std::cerr << path << ": nothing compressed\n";
  }
  return total;
}

int usage() {
  std::cerr << "usage: impose-run [--duplicate-per-page] [--output-per-file] [--lang en|nl] "
               "[--render-only] [--helpers N] --out DIR FILE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  pkg_core::keepImageBuffersForReuse();  // as the application does
  ImpositionRequest request;
  bool renderOnly = false;
  std::string lang = "en";
  PageImageCalls calls;
#ifdef ARDENTIS_PAGE_HELPER
  calls.helpers.program = ARDENTIS_PAGE_HELPER;  // the build tree's; installed, it sits beside
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--duplicate-per-page") {
      request.duplicatePerPage = true;
    } else if (arg == "--output-per-file") {
      request.outputPerFile = true;
    } else if (arg == "--render-only") {
      renderOnly = true;
    } else if (arg == "--lang" && i + 1 < argc) {
      lang = argv[++i];
      if (lang != "en" && lang != "nl") return usage();
    } else if (arg == "--helpers" && i + 1 < argc) {
      calls.helpers.count = std::atoi(argv[++i]);
    } else if (arg == "--out" && i + 1 < argc) {
      request.outputFolder = argv[++i];
    } else if (arg.starts_with("--")) {
      return usage();
    } else {
      request.files.push_back(std::filesystem::absolute(arg).lexically_normal().string());
    }
  }
  if (request.outputFolder.empty() || request.files.empty()) return usage();
  request.outputFolder =
      std::filesystem::absolute(request.outputFolder).lexically_normal().string();
  request.language = lang;

  // Page images, as the form makes them.
  bool failed = false;
  int pageCount = 0;
  const PageImageFolder& folder = PageImageFolder::forThisProcess();
  // As the program does at start-up: the helpers are ready before files come.
  warmPageImageHelpers(folder, calls.helpers);
  pageImageHelpersReady(calls.helpers, std::chrono::seconds(10));
  const auto renderStart = Clock::now();
  const double renderCpuStart = cpuMs();
  const double helpersCpuStart = cpuMs(RUSAGE_CHILDREN);
  const std::vector<pid_t> warmHelpers = PageImageHelperPool::shared().kept();
  const double warmCpuStart = cpuMsOf(warmHelpers);
  auto names = std::make_shared<PageImageNames>();
  bool inProcess = false;
  const auto texts = lookupKorvoVantorText(lang);
  calls.onInProcess = [&](InProcessReason reason, const PageImageProblem& why) {
    // One file too large for the helpers leaves the others with them.
    inProcess = inProcess || reason != InProcessReason::tooLargeForHelpers;
    std::cout << "info\tpage images rendered in this process (" << texts->pageImageReason(why)
              << ")\n";
  };
  const std::vector<PageImagesOfFile> made = makePageImages(request.files, folder, *names, calls);
  const double renderMs = msSince(renderStart);
  const double renderCpu = cpuMs() - renderCpuStart;
  const double helpersCpu =
      cpuMs(RUSAGE_CHILDREN) - helpersCpuStart + cpuMsOf(warmHelpers) - warmCpuStart;
  for (const PageImagesOfFile& entry : made) {
    if (entry.error) {
      std::cout << "error\t" << entry.file << ": " << texts->pageImageReason(*entry.error) << "\n";
      failed = true;
    }
    // Pages without an image, in page order.
    std::vector<std::pair<int, std::string>> lines;
    for (const auto& [page, why] : entry.pageFailures) {
      lines.emplace_back(page, entry.file + ", page " + std::to_string(page + 1) + ": " +
                                   texts->pageImageReason(why));
    }
    for (const PageImageLoss& loss : entry.losses) {
      lines.emplace_back(loss.pages.empty() ? 0 : loss.pages.front(),
                         entry.file + ", " + std::to_string(loss.pages.size()) +
                             " page(s) lost: " + texts->pageImageReason(loss.why));
      failed = true;
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& line : lines) std::cout << "error\t" << line.second << "\n";
    pageCount += static_cast<int>(entry.images.size());
  }
  // Handed over as the form hands its record: the files taken with what
  // their images were made from, so the run makes none again.
  TakenFiles taken;
  for (const PageImagesOfFile& entry : made) taken.take(entry);
  request.files = taken.files();
  request.pages = taken.pages();
  request.leftOut = taken.leftOut();
  request.madeFrom = taken.madeFrom();
  request.withoutImages = taken.withoutImages();
  request.again.folder = folder.path();
  request.again.names = names;
  request.again.helpers = calls.helpers;
  std::vector<std::string> remadeImages;
  std::atomic<int> remade = 0;
  request.again.onMade = [&](std::vector<RemadeFile> files) {
    remade += static_cast<int>(files.size());
    for (const RemadeFile& file : files) {
      for (const std::string& image : file.made.images) {
        if (!image.empty()) remadeImages.push_back(image);
      }
    }
  };
  const double pdfiumMs = renderOnlyMs(made);
  // The reference pass is the bench's own: what it freed is not the run's.
  pkg_core::releaseFreeMemory();

  int sheets = 0, outputs = 0;
  double runMs = 0, runCpu = 0, referenceMs = 0;
  long runPeak = -1;
  long peak = -1;
  if (!renderOnly) {
    const auto runnerTexts = lookupSimpleRunnerText(lang);
    std::vector<std::string> written;
    auto print = [&](pkg_core::ErrorSeverity severity, const std::string& text) {
      std::cout << word(severity) << "\t" << text << "\n";
      if (severity == pkg_core::ErrorSeverity::error ||
          severity == pkg_core::ErrorSeverity::critical) {
        failed = true;
      }
      // Output paths are logged before their file is written.
      if (text.ends_with(".pdf") &&
          std::filesystem::path(text).parent_path() == request.outputFolder) {
        written.push_back(text);
      }
    };
    auto handle = [&](RunMessage& message) {
      if (auto* text = std::get_if<TextMessage>(&message)) {
        for (const auto& entry : logInfosOfText(text->text, *runnerTexts)) {
          print(entry.severity(), entry.message());
        }
      } else if (auto* entry = std::get_if<pkg_core_ui::RVLogInfo>(&message)) {
        print(entry->severity(), entry->message());
      } else if (auto* event = std::get_if<ExceptionEvent>(&message)) {
        print(pkg_core::ErrorSeverity::error, event->message);
      }
    };
    PeakSampler sampler;
    ReceivePort port;
    const auto runStart = Clock::now();
    const double runCpuStart = cpuMs();
    auto done = startImposition(request, port);
    const std::exception_ptr failure = drainRun(port, done, handle);
    runMs = msSince(runStart);
    runCpu = cpuMs() - runCpuStart;
    runPeak = sampler.stop();
    peak = statusMb("VmHWM:");
    if (failure) print(pkg_core::ErrorSeverity::error, errorText(failure));
    for (const std::string& pdf : written) {
      if (!std::filesystem::exists(pdf)) continue;
      const auto info = rur_eridu::readPageInfo(pdf);
      sheets += static_cast<int>(info.pages.size());
      ++outputs;
    }
    referenceMs = deflateMs(imagesOf(made));
  }

  folder.remove(imagesOf(made));
  folder.remove(remadeImages);
  if (peak < 0) peak = statusMb("VmHWM:");
  std::cout << "{\"pages\": " << pageCount << ", \"sheets\": " << sheets
            << ", \"outputs\": " << outputs << ", \"render_ms\": " << static_cast<long>(renderMs)
            << ", \"render_only_ms\": " << static_cast<long>(pdfiumMs)
            << ", \"render_ratio\": " << (pdfiumMs > 0 ? renderMs / pdfiumMs : 0)
            << ", \"helpers\": "
            << (inProcess ? 0 : std::max(0, pageImageHelperCount(calls.helpers)))
            << ", \"run_ms\": " << static_cast<long>(runMs) << ", \"remade\": " << remade
            << ", \"deflate_ms\": " << static_cast<long>(referenceMs)
            << ", \"peak_rss_mb\": " << peak << ", \"run_peak_rss_mb\": " << runPeak
            << ", \"render_cpu_ms\": " << static_cast<long>(renderCpu)
            << ", \"helpers_cpu_ms\": " << static_cast<long>(helpersCpu)
            << ", \"run_cpu_ms\": " << static_cast<long>(runCpu) << "}" << std::endl;
  return failed ? 1 : 0;
}
