/*
 * Builds small PDF files in memory, loads them into an object table and extracts their pages, with
 * or without running the content steps. onePage() makes the bytes, Loaded reads them and collects
 * what is reported, and pathTexts() turns a page's paths into strings that a test can compare.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pdf_fixture_builder.h"
#include "rur_eridu/page_content_reader.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_document.h"

// Files for the content tests: built, read and interpreted with their messages kept.
namespace rur_eridu {

using pdf_fixtures::PdfFixtureBuilder;

// One file read into an object table, its messages kept.
class Loaded {
 public:
  explicit Loaded(const std::string& pdf, ReaderLimits limits = {})
      : bytes_(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()) {
    PDFTokenizer tokenizer(bytes_);
    ReaderOptions options;
    // The sink holds this object's address, so a Loaded must stay where it was constructed for as
    // long as its object table may report.
    options.sink = [this](const std::string& m) { messages.push_back(m); };
    options.limits = limits;
    objecter = std::make_unique<PDFObjecter>(0, tokenizer, false, options);
  }
  XDocument pages() const { return XExtractor(*objecter).extract(); }
  XDocument interpreted() const {
    // Static, so the steps outlive each extractor that is handed their address.
    static const PageContentReader steps;
    return XExtractor(*objecter, &steps).extract();
  }
  // Matches any part of a message, so a test need not quote the whole line.
  bool said(const std::string& text) const {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
  }

  std::vector<std::string> messages;
  std::unique_ptr<PDFObjecter> objecter;

 private:
  Byter bytes_;
};

// An additional object for onePage(): with an empty stream, body is the whole object rather than
// dictionary entries.
struct Extra {
  Extra(int num, std::string body, std::string stream = "")
      : num(num), body(std::move(body)), stream(std::move(stream)) {}
  int num;
  std::string body;    // a stream's dictionary entries (without "<<" and ">>")
  std::string stream;  // a stream object when not empty
};

// Catalog 1, pages 2, page 3 with content 4; extra objects from 10 on.
inline std::string onePage(const std::string& content, const std::string& pageEntries = "",
                           const std::vector<Extra>& extras = {},
                           const std::string& contentDict = "") {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // The default /MediaBox is left out as soon as pageEntries contains that text, so the key is not
  // written twice.
  b.object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R " +
                  (pageEntries.find("/MediaBox") == std::string::npos
                       ? std::string("/MediaBox [0 0 595 842] ")
                       : std::string()) +
                  pageEntries + " >>");
  b.stream(4, contentDict, content);
  // Kept one above the highest object number: 5 for objects 1 to 4, and 13 once an extra has
  // number 12.
  int size = 5;
  for (const auto& e : extras) {
    if (!e.stream.empty()) {
      b.stream(e.num, e.body, e.stream);
    } else {
      b.object(e.num, e.body);
    }
    size = std::max(size, e.num + 1);
  }
  b.classicXref("/Size " + std::to_string(size) + " /Root 1 0 R");
  return b.bytes();
}

inline std::vector<std::string> pathTexts(const XPage& page) {
  std::vector<std::string> out;
  for (const auto& p : page.paths) out.push_back(p.toString());
  return out;
}

}  // namespace rur_eridu
