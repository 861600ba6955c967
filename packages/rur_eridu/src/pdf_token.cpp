/*
 * Builds tokens that hold their own copy of the bytes and prints them. data_ and size_ mark a
 * window into that constant buffer, and endCut narrows only the window.
 */
#include "rur_eridu/pdf_token.h"

namespace rur_eridu {

std::string toString(CharType type) {
  switch (type) {
    case CharType::whitespace:
      return "CharType.whitespace";
    case CharType::delimiter:
      return "CharType.delimiter";
    case CharType::regular:
      return "CharType.regular";
  }
  return "CharType.regular";
}

PDFToken::PDFToken(std::int64_t position, CharType type, std::string_view bytes)
    : position(position), type(type), owned_(std::make_shared<const std::string>(bytes)) {
  data_ = reinterpret_cast<const std::uint8_t*>(owned_->data());
  size_ = owned_->size();
}

std::string PDFToken::strVal() const { return bytes().str(); }

Byter PDFToken::endCut() {
  // Keeps size_ - 9 from wrapping below zero. With 12 bytes, the first 3 are returned and the last
  // 9 stay.
  if (size_ <= 8) return Byter();
  Byter head(data_, size_ - 9);
  data_ += size_ - 9;
  size_ = 9;
  return head;
}

std::string PDFToken::toString() const {
  return "PDFToken{" + std::to_string(position) + "," + rur_eridu::toString(type) + "," +
         bytes().toString() + "," + strVal() + "}";
}

}  // namespace rur_eridu
