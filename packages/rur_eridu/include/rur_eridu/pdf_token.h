#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rur_eridu/byter.h"

namespace rur_eridu {

enum class CharType { whitespace, delimiter, regular };
std::string toString(CharType type);

// One token: a view into the tokenizer's input (no copy), or, for tokens the
// reader builds itself (position -1), bytes of its own.
class PDFToken {
 public:
  PDFToken() = default;
  PDFToken(std::int64_t position, CharType type, const std::uint8_t* data, std::size_t size)
      : position(position), type(type), data_(data), size_(size) {}
  // A token owning its bytes.
  PDFToken(std::int64_t position, CharType type, std::string_view bytes);

  std::int64_t position = -1;
  CharType type = CharType::regular;

  std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }
  const std::uint8_t* data() const { return data_; }
  Byter bytes() const { return Byter(data_, size_); }
  std::size_t length() const { return size_; }
  bool isContains(std::string_view text) const { return view().starts_with(text); }
  bool hasDelimiter(std::string_view text) const {
    return type == CharType::delimiter && isContains(text);
  }
  bool isOpen() const { return hasDelimiter("<<") || hasDelimiter("[") || hasDelimiter("("); }
  std::string strVal() const;
  bool endWith() const { return size_ >= 9 && view().ends_with("endstream"); }
  Byter endCut();
  std::string toString() const;

 private:
  std::shared_ptr<const std::string> owned_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace rur_eridu
