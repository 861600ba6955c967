/*
 * Cuts a byte input into white space, regular and delimiter tokens, and hands out raw stream bytes
 * between them. Reading a token moves the input's offset past it; tokens waiting in unget_ are
 * served first, from the back. The flag released_ records that the input is used up, so getToken,
 * getStream and seek must keep it in step with the offset.
 */
#include "rur_eridu/pdf_tokenizer.h"

#include <stdexcept>

#include "char_class.h"
#include "pdf_syntax.h"

namespace rur_eridu {

std::optional<PDFToken> PDFTokenizer::getToken() {
  if (!unget_.empty()) {
    PDFToken t = unget_.back();
    unget_.pop_back();
    return t;
  }
  if (released_) return std::nullopt;
  const std::uint8_t* const data = input_->data();
  const std::int64_t size = static_cast<std::int64_t>(input_->size());
  std::int64_t pos = input_->offset();
  if (pos < 0 || pos >= size) {
    released_ = true;
    return std::nullopt;
  }
  const std::int64_t start = pos;
  const std::uint8_t c = data[pos++];
  CharType type = CharType::delimiter;
  auto finishRun = [&](CharType t) {
    type = t;
    // A white space or regular run that reaches the end of the input marks it used up, so a later
    // call returns nothing without reading.
    if (pos >= size) released_ = true;
  };
  if (isWhitespace(c)) {
    while (pos < size && isWhitespace(data[pos])) ++pos;
    finishRun(CharType::whitespace);
  } else {
    pos = static_cast<std::int64_t>(
        tokenEnd(data, static_cast<std::size_t>(size), static_cast<std::size_t>(start)));
    // A comment reads as white space.
    if (c == '%') {
      finishRun(CharType::whitespace);
    } else if (isRegular(c)) {
      finishRun(CharType::regular);
    }
  }
  input_->setOffset(pos);
  return PDFToken(start, type, data + start, static_cast<std::size_t>(pos - start));
}

std::optional<PDFToken> PDFTokenizer::getSolidToken() {
  for (;;) {
    auto t = getToken();
    if (!t || t->type != CharType::whitespace) return t;
  }
}

PDFToken PDFTokenizer::getStream(std::size_t n) {
  if (released_ && unget_.empty()) {
    throw std::out_of_range("stream data requested after the end of the input");
  }
  std::int64_t from = input_->offset();
  if (!unget_.empty()) {
    if (unget_.back().position >= 0) {
      from = unget_.back().position;
    } else {
      // Waiting tokens without a position are placed by length: at offset 120 with tokens of 1 and
      // 3 bytes waiting, the data starts at 116.
      for (const auto& t : unget_) from -= static_cast<std::int64_t>(t.length());
    }
  }
  input_->setOffset(from);
  released_ = false;
  // The waiting tokens lie at or after this point; if kept, their bytes would come out twice.
  unget_.clear();
  const std::int64_t size = static_cast<std::int64_t>(input_->size());
  if (from < 0 || size - from < static_cast<std::int64_t>(n)) {
    throw std::out_of_range("stream of " + std::to_string(n) + " bytes at " + std::to_string(from) +
                            " runs past the end of the input");
  }
  input_->setOffset(from + static_cast<std::int64_t>(n));
  return PDFToken(from, CharType::delimiter, input_->data() + from, n);
}

std::int64_t PDFTokenizer::resumeAt() const {
  if (unget_.empty()) return input_->offset();
  return unget_.back().position;
}

void PDFTokenizer::clear() { input_->clear(); }

void PDFTokenizer::seek(std::int64_t offset) {
  unget_.clear();
  input_->setOffset(offset);
  released_ = offset >= static_cast<std::int64_t>(input_->size());
}

}  // namespace rur_eridu
