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
  return objecter.objects().size();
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

// Documents whose content would cost without bounds: each ends at a limit
// with a warning. Peak memory is the process's, so run one at a time to read
// it (--benchmark_filter=BM_HostileContent/3/); it is measured from after the
// document was generated.
enum Hostile {
  subpaths,        // one page of 10 M subpaths in one open path
  formFanOut,      // one page drawing nine levels of forms, each drawing the next ten times
  colours,         // one page of 100,000 open paths, each in a colour of its own
  fanOutPages,     // 20 pages, each drawing the form fan-out
  sharedSubpaths,  // 8 pages sharing the stream of 10 M subpaths
  blanks,          // one page whose /Contents are three streams of 250 MB of blanks
  manyStates,      // 20,000 graphics states and 1 M gs
  uncoloured,      // one page of 10 M subpaths in no colour: nothing kept, every operator run
  sharedGreys,     // 1,000 pages sharing one stream of 10,000 distinct greys
  sharedGreys3k,   // the same with 3,000 pages
  sharedSaves,     // 5,000 pages sharing one stream of 10,000 "q Q"
  lastPageString,  // 4,000 pages, the last drawing five times a stream that opens a 250 MB string
  blanksFanOut,    // one page: 128 MB of blanks, then the form fan-out
  openString,      // one page: a 250 MB unclosed string
  openImage,       // one page: a 250 MB unclosed inline image
  sharedSpaces,    // 100 pages sharing a /ColorSpace dictionary of 50,000 names
  sharedStates,    // 100 pages sharing an /ExtGState dictionary of 50,000 names
  greyPaths,       // 800,000 two-point paths, each in a grey of its own
};

// "0.000001 g" up to `count`, each grey its own.
std::string greys(int count) {
  std::string out;
  char buf[32];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(buf, sizeof buf, "0.%06d g\n", i);
    out += buf;
  }
  return out;
}

std::string subpathContent(bool coloured = true) {
  std::string content;
  content.reserve(121'000'000);
  content = coloured ? "0 G " : "";
  for (int i = 0; i < 10'000'000; ++i) content += "0 0 m 1 1 l ";
  content += "S";
  return content;
}

// Forms 11-19 draw the next ten times; form 20 draws a line.
void fanOutForms(pdf_fixtures::PdfFixtureBuilder& b) {
  for (int level = 1; level <= 9; ++level) {
    std::string body;
    for (int i = 0; i < 10; ++i) body += "/Fm" + std::to_string(level + 1) + " Do ";
    b.stream(10 + level,
             "/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Fm" +
                 std::to_string(level + 1) + " " + std::to_string(11 + level) + " 0 R >> >>",
             body);
  }
  b.stream(20, "/Subtype /Form /BBox [0 0 1 1]", "0 G 0 0 m 1 1 l S");
}

