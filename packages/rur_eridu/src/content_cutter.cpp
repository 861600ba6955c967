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

// After ID: the data runs to an "EI" between white space, or to the end of
// the content; npos while more bytes may still bring the end.
std::size_t inlineImageEnd(std::string_view text, std::size_t from, bool final) {
  for (std::size_t p = text.find("EI", from); p != npos; p = text.find("EI", p + 1)) {
    const bool before = p > 0 && isBlank(text[p - 1]);
    if (!before) continue;
    if (p + 2 >= text.size()) return final ? p : npos;
    if (isBlank(text[p + 2])) return p;
  }
  return final ? text.size() : npos;
}

// Past the ")" that balances the "(" at `from`, escapes taken as escapes;
// npos when nothing balances it.
std::size_t literalStringEnd(std::string_view text, std::size_t from) {
  int depth = 0;
  for (std::size_t p = from; p < text.size(); ++p) {
    const char c = text[p];
    if (c == '\\') {
      ++p;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return p + 1;
    }
  }
  return npos;
}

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
  if (buf_.size() < waitFor_) return true;
  return cut(false);
}

bool ContentCutter::finish() {
  if (stopped_) return false;
  return cut(true);
}

void ContentCutter::compact() {
  // Blanks before the operands are trimmed anyway: a stream of blanks is not held.
  while (pending_ < pos_ && pending_ < buf_.size() && isBlank(buf_[pending_])) ++pending_;
  const std::size_t drop = pending_ > 1 ? pending_ - 1 : 0;
  if (drop < 4096 && drop * 2 < buf_.size()) return;  // not worth the move yet
  buf_.erase(0, drop);
  pos_ -= drop;
  pending_ -= drop;
  for (auto& [start, end] : comments_) {
    start -= drop;
    end -= drop;
  }
  if (waitFor_ > 0) waitFor_ -= std::min(waitFor_, drop);
}

// Strings and comments are single tokens: their bytes never start an
// operator. A comment is left out of the operand text; strings stay in it.
bool ContentCutter::cut(bool final) {
  const CharSets& sets = charSets();
  const std::string_view text(buf_);
  // A token runs past the bytes held: wait for as many again before looking.
  auto wait = [&](std::size_t from) {
    waitFor_ = text.size() + std::max<std::size_t>(text.size() - from, 1);
    compact();
    return true;
  };
  auto unbalanced = [&] {
    return ReaderError(ReaderError::Kind::format,
                       "content: unbalanced \"]\" or \")\" before: " + excerpt(text.substr(pos_)));
  };
  waitFor_ = 0;
  while (pos_ < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos_]);
    const unsigned char prev = pos_ > 0 ? static_cast<unsigned char>(text[pos_ - 1]) : 0;
    switch (b) {
      case '%': {
        const std::size_t end = text.find_first_of("\r\n", pos_);
        if (end == npos && !final) return wait(pos_);
        comments_.emplace_back(pos_, end == npos ? text.size() : end);
        pos_ = comments_.back().second;
        continue;
      }
      case '(': {
        const std::size_t end = literalStringEnd(text, pos_);
        if (end == npos && !final) return wait(pos_);
        pos_ = end == npos ? text.size() : end;
        continue;
      }
      case ')':
        throw unbalanced();
      case '<': {
        if (pos_ + 1 >= text.size() && !final) return wait(pos_);
        if (pos_ + 1 < text.size() && text[pos_ + 1] == '<') {
          pos_ += 2;
          continue;
        }
        const std::size_t end = text.find('>', pos_ + 1);
        if (end == npos && !final) return wait(pos_);
        pos_ = end == npos ? text.size() : end + 1;
        continue;
      }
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
    // The word may go on in the next piece, and the byte after it decides
    // whether that byte is looked at: wait for it.
    if (pos_ + len >= text.size() && !final) return wait(pos_);
    const std::string_view word = text.substr(pos_, len);
    if (!isOperator(word)) {
      throw ReaderError(ReaderError::Kind::format,
                        "content: no operator: " + excerpt(text.substr(pos_)));
    }
    std::size_t imageEnd = 0;
    if (word == "ID") {
      imageEnd = inlineImageEnd(text, pos_ + len, final);
      if (imageEnd == npos) return wait(pos_);
    }
    GraphicsToken token(std::string(word), operandText(text, pending_, pos_, comments_));
    comments_.clear();
    pos_ += len;
    pending_ = pos_;
    if (word == "ID") {
      // Image bytes are no content syntax: skip them whole.
      pos_ = pending_ = imageEnd;
    } else if (pos_ >= text.size() || !sets.composite[static_cast<unsigned char>(text[pos_])]) {
      ++pos_;
    }
    if (!sink_(std::move(token))) {
      stopped_ = true;
      return false;
    }
  }
  compact();
  return true;
}

}  // namespace rur_eridu
