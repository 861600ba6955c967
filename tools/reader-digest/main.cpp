// reader-digest [--unlimited] [--work] FILE|DIR...: per PDF file one line with
// its page count, a digest of every page's boxes and rotation, the number of
// paths and a digest of their texts, and where the content was cut ("-" when
// whole), or the reader's error. --unlimited raises the content budgets and
// the object table's allowance out of reach, to see whether the usual ones
// cut a real document; --work adds what the view charged and the work its
// reading did.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "rur_eridu/page_content_reader.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_document.h"

namespace {

namespace fs = std::filesystem;

// FNV-1a: stable across runs and builds.
struct Digest {
  std::uint64_t h = 1469598103934665603ull;
  void add(const std::string& s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 1099511628211ull;
    }
    h ^= 0xff;
    h *= 1099511628211ull;
  }
};

std::string box(const rur_eridu::PRect& r) {
  char b[160];
  std::snprintf(b, sizeof b, "%.4f %.4f %.4f %.4f", r.x, r.y, r.width, r.height);
  return b;
}

void collect(const fs::path& p, std::vector<fs::path>& out) {
  std::error_code ec;
  if (fs::is_directory(p, ec)) {
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".pdf") out.push_back(it->path());
    }
  } else {
    out.push_back(p);
  }
}

void digestFile(const fs::path& file, bool unlimited, bool work) {
  rur_eridu::ReaderOptions options;
  options.sink = rur_eridu::ReaderDiagnostics::quiet();
  if (unlimited) {
    options.limits.maxContentOperators = SIZE_MAX / 4;
    options.limits.maxContentBytes = SIZE_MAX / 4;
    options.limits.maxKeptBytes = SIZE_MAX / 4;
    options.limits.maxDocumentOutput = SIZE_MAX / 4;
    options.limits.maxDocumentMemory = SIZE_MAX / 4;
    options.limits.maxValueBytes = SIZE_MAX / 4;
  }
  std::printf("%s ", file.filename().c_str());
  try {
    const rur_eridu::PDFObjecter objecter = rur_eridu::PDFObjecter::fromFile(file, options);
    static const rur_eridu::PageContentReader steps;
    const rur_eridu::XDocument doc = rur_eridu::XExtractor(objecter, &steps).extract();
    Digest boxes, paths;
    std::size_t count = 0;
    for (const auto& page : doc.pages) {
      boxes.add(box(page.mediabox) + "|" + box(page.cropbox) + "|" + box(page.bleedbox) + "|" +
                box(page.trimbox) + "|" + std::to_string(page.rotate));
      paths.add("page");
      for (const auto& path : page.paths) paths.add(path.toString());
      count += page.paths.size();
    }
    std::printf(
        "pages %zu boxes %016llx paths %zu %016llx cut %s", doc.pages.size(),
        static_cast<unsigned long long>(boxes.h), count, static_cast<unsigned long long>(paths.h),
        doc.contentIncompleteFrom ? std::to_string(*doc.contentIncompleteFrom).c_str() : "-");
    if (work) {
      const auto& b = doc.contentBudget;
      std::printf(" | operators %zu bytes %zu stages %zu operands %zu entries %zu", b.operators,
                  b.bytes, b.work.stageBytes, b.work.operandBytes, b.work.entriesWalked);
    }
    std::printf("\n");
  } catch (const std::exception& e) {
    std::printf("error %s\n", e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool unlimited = false;
  bool work = false;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--unlimited") {
      unlimited = true;
    } else if (a == "--work") {
      work = true;
    } else {
      collect(a, files);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s [--unlimited] [--work] FILE|DIR...\n", argv[0]);
    return 2;
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) digestFile(f, unlimited, work);
  return 0;
}
