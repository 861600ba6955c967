#include "content_cutter.h"

#include <algorithm>
#include <array>

#include "content_text.h"
#include "rur_eridu/reader_diagnostics.h"

namespace rur_eridu {

namespace {

using content_text::isBlank;
using content_text::trim;

constexpr std::array<const char*, 73> kOperators = {
    "w",  "J",  "j",  "M",  "d",  "ri", "i",  "gs",  "q",   "Q",   "cm",  "m",  "l",  "c",  "v",
    "y",  "h",  "re", "S",  "s",  "f",  "F",  "f*",  "B",   "B*",  "b",   "b*", "n",  "W",  "W*",
    "BT", "ET", "Tc", "Tw", "Tz", "TL", "Tf", "Tr",  "Ts",  "Td",  "TD",  "Tm", "T*", "Tj", "TJ",
    "'",  "\"", "d0", "d1", "CS", "cs", "SC", "SCN", "sc",  "scn", "G",   "g",  "RG", "rg", "K",
    "k",  "sh", "BI", "ID", "EI", "Do", "MP", "DP",  "BMC", "BDC", "EMC", "BX", "EX"};

// The fixed character sets of the cutter, built once.
struct CharSets {
  std::array<bool, 256> skip{};                     // white space, digits and "."
  std::array<bool, 256> preceding{};                // what may stand before an operator
  std::array<bool, 256> composite{};                // "[", "(" and "<"
  std::array<std::array<bool, 256>, 3> position{};  // operator characters by place

