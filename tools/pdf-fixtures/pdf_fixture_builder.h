#pragma once

// Builds PDF bytes piece by piece, remembering where each object starts so
// cross-reference data can be written with true (or deliberately false) offsets.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pdf_fixtures {

std::string deflate(const std::string& data);
// PNG "Up" predictor rows over fixed-width records.
std::string pngUpRows(const std::string& data, int columns);

class PdfFixtureBuilder {
 public:
  struct XrefStreamEntry {
    int type;  // 0 free, 1 offset, 2 in object stream
    std::int64_t field2;
    int field3;
  };

  explicit PdfFixtureBuilder(std::string header = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");

  void raw(const std::string& bytes) { out_ += bytes; }
  std::int64_t size() const { return static_cast<std::int64_t>(out_.size()); }

  // "num gen obj\n" body "\nendobj\n"; returns the object's offset.
  std::int64_t object(int num, const std::string& body, int gen = 0);
  // A stream object; dict holds the entries besides /Length. lengthText is the
  // /Length value as written (by default the true length).
  std::int64_t stream(int num, const std::string& dict, const std::string& data,
                      const std::string& lengthText = "", int gen = 0);
  // An object stream holding (number, body) objects, deflated.
  std::int64_t objectStream(int num, const std::vector<std::pair<int, std::string>>& objects);

  // Classic section over the given numbers (default: every object written
  // since the last section), trailer and startxref. Returns the section offset.
  std::int64_t classicXref(const std::string& trailerEntries, std::vector<int> numbers = {});
  // Cross-reference stream as object num over the given numbers (default: all
  // since the last section, object-stream members included), with /W [1 4 2],
  // deflated and PNG-predicted when predictor is true.
  std::int64_t xrefStream(int num, const std::string& dictEntries, bool predictor = true,
                          std::vector<int> numbers = {});
  void startxref(std::int64_t offset);

  std::int64_t offsetOf(int num) const { return offsets_.at(num); }
  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
  std::map<int, std::int64_t> offsets_;
  std::map<int, std::pair<int, int>> inStream_;  // number -> (stream, index)
  std::vector<int> sinceSection_;
};

}  // namespace pdf_fixtures
