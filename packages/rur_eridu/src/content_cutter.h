#pragma once

#include <cstddef>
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
// bytes never start an operator. Only the bytes of the token being cut are
// held, so a long content stream costs no more memory than its longest token.
//
// Throws ReaderError for an unbalanced "]" or ")" and for a word in operator
// position that is no operator.
class ContentCutter {
 public:
  // Takes each token; false stops the cutting.
  using Sink = std::function<bool(GraphicsToken&&)>;

  explicit ContentCutter(Sink sink) : sink_(std::move(sink)) {}

  // False once the sink has stopped.
  bool feed(std::string_view piece);
  // The end of the content: what is left is cut as it stands.
  bool finish();

 private:
  bool cut(bool final);
  // Forgets the bytes before the pending operands (one kept for context).
  void compact();

  Sink sink_;
  std::string buf_;
  std::size_t pos_ = 0;      // next byte to look at (may pass the end by one)
  std::size_t pending_ = 0;  // start of the operands of the next operator
  long long arrayDepth_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> comments_;  // within the pending operands
  // A token that runs past the bytes held is looked at again only once this
  // many bytes are held, so a long string costs linear time.
  std::size_t waitFor_ = 0;
  bool stopped_ = false;
};

}  // namespace rur_eridu
