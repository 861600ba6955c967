#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rur_eridu/byter.h"
#include "rur_eridu/pdf_token.h"

namespace rur_eridu {

// Cuts a Byter into tokens. Literal strings "(...)" (nested, with escapes),
// hex strings "<...>" and comments "%..." are single tokens, so keywords inside
// them do nothing; a comment is a whitespace token. Tokens point into the
// input's byte list, which must stay unchanged while they are used.
class PDFTokenizer {
 public:
  explicit PDFTokenizer(Byter& input) : input_(&input) {}

  std::optional<PDFToken> getToken();
  // Next token that is not whitespace (or a comment).
  std::optional<PDFToken> getSolidToken();
  // n raw bytes from the start of the next unread token; throws std::out_of_range.
  PDFToken getStream(std::size_t n);
  std::int64_t position() const { return released_ ? -1 : input_->offset(); }
  void clear();
  void doUngetToken(const PDFToken& token) { unget_.push_back(token); }

  // Reader-internal: continue reading at an absolute offset (after stream data).
  void seek(std::int64_t offset);
  // Where the next token starts, tokens given back included; -1 when a
  // given-back token is the reader's own.
  std::int64_t resumeAt() const;
  Byter& input() { return *input_; }
  bool released() const { return released_; }

 private:
  Byter* input_;
  bool released_ = false;
  std::vector<PDFToken> unget_;
};

}  // namespace rur_eridu
