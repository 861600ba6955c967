#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pdf_syntax.h"
#include "rur_eridu/pdf_tokenizer.h"
#include "rur_eridu/pdf_value.h"
#include "rur_eridu/reader_diagnostics.h"

namespace rur_eridu {

// Tokens for the value parser: from a tokenizer or from a list.
class TokenSource {
 public:
  virtual ~TokenSource() = default;
  virtual std::optional<PDFToken> nextRaw() = 0;
  virtual void unget(const PDFToken& token) = 0;
  // Reads past the rest of a value whose opener was read without making its
  // tokens (skipNestedValue), where the source allows; false when it does not.
  virtual bool skipNested() { return false; }
  // At most how many more entries the dictionary being read holds (the
  // names before its end, up to `most`), where the source can count them on
  // its bytes; nullopt when it cannot.
  virtual std::optional<std::size_t> namesAhead(std::size_t) { return std::nullopt; }
  std::optional<PDFToken> next() {
    for (;;) {
      auto t = nextRaw();
      if (!t || t->type != CharType::whitespace) return t;
    }
  }
};

class TokenizerSource : public TokenSource {
 public:
  explicit TokenizerSource(PDFTokenizer& tokenizer) : tokenizer_(tokenizer) {}
  std::optional<PDFToken> nextRaw() override { return tokenizer_.getToken(); }
  void unget(const PDFToken& token) override { tokenizer_.doUngetToken(token); }
  bool skipNested() override;
  std::optional<std::size_t> namesAhead(std::size_t most) override;

 private:
  PDFTokenizer& tokenizer_;
};

class ListSource : public TokenSource {
 public:
  explicit ListSource(const std::vector<PDFToken>& tokens) : tokens_(tokens) {}
  std::optional<PDFToken> nextRaw() override;
  void unget(const PDFToken& token) override { back_.push_back(token); }

 private:
  const std::vector<PDFToken>& tokens_;
  std::size_t index_ = 0;
  std::vector<PDFToken> back_;
};

// Recursive-descent parser for one PDF value. Structural keywords ("endobj",
// "stream", ...) end a value and are left for the caller.
class ValueParser {
 public:
  // maxBytes bounds what one value may take in memory (bytes()): an array or
  // dictionary that would pass it is read past and reads as null.
  ValueParser(TokenSource& source, int maxDepth, std::size_t maxBytes = SIZE_MAX)
      : source_(source), maxDepth_(maxDepth), maxBytes_(maxBytes) {}

  // nullopt when the next token does not start a value (it is left unread).
  // An array or dictionary nested deeper than maxDepth is read past without
  // being built and reads as null; its parents keep their other entries.
  std::optional<PdfValue> parse() { return parse(0); }
  // Problems met while parsing (unterminated dictionary, stray tokens).
  std::vector<std::string> problems;  // the first few only
  // The first value cut by the nesting limit, named by the keys above it
  // ("/PieceInfo /X holds a value nested deeper than 200; ..."); for the
  // caller to tell once, whatever else went wrong.
  std::optional<std::string> tooDeep;
  // The first value cut by maxBytes, named as tooDeep names its value.
  std::optional<std::string> tooLarge;
  // What the values parsed so far take in memory (held values and their
  // texts, by their sizes), for the caller to charge.
  std::size_t bytes() const { return bytes_; }
  // All the values built took, those read as null after all included.
  std::size_t built() const { return built_; }
  // Called every kValuesBetweenStops values, so that a read of one huge
  // value answers the caller's stop; it ends the parse by throwing. Not owned.
  const std::function<void()>* checkStop = nullptr;
  static constexpr std::size_t kValuesBetweenStops = 4096;

 private:
  void note(std::string problem) {
    if (problems.size() < 4) problems.push_back(std::move(problem));
  }
  std::optional<PdfValue> parse(int depth);  // counts the value in bytes()
  std::optional<PdfValue> parseOne(int depth);
  PdfValue parseDict(int depth);
  PdfValue parseArray(int depth);
  // Reads past the rest of a value whose opener was read.
  void skipNested();
  // Where the keys above the value being read say it is.
  std::string keyPath() const;
  // Whether the container begun when bytes_ was `start` has passed maxBytes;
  // if so it is read past and forgotten.
  bool overLimit(std::size_t start);
  // Whether a string, name or number of `size` bytes as written is what
  // would pass maxBytes; if so it reads as null, and the dictionary or
  // array it is in keeps its other entries.
  bool scalarOverLimit(std::size_t size);
  void noteTooLarge();
  std::optional<PDFToken> nameToken();
  std::string readName();
  std::optional<PdfValue> parseRegular(const PDFToken& token);

  TokenSource& source_;
  int maxDepth_;
  std::size_t maxBytes_;
  std::size_t bytes_ = 0;
  std::size_t built_ = 0;
  std::size_t values_ = 0;
  std::vector<const std::string*> keys_;  // of the dictionaries being read, outermost first
};

std::string decodeLiteralString(std::string_view token);
std::string decodeHexString(std::string_view token);

}  // namespace rur_eridu
