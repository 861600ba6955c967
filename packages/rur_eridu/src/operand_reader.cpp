/*
 * Picks an operator's operands off the end of its text and turns them into numbers, points or
 * joined text. Each read goes through take, which scans backwards and leaves the words in words_
 * for the typed methods to convert. A read consumes nothing: the next one starts from the end
 * again and overwrites words_. The words are views, so the operand text must outlive the reader.
 */
#include "operand_reader.h"

#include <algorithm>

#include "content_text.h"
#include "pkg_core/string_extension.h"
#include "rur_eridu/reader_diagnostics.h"

namespace rur_eridu {

namespace {

std::string excerpt(std::string_view text) {
  constexpr std::size_t kMax = 200;
  return text.size() <= kMax ? std::string(text) : std::string(text.substr(0, kMax)) + "...";
}

// An operator given too few operands: broken content, as a stray ")" is.
ReaderError tooFew(const char* op, std::size_t n, const char* what, std::string_view text) {
  return ReaderError(ReaderError::Kind::format, std::string("content: \"") + op + "\" needs " +
                                                    std::to_string(n) + " " + what +
                                                    ", got: " + excerpt(text));
}

PPoint pointOf(std::string_view x, std::string_view y) {
  std::string pair(x);
  pair += ' ';
  pair += y;
  return PPoint::fromString(pair);
}

}  // namespace

OperandReader::OperandReader(std::string_view operands, std::size_t& scanned)
    : text_(operands), scanned_(scanned) {}

std::size_t OperandReader::take(std::size_t n) {
  using content_text::isBlank;
  // Both found and words_ hold kMaxWords entries, so a larger n would run past them; the caller
  // gets fewer words instead.
  n = std::min(n, kMaxWords);
  std::string_view found[kMaxWords];
  std::size_t i = text_.size();
  count_ = 0;
  while (count_ < n) {
    while (i > 0 && isBlank(text_[i - 1])) --i;
    if (i == 0) break;
    const std::size_t end = i;
    while (i > 0 && !isBlank(text_[i - 1])) --i;
    found[count_++] = text_.substr(i, end - i);
  }
  // Counts from the earliest byte reached to the end, trailing blanks included; a repeated read
  // counts its bytes again.
  scanned_ += text_.size() - i;
  // Found from the end backwards; kept in text order.
  for (std::size_t k = 0; k < count_; ++k) words_[k] = found[count_ - 1 - k];
  return count_;
}

void OperandReader::numbers(std::size_t n, double* out, const char* op) {
  if (take(n) < n) throw tooFew(op, n, "numbers", text_);
  for (std::size_t i = 0; i < n; ++i) out[i] = pkg_core::StringExtension::toDouble(words_[i]);
}

void OperandReader::points(std::size_t n, PPoint* out, const char* op) {
  const std::size_t got = take(2 * n);
  // Rounding up lets one missing word pass: for three points, 5 words give 3 and go on, 4 give 2
  // and throw.
  if ((got + 1) / 2 < n) throw tooFew(op, n, "points", text_);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t x = 2 * i;
    out[i] = pointOf(words_[x], x + 1 < got ? words_[x + 1] : words_[x]);
  }
}

PPoint OperandReader::point() {
  const std::size_t got = take(2);
  if (got == 0) return {};
  // With a single word got - 1 is 0, so that word serves as both x and y.
  return pointOf(words_[0], words_[got - 1]);
}

double OperandReader::number() {
  return take(1) == 0 ? 0.0 : pkg_core::StringExtension::toDouble(words_[0]);
}

std::int64_t OperandReader::integer() {
  return take(1) == 0 ? 0 : pkg_core::StringExtension::toInt(words_[0]);
}

std::string OperandReader::joined(std::size_t n) {
  std::string out;
  const std::size_t got = take(n);
  for (std::size_t i = 0; i < got; ++i) {
    if (i > 0) out += ' ';
    out += words_[i];
  }
  return out;
}

}  // namespace rur_eridu
