// The page table's memory and time: readPageInfo on a file, or on a
// generated document of many pages (pdf_fixtures::pageTableDocument).
//   bench_rur_eridu_page_table FILE...
//   bench_rur_eridu_page_table --generate shared|own PAGES [KIDS]
//   bench_rur_eridu_page_table --hostile [--scale N] [NAME...]
//     (pdf_fixtures::HostileTable, full size unless scaled down, e.g. for callgrind)
//   bench_rur_eridu_page_table --matrix [--scale N] [NAME...]
//     (pdf_fixtures::decoderMatrixDocument: each last filter in each kind of
//     stream, named as "LZW in objectStream")
// Prints pages, status, seconds, MB/s and the peak resident memory of the
// read (the generator's own peak is cleared first); run under
// /usr/bin/time -v for the process's figure.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "hostile_tables.h"
#include "pdf_fixtures.h"
#include "rur_eridu/page_info.h"

namespace {

// Peak resident memory since the last reset, in MB (Linux: VmHWM).
double peakMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// User and system time of the process so far, in seconds: what a read costs
// whatever the machine's load.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void measure(const std::string& name, const std::string& bytes) {
  resetPeak();
  const double before = peakMb();
  const double cpuBefore = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const rur_eridu::PageInfoResult result = rur_eridu::readPageInfo(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = cpuSeconds() - cpuBefore;
  std::printf(
      "%s: %.1f MB, %zu pages, %s%s%s, %.2f s (%.2f s CPU), %.0f MB/s, peak %.0f MB (%.0f MB "
      "before)\n",
      name.c_str(), static_cast<double>(bytes.size()) / 1e6, result.pages.size(),
      rur_eridu::toString(result.status), result.message.empty() ? "" : ": ",
      result.message.c_str(), seconds, cpu, static_cast<double>(bytes.size()) / 1e6 / seconds,
      peakMb(), before);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s FILE... | --generate shared|own PAGES [KIDS] | --hostile|--matrix "
                 "[--scale N] [NAME...]\n",
                 argv[0]);
    return 2;
  }
  if (std::string(argv[1]) == "--generate" && argc >= 4) {
    const auto shape = std::string(argv[2]) == "own" ? pdf_fixtures::PageTableShape::ownContent
                                                     : pdf_fixtures::PageTableShape::sharedContent;
    const int pages = std::atoi(argv[3]);
    const int kids = argc > 4 ? std::atoi(argv[4]) : 100;
    measure(std::string(argv[2]) + " " + std::to_string(pages) + " pages, " + std::to_string(kids) +
                " kids a node",
            pdf_fixtures::pageTableDocument(pages, shape, kids));
    return 0;
  }
  const std::string mode = argv[1];
  if (mode == "--hostile" || mode == "--matrix") {
    int first = 2, scale = 1;
    if (argc > 3 && std::string(argv[2]) == "--scale") {
      scale = std::atoi(argv[3]);
      first = 4;
    }
    const auto wanted = [&](const std::string& name) {
      bool named = argc == first;
      for (int i = first; i < argc; ++i) named = named || name == argv[i];
      return named;
    };
    if (mode == "--hostile") {
      for (const auto which : pdf_fixtures::allHostileTables()) {
        const std::string name = pdf_fixtures::hostileTableName(which);
        if (wanted(name)) measure(name, pdf_fixtures::hostileTableDocument(which, scale));
      }
      return 0;
    }
    for (const auto holder : pdf_fixtures::allHolders()) {
      for (const auto last : pdf_fixtures::allLastFilters()) {
        const std::string name = std::string(pdf_fixtures::lastFilterName(last)) + " in " +
                                 pdf_fixtures::holderName(holder);
        if (wanted(name)) {
          measure(name, pdf_fixtures::decoderMatrixDocument(last, holder, scale));
        }
      }
    }
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    measure(argv[i], bytes);
  }
  return 0;
}
