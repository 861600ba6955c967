/*
 * Checks three layers of input handling: the Byter buffer, the tokenizer that cuts PDF tokens from
 * it, and the run-length codec. Tokenizer tests wrap a string with bytesOf() and either collect
 * everything through tokens() or step through getToken() by hand. Stepping matters where a token
 * is pushed back or raw stream bytes are read between tokens, since both change where the next
 * read starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rur_eridu/byter.h"
#include "rur_eridu/pdf_tokenizer.h"
#include "rur_eridu/run_length_codec.h"

namespace rur_eridu {
namespace {

// Callers often pass a temporary string that is gone after the statement, so this uses the
// constructor and not Byter::borrow, which would keep pointing at it.
Byter bytesOf(const std::string& s) {
  return Byter(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Comments carry the whitespace type as well, so they are dropped with the blanks: "%%EOF" gives
// an empty list.
std::vector<std::string> tokens(const std::string& input, bool skipWhitespace = true) {
  Byter b = bytesOf(input);
  PDFTokenizer t(b);
  std::vector<std::string> out;
  while (auto tok = t.getToken()) {
    if (skipWhitespace && tok->type == CharType::whitespace) continue;
    // Copies the text, because the view must not outlive tok.
    out.emplace_back(tok->view());
  }
  return out;
}

using Tokens = std::vector<std::string>;

// A name's slash is a token of its own, while strings stay whole. In "(a (nested) \) string)" the
// depth goes 1, 2, 1, the escaped parenthesis does not count, and the last one closes the string.
// Words such as endobj inside a string therefore never pass for keywords. An unclosed "<a" runs to
// the end of the input.
TEST(PDFTokenizer, CutsTokens) {
  struct Case {
    std::string input;
    Tokens expected;
  } cases[] = {
      {"<<>>", {"<<", ">>"}},
      {"<</Type/Page>>", {"<<", "/", "Type", "/", "Page", ">>"}},
      {"{ } [ ] 12.5 -3 0", {"{", "}", "[", "]", "12.5", "-3", "0"}},
      {"<4142> <a", {"<4142>", "<a"}},
      {"<>", {"<>"}},
      {"(a (nested) \\) string) x", {"(a (nested) \\) string)", "x"}},
      {"(endobj stream xref <<) endobj", {"(endobj stream xref <<)", "endobj"}},
      {"1 0 R%comment endobj\nendobj", {"1", "0", "R", "endobj"}},
      {"%%EOF", {}},
      {"x<", {"x", "<"}},
      {"a>b", {"a", ">", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.input), c.expected) << c.input;
}

TEST(PDFTokenizer, WhitespaceRunsAndCommentsAreOneTokenEach) {
  Byter b = bytesOf("\r\n \t%PDF-1.7\nx");
  PDFTokenizer t(b);
  auto ws = t.getToken();
  ASSERT_TRUE(ws);
  EXPECT_EQ(ws->type, CharType::whitespace);
  EXPECT_EQ(ws->view(), "\r\n \t");
  auto comment = t.getToken();
  EXPECT_EQ(comment->view(), "%PDF-1.7");
  EXPECT_EQ(comment->type, CharType::whitespace);
  // The four whitespace characters before it occupy positions 0 to 3.
  EXPECT_EQ(comment->position, 4);
  // Skips the newline: a comment ends before its line break, which comes as a separate token.
  t.getToken();
  auto x = t.getToken();
  EXPECT_EQ(x->view(), "x");
  EXPECT_EQ(x->type, CharType::regular);
}

TEST(PDFTokenizer, ReleasesInputAtTheEndButServesPushedBackTokens) {
  Byter b = bytesOf("abc");
  PDFTokenizer t(b);
  auto tok = t.getToken();
  // Already -1 after the first token, because finding the end of "abc" meant running into the end
  // of the input.
  EXPECT_EQ(t.position(), -1);
  EXPECT_FALSE(t.getToken());
  // The token must come back from the pushed-back store, as there is no input left to read it from
  // again.
  t.doUngetToken(*tok);
  EXPECT_EQ(t.getToken()->view(), "abc");
  EXPECT_FALSE(t.getToken());
}

TEST(PDFTokenizer, GetStreamRereadsPushedBackTokens) {
  Byter b = bytesOf("stream\nABCDEFG rest");
  PDFTokenizer t(b);
  t.getToken();
  t.getToken();
  auto abc = t.getToken();
  // ABCDEFG has been read as a token already. Pushing it back makes getStream start at its first
  // byte, position 7, after "stream" and the newline. Taking four bytes leaves EFG as the next
  // token.
  t.doUngetToken(*abc);
  PDFToken data = t.getStream(4);
  EXPECT_EQ(data.view(), "ABCD");
  EXPECT_EQ(data.position, 7);
  EXPECT_EQ(t.getToken()->view(), "EFG");
  // Only " rest" is left, five bytes, so a length of 100 must throw and not return a short stream.
  EXPECT_THROW(t.getStream(100), std::out_of_range);
}

TEST(PDFToken, KeywordTestsArePrefixTests) {
  PDFToken stream(0, CharType::regular, "streamX");
  PDFToken end(0, CharType::regular, "endstream");
  EXPECT_TRUE(stream.isContains("stream"));
  EXPECT_FALSE(end.isContains("stream"));
  EXPECT_TRUE(end.endWith());
  PDFToken glued(-1, CharType::regular, "dataendstream");
  // endCut returns what stands before the keyword and leaves the token holding only "endstream",
  // for data that runs into it without a line break.
  EXPECT_EQ(glued.endCut().str(), "data");
  EXPECT_EQ(glued.view(), "endstream");
  EXPECT_TRUE(PDFToken(0, CharType::delimiter, "<<").isOpen());
  // The text alone is not enough; the token must also be of the delimiter type.
  EXPECT_FALSE(PDFToken(0, CharType::regular, "<<").isOpen());
}

TEST(Byter, ReadsAndCopies) {
  Byter b = bytesOf("  hello ");
  EXPECT_EQ(b.byte(), ' ');
  EXPECT_EQ(b.str(), "hello");  // from index 0, trimmed
  // Compares from the current offset, which is 1 after the read above. Seven bytes remain, so the
  // eight-character text below cannot match.
  EXPECT_TRUE(b.isContains(" hello"));
  EXPECT_FALSE(b.isContains(" hello  "));
  EXPECT_EQ(b.length(), 7);
  EXPECT_EQ(b.toString(), "Byter{ length:7 offset:1 start:0 end:8 }");
  // clone takes over the seven unread bytes and leaves b empty, so b cannot be read on afterwards.
  Byter copy = b.clone();
  EXPECT_TRUE(b.isEmpty());
  EXPECT_EQ(copy.size(), 7u);
  EXPECT_THROW(copy.bytes(8), std::out_of_range);
  Byter at_end = bytesOf("");
  // Reading at the end gives -1 and does not move the offset.
  EXPECT_EQ(at_end.byte(), -1);
  EXPECT_EQ(at_end.offset(), 0);
}

TEST(Byter, BorrowedBytesAreReadInPlaceAndNeverWritten) {
  const std::string caller = "%PDF-1.7 borrowed";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(caller.data());
  Byter b = Byter::borrow(bytes, caller.size());
  EXPECT_EQ(b.data(), bytes) << "no copy";
  EXPECT_EQ(b.size(), caller.size());
  b.set(0, 'X');  // a change copies first
  EXPECT_EQ(caller, "%PDF-1.7 borrowed");
  EXPECT_NE(b.data(), bytes);
  EXPECT_EQ(b.first(), 'X');
  // By now b has its own copy, so it can grow from 17 to 18 bytes without touching the caller's
  // string.
  b.add('!');
  EXPECT_EQ(b.size(), caller.size() + 1);
  EXPECT_TRUE(Byter::borrow(nullptr, 0).isEmpty());
}

TEST(RunLengthCodec, DecodesIsoForm) {
  RunLengthCodec codec;
  // 2 -> three literal bytes; 254 -> three copies; 128 ends.
  const std::vector<std::uint8_t> in{2, 'a', 'b', 'c', 254, 'x', 128, 5, 5};
  // The two 5s after the end marker 128 must not be decoded.
  const std::vector<std::uint8_t> want{'a', 'b', 'c', 'x', 'x', 'x'};
  EXPECT_EQ(codec.decode(in), want);
  // Truncated input yields what is there.
  EXPECT_EQ(codec.decode(std::vector<std::uint8_t>{5, 'a'}), std::vector<std::uint8_t>{'a'});
}

TEST(RunLengthCodec, RoundTripsAndCarriesStateAcrossChunks) {
  // 300 equal bytes exceed the 128 that one run can hold, so the encoder has to split them. The 50
  // differing bytes after them need literal runs.
  std::vector<std::uint8_t> data(300, 'A');
  for (int i = 0; i < 50; ++i) data.push_back(static_cast<std::uint8_t>(i));
  RunLengthCodec codec;
  const auto encoded = codec.encode(data);
  EXPECT_LT(encoded.size(), data.size());
  EXPECT_EQ(codec.decode(encoded), data);

  RunLengthDecoderFilter filter;
  std::vector<std::uint8_t> out(1000);
  std::size_t produced = 0;
  for (std::size_t i = 0; i < encoded.size(); ++i) {  // one byte at a time
    // With one byte per call, a length byte and its data arrive in separate calls, so the filter
    // has to remember the run it is in.
    auto r = filter.process(std::span(encoded).subspan(i, 1), std::span(out).subspan(produced));
    produced += r.produced;
    // If the filter did not take the byte, going on to the next would lose it.
    if (r.consumed == 0) break;
  }
  out.resize(produced);
  EXPECT_EQ(out, data);
  EXPECT_TRUE(filter.finished());
}

}  // namespace
}  // namespace rur_eridu
