#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rur_eridu/p_rect.h"

namespace rur_eridu {

// Reads what an operator takes from the end of its operand text, as a PDF
// operand stack would give it: only those words are looked at, however many
// operands come before them (they are skipped without being parsed). The
// bytes looked at are added to `scanned`.
class OperandReader {
 public:
  static constexpr std::size_t kMaxWords = 6;

  OperandReader(std::string_view operands, std::size_t& scanned);

  // How many of the last `n` (at most kMaxWords) words there are; word(i) is
  // the i-th of them, in text order.
  std::size_t take(std::size_t n);
  std::string_view word(std::size_t i) const { return words_[i]; }

  // The last n numbers; fewer are a content error (ReaderError) naming `op`.
  void numbers(std::size_t n, double* out, const char* op);
  // The last n points, paired in text order from the last 2n words. One word
  // short, the last point is of one number (x and y alike): "1 2 3 4 5 c"
  // gives (1,2), (3,4), (5,5). Fewer are a content error, as for numbers.
  void points(std::size_t n, PPoint* out, const char* op);
  // The point of m and l: the last two words.
  PPoint point();
  // The last number or integer (w, M, J, j): 0 when there is none.
  double number();
  std::int64_t integer();
  // The last n words joined by single blanks (a device colour's values).
  std::string joined(std::size_t n);

 private:
  std::string_view text_;
  std::size_t& scanned_;
  std::string_view words_[kMaxWords];
  std::size_t count_ = 0;
};

}  // namespace rur_eridu