  CharSets() {
    // Form feed and NUL are white space too (ISO 32000 7.2.3).
    const std::string_view blanks(" \r\n\t\f\0", 6);
    for (unsigned char c : blanks) skip[c] = preceding[c] = true;
    for (unsigned char c : std::string_view("0123456789.")) skip[c] = true;
    for (unsigned char c : std::string_view("])>")) preceding[c] = true;
    for (unsigned char c : std::string_view("[(<")) composite[c] = true;
    for (const char* op : kOperators) {
      for (std::size_t i = 0; op[i] && i < 3; ++i)
        position[i][static_cast<unsigned char>(op[i])] = true;
    }
  }
};

const CharSets& charSets() {
  static const CharSets sets;
  return sets;
}

bool isOperator(std::string_view word) {
  return std::any_of(kOperators.begin(), kOperators.end(),
                     [&](const char* op) { return word == op; });
}

std::string excerpt(std::string_view text) {
  constexpr std::size_t kMax = 200;
  return text.size() <= kMax ? std::string(text) : std::string(text.substr(0, kMax)) + "...";
}

constexpr std::size_t npos = std::string_view::npos;
// Bytes held past the operand limit before they are let go.
constexpr std::size_t kSlack = std::size_t{64} << 10;

// The operand text between two operators, its comments left out.
std::string operandText(std::string_view text, std::size_t from, std::size_t to,
                        const std::vector<std::pair<std::size_t, std::size_t>>& comments) {
  if (comments.empty()) return std::string(trim(text.substr(from, to - from)));
  std::string joined;
  std::size_t at = from;
  for (const auto& [start, end] : comments) {
    joined.append(text.substr(at, start - at));
    joined += ' ';
    at = end;
  }
  joined.append(text.substr(at, to - at));
  return std::string(trim(joined));
}

}  // namespace

bool ContentCutter::feed(std::string_view piece) {
  if (stopped_) return false;
  buf_.append(piece);
  return cut(false);
}

bool ContentCutter::finish() {
  if (stopped_) return false;
  return cut(true);
}

void ContentCutter::compact() {
  // Blanks before the operands are trimmed anyway: a stream of blanks is not held.
  while (pending_ < pos_ && pending_ < buf_.size() && isBlank(buf_[pending_])) ++pending_;
  // Operands past the limit are not run: their first limit + 1 bytes say so,
  // and the byte before pos_ stays for context.
  if (scan_ != Scan::image && maxOperands_ < SIZE_MAX - kSlack &&
      pos_ > pending_ + maxOperands_ + kSlack) {
    const std::size_t keep = pending_ + maxOperands_ + 1;
    buf_.erase(keep, pos_ - 1 - keep);
    pos_ = keep + 1;
    comments_.clear();
    commentStart_ = std::min(commentStart_, keep);
    overlong_ = true;
  }
  const std::size_t drop = pending_ > 1 ? pending_ - 1 : 0;
  if (drop < 4096 && drop * 2 < buf_.size()) return;  // not worth the move yet
  buf_.erase(0, drop);
  pos_ -= drop;
  pending_ -= drop;
  for (auto& [start, end] : comments_) {
    start -= drop;
    end -= drop;
  }
  commentStart_ -= std::min(commentStart_, drop);
}

GraphicsToken ContentCutter::token(std::string_view word) {
  // Held whole or not, operands past the limit and the slack read alike.
  const bool overlong =
      overlong_ || (maxOperands_ < SIZE_MAX - kSlack && pos_ - pending_ > maxOperands_ + kSlack);
  std::string operands = overlong ? buf_.substr(pending_, maxOperands_ + 1)
                                  : operandText(buf_, pending_, pos_, comments_);
  comments_.clear();
  overlong_ = false;
  return GraphicsToken(std::string(word), std::move(operands));
}

// Strings and comments are single tokens: their bytes never start an
// operator. A comment is left out of the operand text; strings stay in it.
bool ContentCutter::cut(bool final) {
  const CharSets& sets = charSets();
  // The token at pos_ goes on past the bytes held.
  auto more = [&] {
    compact();
    return true;
  };
  while (true) {
    const std::string_view text(buf_);
    switch (scan_) {
      case Scan::literal: {
        // Past the ")" that balances the "(", escapes taken as escapes.
        std::size_t p = pos_;
        bool closed = false;
        for (; p < text.size() && !closed; ++p) {
          const char c = text[p];
          if (c == '\\') {
            if (p + 1 >= text.size()) break;  // the escaped byte is still to come
            ++p;
          } else if (c == '(') {
            ++literalDepth_;
          } else if (c == ')' && --literalDepth_ == 0) {
            closed = true;
          }
        }
        if (!closed && !final) {
          pos_ = p;
          return more();
        }
        pos_ = closed ? p : text.size();
        scan_ = Scan::normal;
        continue;
      }
      case Scan::hex: {
        const std::size_t end = text.find('>', pos_);
        if (end == npos && !final) {
          pos_ = text.size();
          return more();
        }
        pos_ = end == npos ? text.size() : end + 1;
        scan_ = Scan::normal;
        continue;
      }
      case Scan::comment: {
        const std::size_t end = text.find_first_of("\r\n", pos_);
        if (end == npos && !final) {
          pos_ = text.size();
          return more();
        }
        pos_ = end == npos ? text.size() : end;
        if (!overlong_) comments_.emplace_back(commentStart_, pos_);
        scan_ = Scan::normal;
        continue;
      }
      case Scan::image: {
        // The data runs to an "EI" between white space, or to the end.
        std::size_t p = text.find("EI", pos_);
        for (; p != npos; p = text.find("EI", p + 1)) {
          if (p == 0 || !isBlank(text[p - 1])) continue;
          if (p + 2 >= text.size() || isBlank(text[p + 2])) break;
        }
        if (!final && (p == npos || p + 2 >= text.size())) {
          // An "E" at the end may begin the "EI".
          pos_ = pending_ = p != npos ? p : std::max(pos_, text.size() - 1);
          return more();
        }
        pos_ = pending_ = p == npos ? text.size() : p;
        scan_ = Scan::normal;
        continue;
      }
      case Scan::normal:
        break;
    }
    if (pos_ >= text.size()) break;
    const auto b = static_cast<unsigned char>(text[pos_]);
    const unsigned char prev = pos_ > 0 ? static_cast<unsigned char>(text[pos_ - 1]) : 0;
    auto unbalanced = [&] {
      return ReaderError(ReaderError::Kind::format, "content: unbalanced \"]\" or \")\" before: " +
                                                        excerpt(text.substr(pos_)));
    };
    switch (b) {
      case '%':
        commentStart_ = pos_++;
        scan_ = Scan::comment;
        continue;
      case '(':
        literalDepth_ = 0;
        scan_ = Scan::literal;
        continue;
      case ')':
        throw unbalanced();
      case '<':
        if (pos_ + 1 >= text.size() && !final) return more();
        if (pos_ + 1 < text.size() && text[pos_ + 1] == '<') {
          pos_ += 2;
          continue;
        }
        ++pos_;
        scan_ = Scan::hex;
        continue;
      case '>':
        ++pos_;
        continue;
      case '[':
      case ']':
        arrayDepth_ += b == '[' ? 1 : -1;
        if (arrayDepth_ < 0) throw unbalanced();
        ++pos_;
        continue;
      default:
        break;
    }
    if (sets.skip[b] || arrayDepth_ > 0 || (pos_ > 0 && !sets.preceding[prev])) {
      ++pos_;
      continue;
    }
    std::size_t len = 0;
    while (len < 3 && pos_ + len < text.size() &&
           sets.position[len][static_cast<unsigned char>(text[pos_ + len])]) {
      ++len;
    }
    if (len == 0) {
      ++pos_;
      continue;
    }
    // The word may go on in the next piece: wait for the byte after it.
    if (pos_ + len >= text.size() && !final) return more();
    const std::string_view word = text.substr(pos_, len);
    if (!isOperator(word)) {
      throw ReaderError(ReaderError::Kind::format,
                        "content: no operator: " + excerpt(text.substr(pos_)));
    }
    GraphicsToken next = token(word);
    // The delimiter after the operator (white space, a comment, a string, an
    // array, a name) is read as any other byte.
    pos_ += len;
    pending_ = pos_;
    if (word == "ID") scan_ = Scan::image;  // image bytes are no content syntax
    if (!sink_(std::move(next))) {
      stopped_ = true;
      return false;
    }
  }
  compact();
  return true;
}

}  // namespace rur_eridu
