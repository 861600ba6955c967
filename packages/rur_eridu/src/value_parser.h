#pragma once

#include <optional>
#include <vector>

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
  ValueParser(TokenSource& source, int maxDepth) : source_(source), maxDepth_(maxDepth) {}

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

 private:
  void note(std::string problem) {
    if (problems.size() < 4) problems.push_back(std::move(problem));
  }
  std::optional<PdfValue> parse(int depth);
  PdfValue parseDict(int depth);
  PdfValue parseArray(int depth);
  void skipNested();
  std::string readName();
  std::optional<PdfValue> parseRegular(const PDFToken& token);

  TokenSource& source_;
  int maxDepth_;
  std::vector<const std::string*> keys_;  // of the dictionaries being read, outermost first
};

bool isStructuralKeyword(std::string_view text);
std::string decodeLiteralString(std::string_view token);
std::string decodeHexString(std::string_view token);
// Integer of a whole token, or nullopt.
std::optional<std::int64_t> parseInteger(std::string_view text);
// Number of a whole token (PDF syntax: sign, digits, one point), or nullopt.
std::optional<double> parseNumber(std::string_view text);

}  // namespace rur_eridu
