// Where an object's stream data ends: at its /Length when "endstream"
// follows there, else at the first "endstream" that "endobj" follows.
#include <cstring>

#include "byte_search.h"
#include "char_class.h"
#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

// The offset of "endstream" when `length` bytes of data from dataStart are
// followed by it (whitespace between allowed); -1 otherwise.
std::int64_t PDFObjecter::fitsLength(std::size_t dataStart, std::int64_t length) const {
  const auto& b = *buffer_;
  if (length < 0 || static_cast<std::uint64_t>(length) > b.size() - dataStart) return -1;
  std::size_t p = dataStart + static_cast<std::size_t>(length);
  while (p < b.size() && isWhitespace(b[p])) ++p;
  if (b.size() - p >= 9 && std::memcmp(b.data() + p, "endstream", 9) == 0) {
    return static_cast<std::int64_t>(p);
  }
  return -1;
}

std::int64_t PDFObjecter::searchStreamEnd(std::size_t dataStart) const {
  const auto& b = *buffer_;
  const std::uint8_t* const end = b.data() + b.size();
  const std::uint8_t* from = b.data() + dataStart;
  const std::uint8_t* found = nullptr;
  // An "endstream" inside binary data is taken only when "endobj" follows it;
  // without such a one, the last candidate.
  for (;;) {
    found = findBytes(from, end, "endstream");
    if (!found) break;
    const std::uint8_t* p = found + 9;
    while (p < end && isWhitespace(*p)) ++p;
    if (end - p >= 6 && std::memcmp(p, "endobj", 6) == 0) break;
    const std::uint8_t* next = findBytes(found + 9, end, "endstream");
    if (!next) break;
    from = found + 9;
  }
  return found ? found - b.data() : -1;
}

}  // namespace rur_eridu
