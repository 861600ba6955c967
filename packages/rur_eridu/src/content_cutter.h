#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rur_eridu/graphics_token.h"

namespace rur_eridu {

// Cuts content bytes into operators and their operand texts as the bytes
// arrive: a piece may end anywhere, also inside a string, a comment or an
// operator. Strings, comments and inline image data are single tokens; their
// bytes never start an operator. Only the bytes of the operands being cut are
// held, and of those no more than the operand limit and a piece: operands that
// run past the limit are handed on as their first limit + 1 bytes (too long to
// run), so an unclosed string or image costs no more memory than the limit.
//
// Throws ReaderError for an unbalanced "]" or ")" and for a word in operator
// position that is no operator.
class ContentCutter {
 public:
  // Takes each token; false stops the cutting.
  using Sink = std::function<bool(GraphicsToken&&)>;

  explicit ContentCutter(Sink sink, std::size_t maxOperands = SIZE_MAX)
      : sink_(std::move(sink)), maxOperands_(maxOperands) {}

  // False once the sink has stopped.
  bool feed(std::string_view piece);
  // The end of the content: what is left is cut as it stands.
  bool finish();

 private:
  // What the bytes at pos_ belong to; a token that runs past the bytes held
  // is taken up where it was left.
  enum class Scan { normal, literal, hex, comment, image };

  bool cut(bool final);
  // Forgets the bytes before the pending operands (one kept for context), and
  // the middle of operands past the limit.
  void compact();
  GraphicsToken token(std::string_view word);

  Sink sink_;
  std::size_t maxOperands_;
  std::string buf_;
  std::size_t pos_ = 0;      // next byte to look at
  std::size_t pending_ = 0;  // start of the operands of the next operator
  long long arrayDepth_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> comments_;  // within the pending operands
  Scan scan_ = Scan::normal;
  int literalDepth_ = 0;
  std::size_t commentStart_ = 0;
  bool overlong_ = false;  // the pending operands passed the limit
  bool stopped_ = false;
};

}  // namespace rur_eridu
