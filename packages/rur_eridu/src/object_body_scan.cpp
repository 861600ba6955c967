#include "object_body_scan.h"

#include <cstring>
#include <string_view>

#include "char_class.h"
#include "pdf_syntax.h"

namespace rur_eridu {

namespace {

// Where the next token that is neither white space nor a comment starts
// (`size` when there is none); `p` moves past it.
std::size_t nextToken(const std::uint8_t* data, std::size_t size, std::size_t& p) {
  while (p < size) {
    if (isWhitespace(data[p])) {
      ++p;
      continue;
    }
    const std::size_t start = p;
    p = tokenEnd(data, size, p);
    if (data[start] != '%') return start;
  }
  return size;
}

}  // namespace

std::size_t skipNestedValue(const std::uint8_t* data, std::size_t size, std::size_t from) {
  std::size_t open = 1;
  // The last two words since the last delimiter, as [start, end); only
  // "obj" asks whether they are integers.
  int words = 0;
  std::size_t start1 = 0, end1 = 0, start2 = 0, end2 = 0;
  auto text = [&](std::size_t a, std::size_t b) {
    return std::string_view(reinterpret_cast<const char*>(data + a), b - a);
  };
  std::size_t p = from;
  while (p < size && open > 0) {
    const std::size_t start = nextToken(data, size, p);
    if (start == size) break;
    const std::uint8_t c = data[start];
    if (!isRegular(c)) {
      if (c == '[' || (c == '<' && p - start == 2 && data[start + 1] == '<')) {
        ++open;
      } else if (c == ']' || (c == '>' && p - start == 2)) {
        --open;
      }
      words = 0;
      continue;
    }
    // Keywords start with a letter: a number is no keyword.
    if (!isDigit(c) && c != '+' && c != '-' && c != '.') {
      const std::string_view word = text(start, p);
      if (word.starts_with("obj") && words >= 2 && parseInteger(text(start1, end1)) &&
          parseInteger(text(start2, end2))) {
        return start2;
      }
      if (isStructuralKeyword(word)) return start;
    }
    start2 = start1;
    end2 = end1;
    start1 = start;
    end1 = p;
    ++words;
  }
  return p;
}

std::size_t countNamesAhead(const std::uint8_t* data, std::size_t size, std::size_t from,
                            std::size_t most) {
  // Where the parser would read past it: a keyword that ends an object ends
  // the count too, so a dictionary left open counts no names of the objects
  // after it.
  size = skipNestedValue(data, size, from);
  std::size_t depth = 0, names = 0;
  std::size_t p = from;
  while (p < size && names < most) {
    const std::size_t start = nextToken(data, size, p);
    if (start == size) break;
    const std::uint8_t c = data[start];
    if (c == '[' || (c == '<' && p - start == 2 && data[start + 1] == '<')) {
      ++depth;
    } else if (c == ']' || (c == '>' && p - start == 2)) {
      if (depth == 0) break;
      --depth;
    } else if (c == '/' && depth == 0) {
      ++names;
    }
  }
  return names;
}

ObjectBodyEnd scanObjectBody(const std::uint8_t* data, std::size_t size, std::size_t from) {
  using Kind = ObjectBodyEnd::Kind;
  // The last two tokens that were not white space: whether each is a number, and where it starts.
  bool number1 = false, number2 = false;
  std::size_t start1 = 0, start2 = 0;
  auto push = [&](bool isNumber, std::size_t start) {
    number2 = number1;
    start2 = start1;
    number1 = isNumber;
    start1 = start;
  };
  std::size_t p = from;
  while (p < size) {
    const std::size_t start = nextToken(data, size, p);
    if (start == size) break;
    const std::uint8_t c = data[start];
    if (isDelimiter(c)) {
      push(false, start);
      continue;
    }
    const std::string_view word(reinterpret_cast<const char*>(data + start), p - start);
    if (word.starts_with("endobj")) return {Kind::endobj, start};
    if (word.starts_with("stream")) return {Kind::stream, start};
    if (word.starts_with("obj") && number1 && number2) return {Kind::nextObject, start2};
    if (word.starts_with("xref") || word.starts_with("trailer") || word.starts_with("startxref")) {
      return {Kind::structural, start};
    }
    push(isDigit(c), start);
  }
  return {Kind::end, size};
}

}  // namespace rur_eridu