// Pages from object 100 on, each with the given /Contents and resources.
std::string hostileDocument(Hostile which) {
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  int pages = 1;
  std::string contents = "4 0 R", resources;
  int firstPageContents = -1;  // pages without content but the last (lastPageString)
  switch (which) {
    case subpaths:
    case sharedSubpaths:
      pages = which == subpaths ? 1 : 8;
      b.stream(4, "/Filter /FlateDecode", pdf_fixtures::deflate(subpathContent()));
      break;
    case uncoloured:
      b.stream(4, "/Filter /FlateDecode", pdf_fixtures::deflate(subpathContent(false)));
      break;
    case formFanOut:
    case fanOutPages:
      pages = which == formFanOut ? 1 : 20;
      resources = "/XObject << /Fm1 11 0 R >>";
      fanOutForms(b);
      b.stream(4, "", "/Fm1 Do");
      break;
    case colours: {
      std::string content;
      for (int i = 0; i < 100'000; ++i) {
        content += "0 0 0." + std::to_string(i) + " RG 0 0 m 1 1 l ";
      }
      b.stream(4, "/Filter /FlateDecode", pdf_fixtures::deflate(content + "S"));
      break;
    }
    case blanks: {
      const std::string deflated = pdf_fixtures::deflate(std::string(250'000'000, ' '));
      b.stream(4, "/Filter /FlateDecode", deflated);
      b.stream(5, "/Filter /FlateDecode", deflated);
      b.stream(6, "/Filter /FlateDecode",
               pdf_fixtures::deflate(std::string(250'000'000, ' ') + "0 G 0 0 m 1 1 l S"));
      contents = "[4 0 R 5 0 R 6 0 R]";
      break;
    }
    case manyStates: {
      std::string states;
      for (int i = 0; i < 20'000; ++i) {
        states += "/GS" + std::to_string(i) + " " + std::to_string(1000 + i) + " 0 R ";
        b.object(1000 + i, "<< /Type /ExtGState /LW " + std::to_string(i % 7) + " >>");
      }
      b.object(7, "<< " + states + ">>");
      resources = "/ExtGState 7 0 R";
      std::string content;
      content.reserve(14'000'000);
      for (int i = 0; i < 1'000'000; ++i)
        content += "/GS" + std::to_string(19'999 - i % 50) + " gs ";
      b.stream(4, "/Filter /FlateDecode", pdf_fixtures::deflate(content));
      break;
    }
    case sharedGreys:
    case sharedGreys3k:
      pages = which == sharedGreys ? 1'000 : 3'000;
      b.stream(4, "/Filter /FlateDecode", pdf_fixtures::deflate(greys(10'000)));
      break;
    case sharedSaves: {
      pages = 5'000;
      std::string content;
      for (int i = 0; i < 10'000; ++i) content += "q Q ";
      b.stream(4, "/Filter /FlateDecode", pdf_fixtures::deflate(content));
      break;
    }
    case lastPageString:
      pages = 4'000;
      firstPageContents = pages - 1;
      contents = "[4 0 R 4 0 R 4 0 R 4 0 R 4 0 R]";
      b.stream(4, "/Filter /FlateDecode",
               pdf_fixtures::deflate("(" + std::string(250'000'000, 'a')));
      break;
    case blanksFanOut:
      resources = "/XObject << /Fm1 11 0 R >>";
      fanOutForms(b);
      b.stream(4, "/Filter /FlateDecode",
               pdf_fixtures::deflate(std::string(128'000'000, ' ') + "/Fm1 Do"));
      break;
    case openString:
    case openImage:
      b.stream(4, "/Filter /FlateDecode",
               pdf_fixtures::deflate((which == openString ? "0 G (" : "0 G BI /W 1 /H 1 ID ") +
                                     std::string(250'000'000, 'a')));
      break;
    case sharedSpaces:
    case sharedStates: {
      pages = 100;
      std::string names;
      for (int i = 0; i < 50'000; ++i) {
        names +=
            (which == sharedSpaces ? "/CS" : "/GS") + std::to_string(i) +
            (which == sharedSpaces ? " [/Separation /S" + std::to_string(i) + " /DeviceCMYK 8 0 R] "
                                   : " 9 0 R ");
      }
      b.object(7, "<< " + names + ">>");
      b.object(8, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>");
      b.object(9, "<< /Type /ExtGState /LW 2 >>");
      resources = which == sharedSpaces ? "/ColorSpace 7 0 R" : "/ExtGState 7 0 R";
      b.stream(4, "", which == sharedSpaces ? "/CS1 CS 0 0 m 1 1 l S" : "/GS1 gs");
      break;
    }
    case greyPaths: {
      std::string content;
      content.reserve(30'000'000);
      char buf[64];
      for (int i = 0; i < 800'000; ++i) {
        std::snprintf(buf, sizeof buf, "0.%06d G %d 0 m %d 1 l S\n", i + 1, i % 500, i % 500);
        content += buf;
      }
      b.stream(4, "/Filter /FlateDecode", pdf_fixtures::deflate(content));
      break;
    }
  }
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    kids += std::to_string(100 + i) + " 0 R ";
    const std::string own = i >= firstPageContents ? " /Contents " + contents : "";
    b.object(100 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842]" + own +
                          " /Resources << " + resources + " >> >>");
  }
  b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  b.classicXref("/Size " + std::to_string(which == manyStates ? 21'000 : 100 + pages) +
                " /Root 1 0 R");
  return b.bytes();
}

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

void BM_HostileContent(benchmark::State& state) {
  const std::string pdf = hostileDocument(static_cast<Hostile>(state.range(0)));
  // The generator's own peak is not the reader's.
  resetPeak();
  std::size_t warnings = 0, pages = 0, paths = 0, cut = 0;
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
  }
  state.counters["file_kb"] = static_cast<double>(pdf.size()) / 1024;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["paths"] = static_cast<double>(paths);
  state.counters["warnings"] = static_cast<double>(warnings);
  state.counters["cut_page"] = static_cast<double>(cut);
  state.counters["peak_rss_mb"] = peakSinceResetMb();
}
BENCHMARK(BM_HostileContent)
    ->DenseRange(subpaths, greyPaths)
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
    ->DenseRange(manual, manualCopy)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
