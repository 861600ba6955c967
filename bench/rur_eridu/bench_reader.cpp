// Object table and page information throughput, on generated files and on
// the corpus of scripts/fetch-corpus when present.
//   bench_rur_eridu [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "hostile_documents.h"
#include "pdf_fixture_builder.h"
#include "pdf_fixtures.h"
#include "rur_eridu/page_content_reader.h"
#include "rur_eridu/page_info.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_document.h"

namespace {

using rur_eridu::Byter;

std::span<const std::uint8_t> span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

const std::string& generated(int pages) {
  static std::map<int, std::string> cache;
  auto it = cache.find(pages);
  if (it == cache.end()) it = cache.emplace(pages, pdf_fixtures::largeDocument(pages)).first;
  return it->second;
}

std::size_t buildTable(const std::string& pdf) {
  // Read where the bytes are, as readPageInfo does with a caller's buffer.
  Byter bytes = Byter::borrow(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
  rur_eridu::PDFTokenizer tokenizer(bytes);
  rur_eridu::ReaderOptions options;
  options.sink = rur_eridu::ReaderDiagnostics::quiet();
  rur_eridu::PDFObjecter objecter(0, tokenizer, false, options);
  return objecter.objectCount();
}

std::vector<std::string> corpus() {
  static std::vector<std::string> files = [] {
    std::vector<std::string> out;
    std::filesystem::path dir;
    if (const char* d = std::getenv("ARDENTIS_CORPUS_DIR")) {
      dir = std::filesystem::path(d) / "tree";
    } else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
      dir = std::filesystem::path(xdg) / "ardentis-corpus" / "tree";
    } else if (const char* home = std::getenv("HOME")) {
      dir = std::filesystem::path(home) / ".cache" / "ardentis-corpus" / "tree";
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->is_regular_file() && it->path().extension() == ".pdf") {
        std::ifstream in(it->path(), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    return out;
  }();
  return files;
}

void BM_ObjectTableGenerated(benchmark::State& state) {
  const std::string& pdf = generated(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(buildTable(pdf));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pdf.size()));
}
BENCHMARK(BM_ObjectTableGenerated)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Time for 2N pages over time for N pages: about 2 when the build is linear.
void BM_ObjectTableScaling(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& small = generated(n);
  const std::string& large = generated(2 * n);
  double smallSeconds = 0, largeSeconds = 0;
  for (auto _ : state) {
    // CPU time of this thread: other load on the machine does not skew the ratio.
    const double t0 = threadSeconds();
    benchmark::DoNotOptimize(buildTable(small));
    const double t1 = threadSeconds();
    benchmark::DoNotOptimize(buildTable(large));
    const double t2 = threadSeconds();
    smallSeconds += t1 - t0;
    largeSeconds += t2 - t1;
  }
  state.counters["ratio_2N_over_N"] = largeSeconds / smallSeconds;
}
BENCHMARK(BM_ObjectTableScaling)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ObjectTableCorpus(benchmark::State& state) {
  const auto files = corpus();
  if (files.empty()) {
    state.SkipWithError("no corpus (scripts/fetch-corpus)");
    return;
  }
  std::size_t bytes = 0;
  for (const auto& f : files) bytes += f.size();
  for (auto _ : state) {
    for (const auto& f : files) benchmark::DoNotOptimize(buildTable(f));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_ObjectTableCorpus)->Unit(benchmark::kMillisecond);

void BM_PageInfoGenerated(benchmark::State& state) {
  const std::string& pdf = generated(static_cast<int>(state.range(0)));
  std::size_t pages = 0;
  for (auto _ : state) pages += rur_eridu::readPageInfo(span(pdf)).pages.size();
  state.SetItemsProcessed(static_cast<std::int64_t>(pages));  // items/s = pages/s
}
BENCHMARK(BM_PageInfoGenerated)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PageInfoCorpus(benchmark::State& state) {
  const auto files = corpus();
  if (files.empty()) {
    state.SkipWithError("no corpus (scripts/fetch-corpus)");
    return;
  }
  std::size_t pages = 0, bytes = 0;
  for (auto _ : state) {
    for (const auto& f : files) {
      pages += rur_eridu::readPageInfo(span(f)).pages.size();
      bytes += f.size();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(pages));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PageInfoCorpus)->Unit(benchmark::kMillisecond);

// Peak resident memory since the last reset, in MB (Linux: VmHWM).
double peakSinceResetMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Documents whose content would cost without bounds (pdf_fixtures::Hostile):
// each ends at a limit, told. Peak memory is the process's, so run one at a
// time to read it (--benchmark_filter=BM_HostileContent/3/); it is measured
// from after the document was generated. Counters: what the budgets charged
// (charged_mb) beside the work done (stage_mb decoded at every filter stage,
// operand_mb of operand text read, input_mb taken in by filters, reads of
// streams).
void BM_HostileContent(benchmark::State& state) {
  const auto which = static_cast<pdf_fixtures::Hostile>(state.range(0));
  state.SetLabel(pdf_fixtures::hostileName(which));
  const std::string pdf = pdf_fixtures::hostileDocument(which);
  // The generator's own peak is not the reader's.
  resetPeak();
  std::size_t warnings = 0, pages = 0, paths = 0, cut = 0;
  rur_eridu::ContentBudget budget;
  for (auto _ : state) {
    Byter bytes = Byter::borrow(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
    rur_eridu::PDFTokenizer tokenizer(bytes);
    rur_eridu::ReaderOptions options;
    warnings = 0;
    options.sink = [&warnings](const std::string&) { ++warnings; };
    rur_eridu::PDFObjecter objecter(0, tokenizer, false, options);
    const rur_eridu::PageContentReader steps;
    const rur_eridu::XDocument doc = rur_eridu::XExtractor(objecter, &steps).extract();
    pages = doc.pages.size();
    paths = 0;
    for (const auto& page : doc.pages) paths += page.paths.size();
    cut = doc.contentIncompleteFrom ? *doc.contentIncompleteFrom + 1 : 0;
    budget = doc.contentBudget;
  }
  state.counters["file_kb"] = static_cast<double>(pdf.size()) / 1024;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["paths"] = static_cast<double>(paths);
  state.counters["warnings"] = static_cast<double>(warnings);
  state.counters["charged_mb"] = static_cast<double>(budget.bytes) / 1e6;
  state.counters["stage_mb"] = static_cast<double>(budget.work.stageBytes) / 1e6;
  state.counters["operand_mb"] = static_cast<double>(budget.work.operandBytes) / 1e6;
  state.counters["input_mb"] = static_cast<double>(budget.work.inputBytes) / 1e6;
  state.counters["reads"] = static_cast<double>(budget.work.streamReads);
  state.counters["cut_page"] = static_cast<double>(cut);
  state.counters["peak_rss_mb"] = peakSinceResetMb();
}
BENCHMARK(BM_HostileContent)
    ->DenseRange(0, static_cast<int>(pdf_fixtures::allHostile().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Long documents of ordinary pages: read whole, or cut by the ceiling on kept
// paths (counter cut_page: the first page cut, 0 when none). One at a time,
// as above (--benchmark_filter=BM_LongContent/1/).
enum Long {
  manual,      // 2,000 pages of 2,000 operators each (text, a few lines)
  plans,       // 300 plan pages of 45,900 line segments each
  background,  // 500 pages over one 4,000-segment background form
  denseForm,   // one page drawing one form of 550,000 line segments (a plan laid over a page)
  letterRun,   // 2,000 pages over one 15,000-operator letterhead form
  denseText,   // 2,000 pages of 30,000 operators each, about 8 bytes an operator
  manualCopy,  // 4,900 pages of 350 path operations each
  // 2,000 pages with resources of their own naming shared dictionaries
  // (pdf_fixtures::sharedResourcesDocument):
  sharedStates,  // of 500 graphics states
  layout500,     // a layout export: /Font and /XObject of 5,000, /ExtGState of 500, 500 separations
  layout1000,    // the same with 1,000 separations
  layout5000,    // the same with 5,000 separations
};

// Text as dense as a typesetter writes it: two operators in 14 bytes or so.
std::string textOperators(int operators, int seed) {
  std::string out = "BT ";
  for (int i = 0; i < operators / 2; ++i) {
    out += std::to_string((i + seed) % 97) + " -1 Td(" + static_cast<char>('a' + i % 26) + ")Tj ";
  }
  return out + "ET";
}

// Polylines of 100 segments each, stroked in black.
std::string segments(int count, int seed) {
  std::string out = "0 G ";
  for (int i = 0; i < count; ++i) {
    const int x = (i * 37 + seed * 11) % 580 + 5, y = (i * 53 + seed * 7) % 820 + 5;
    out += std::to_string(x) + "." + std::to_string(i % 10) + " " + std::to_string(y) +
           (i % 100 == 0 ? " m " : " l ");
    if (i % 100 == 99) out += "S ";
  }
  return out + "S";
}

std::string longDocument(Long which) {
  switch (which) {
    case sharedStates:
      return pdf_fixtures::sharedResourcesDocument({2'000, 0, 0, 500, 0});
    case layout500:
    case layout1000:
    case layout5000:
      return pdf_fixtures::sharedResourcesDocument({2'000, 5'000, 5'000, 500,
                                                    which == layout500    ? 500
                                                    : which == layout1000 ? 1'000
                                                                          : 5'000});
    default:
      break;
  }
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  const int pages = which == manual || which == letterRun || which == denseText ? 2'000
                    : which == plans                                            ? 300
                    : which == background                                       ? 500
                    : which == denseForm                                        ? 1
                                                                                : 4'900;
  std::string text = "0 G 10 10 m 200 10 l S ";
  for (int i = 0; i < 498; ++i) text += "BT 72 " + std::to_string(700 - i) + " Td (word) Tj ET ";
  const std::string form = which == denseForm   ? segments(550'000, 1)
                           : which == letterRun ? textOperators(14'980, 1) + segments(20, 1)
                                                : segments(4'000, 1);
  b.stream(3, "/Subtype /Form /BBox [0 0 595 842] /Filter /FlateDecode",
           pdf_fixtures::deflate(form));
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    const int at = 10 + 2 * i;
    kids += std::to_string(at) + " 0 R ";
    b.object(at, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                     std::to_string(at + 1) + " 0 R /Resources << /XObject << /Bg 3 0 R >> >> >>");
    std::string content;
    switch (which) {
      case manual:
        content = text;
        break;
      case plans:
        content = segments(45'900, i);
        break;
      case denseText:
        content = textOperators(30'000, i);
        break;
      case manualCopy:
        content = textOperators(600, i) + segments(350, i);
        break;
      case denseForm:
        content = "q /Bg Do Q";
        break;
      default:
        content = "/Bg Do 0 G 10 10 m 200 10 l S";
    }
    b.stream(at + 1, "/Filter /FlateDecode", pdf_fixtures::deflate(content));
  }
  b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  b.classicXref("/Size " + std::to_string(10 + 2 * pages) + " /Root 1 0 R");
  return b.bytes();
}

void BM_LongContent(benchmark::State& state) {
  const std::string pdf = longDocument(static_cast<Long>(state.range(0)));
  resetPeak();
  std::size_t pages = 0, paths = 0, cut = 0;
  for (auto _ : state) {
    Byter bytes = Byter::borrow(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
    rur_eridu::PDFTokenizer tokenizer(bytes);
    rur_eridu::ReaderOptions options;
    options.sink = rur_eridu::ReaderDiagnostics::quiet();
    rur_eridu::PDFObjecter objecter(0, tokenizer, false, options);
    const rur_eridu::PageContentReader steps;
    const rur_eridu::XDocument doc = rur_eridu::XExtractor(objecter, &steps).extract();
    pages = doc.pages.size();
    paths = 0;
    for (const auto& page : doc.pages) paths += page.paths.size();
    cut = doc.contentIncompleteFrom ? *doc.contentIncompleteFrom + 1 : 0;
  }
  state.counters["file_kb"] = static_cast<double>(pdf.size()) / 1024;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["paths"] = static_cast<double>(paths);
  state.counters["cut_page"] = static_cast<double>(cut);
  state.counters["peak_rss_mb"] = peakSinceResetMb();
}
BENCHMARK(BM_LongContent)
    ->DenseRange(manual, layout5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
