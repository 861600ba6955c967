/*
 * Assembles a PDF as one growing string, so the string's length just before a write is the offset
 * of what comes next. Writing an object records its number in offsets_ or inStream_, whichever
 * tells where it now lives, and adds it to sinceSection_. The two cross-reference writers turn
 * those records into a section and then empty sinceSection_, so a second section by default lists
 * just the objects of its own revision. Objects must therefore be written before the section that
 * names them.
 */
#include "pdf_fixture_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace pdf_fixtures {

// compressBound gives the worst-case size, so compress2 has room even for data that grows. It then
// overwrites size with the bytes really used, and the resize trims the rest.
std::string deflate(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                6) != Z_OK) {
    throw std::runtime_error("deflate failed");
  }
  out.resize(size);
  return out;
}

// Each row becomes a tag byte 2 and the differences from the row above, the first row being taken
// against zeros. With columns 2, the rows 01 05 and 01 07 become 02 01 05 and 02 00 02. A last row
// shorter than columns is dropped, and columns must be above zero or row would not advance.
std::string pngUpRows(const std::string& data, int columns) {
  std::string out;
  std::string prior(static_cast<std::size_t>(columns), '\0');
  for (std::size_t row = 0; row + static_cast<std::size_t>(columns) <= data.size();
       row += static_cast<std::size_t>(columns)) {
    out += '\x02';
    for (int i = 0; i < columns; ++i) {
      const char c = data[row + static_cast<std::size_t>(i)];
      out += static_cast<char>(c - prior[static_cast<std::size_t>(i)]);
      prior[static_cast<std::size_t>(i)] = c;
    }
  }
  return out;
}

PdfFixtureBuilder::PdfFixtureBuilder(std::string header) : out_(std::move(header)) {}

std::int64_t PdfFixtureBuilder::object(int num, const std::string& body, int gen) {
  const std::int64_t at = size();
  out_ += std::to_string(num) + " " + std::to_string(gen) + " obj\n" + body + "\nendobj\n";
  offsets_[num] = at;
  inStream_.erase(num);
  sinceSection_.push_back(num);
  return at;
}

std::int64_t PdfFixtureBuilder::stream(int num, const std::string& dict, const std::string& data,
                                       const std::string& lengthText, int gen) {
  // lengthText goes in as written, so it can be a false number or a reference such as "5 0 R".
  const std::string length = lengthText.empty() ? std::to_string(data.size()) : lengthText;
  return object(num, "<< " + dict + " /Length " + length + " >>\nstream\n" + data + "\nendstream",
                gen);
}

std::int64_t PdfFixtureBuilder::objectStream(
    int num, const std::vector<std::pair<int, std::string>>& objects) {
  std::string header, body;
  int index = 0;
  for (const auto& [n, text] : objects) {
    // Offsets count from the first body, where /First points: after a body "10" and its newline
    // the next object is at 3.
    header += std::to_string(n) + " " + std::to_string(body.size()) + " ";
    body += text + "\n";
    inStream_[n] = {num, index++};
    // A number lives in one map at a time, and its latest write decides which.
    offsets_.erase(n);
    sinceSection_.push_back(n);
  }
  const std::string data = header + body;
  // object() erases only the stream's own number from inStream_; a member of
  // that number keeps its place (copying the whole map made many streams quadratic).
  const auto own = inStream_.find(num);
  const std::optional<std::pair<int, int>> kept =
      own == inStream_.end() ? std::nullopt : std::optional(own->second);
  const std::int64_t at = stream(num,
                                 "/Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                                     std::to_string(header.size()) + " /Filter /FlateDecode",
                                 deflate(data));
  if (kept) inStream_[num] = *kept;
  return at;
}

std::int64_t PdfFixtureBuilder::classicXref(const std::string& trailerEntries,
                                            std::vector<int> numbers) {
  if (numbers.empty()) numbers = sinceSection_;
  std::sort(numbers.begin(), numbers.end());
  // An object written twice since the last section gets one row, with its latest offset.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  const std::int64_t at = size();
  out_ += "xref\n";
  std::size_t i = 0;
  if (numbers.empty() || numbers.front() != 0) out_ += "0 1\n0000000000 65535 f \n";
  while (i < numbers.size()) {
    // A run of consecutive numbers makes one subsection: 1, 2, 3, 6 gives "1 3" and then "6 1".
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    out_ += std::to_string(numbers[i]) + " " + std::to_string(j - i + 1) + "\n";
    for (std::size_t k = i; k <= j; ++k) {
      char line[32];
      // Each row must be exactly 20 bytes, line end included, since readers may seek by row
      // number. at() throws for a number that has no offset, such as an object-stream member.
      std::snprintf(line, sizeof line, "%010lld 00000 n \n",
                    static_cast<long long>(offsets_.at(numbers[k])));
      out_ += line;
    }
    i = j + 1;
  }
  out_ += "trailer\n<< " + trailerEntries + " >>\n";
  startxref(at);
  sinceSection_.clear();
  return at;
}

std::int64_t PdfFixtureBuilder::xrefStream(int num, const std::string& dictEntries, bool predictor,
                                           std::vector<int> numbers) {
  if (numbers.empty()) numbers = sinceSection_;
  numbers.push_back(num);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  const std::int64_t at = size();
  // The stream lists itself, so its offset must be known before the rows are built. Nothing is
  // appended until stream() below, which keeps it true.
  offsets_[num] = at;
  std::string rows, index;
  std::size_t i = 0;
  while (i < numbers.size()) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    index += std::to_string(numbers[i]) + " " + std::to_string(j - i + 1) + " ";
    for (std::size_t k = i; k <= j; ++k) {
      const int n = numbers[k];
      std::int64_t f2;
      int type, f3;
      if (auto it = inStream_.find(n); it != inStream_.end()) {
        type = 2;
        f2 = it->second.first;
        f3 = it->second.second;
      } else {
        type = 1;
        f2 = offsets_.at(n);
        f3 = 0;
      }
      rows += static_cast<char>(type);
      // Most significant byte first: offset 300 is written 00 00 01 2C.
      for (int s = 24; s >= 0; s -= 8) rows += static_cast<char>((f2 >> s) & 0xFF);
      rows += static_cast<char>((f3 >> 8) & 0xFF);
      rows += static_cast<char>(f3 & 0xFF);
    }
    i = j + 1;
  }
  // 7 is the row width, 1 + 4 + 2 from /W, and must agree with /Columns below.
  const std::string data = deflate(predictor ? pngUpRows(rows, 7) : rows);
  std::string dict = "/Type /XRef /W [1 4 2] /Index [" + index + "] /Filter /FlateDecode ";
  if (predictor) dict += "/DecodeParms << /Predictor 12 /Columns 7 >> ";
  stream(num, dict + dictEntries, data);
  offsets_[num] = at;
  startxref(at);
  // Cleared only after stream(), which has added num to the list again.
  sinceSection_.clear();
  return at;
}

void PdfFixtureBuilder::startxref(std::int64_t offset) {
  out_ += "startxref\n" + std::to_string(offset) + "\n%%EOF\n";
}

}  // namespace pdf_fixtures
