#include "value_parser.h"

#include <functional>

#include "char_class.h"
#include "fresh_memory.h"
#include "object_body_scan.h"
#include "pdf_syntax.h"

namespace rur_eridu {

std::optional<PDFToken> ListSource::nextRaw() {
  if (!back_.empty()) {
    PDFToken t = back_.back();
    back_.pop_back();
    return t;
  }
  if (index_ >= tokens_.size()) return std::nullopt;
  return tokens_[index_++];
}

std::optional<std::size_t> TokenizerSource::namesAhead(std::size_t most) {
  const std::int64_t from = tokenizer_.resumeAt();
  Byter& input = tokenizer_.input();
  if (from < 0 || static_cast<std::size_t>(from) > input.size()) return std::nullopt;
  return countNamesAhead(input.data(), input.size(), static_cast<std::size_t>(from), most);
}

bool TokenizerSource::skipNested() {
  const std::int64_t from = tokenizer_.resumeAt();
  Byter& input = tokenizer_.input();
  if (from < 0 || static_cast<std::size_t>(from) > input.size()) return false;
  tokenizer_.seek(static_cast<std::int64_t>(
      skipNestedValue(input.data(), input.size(), static_cast<std::size_t>(from))));
  return true;
}

std::string decodeLiteralString(std::string_view t) {
  // t includes the outer parentheses (the closing one may be missing at the end of input).
  std::size_t end = t.size();
  if (end >= 2 && t.back() == ')') --end;
  std::string out;
  out.reserve(end);
  for (std::size_t i = 1; i < end; ++i) {
    char c = t[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < end && t[i + 1] == '\n') ++i;
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= end) break;
    c = t[i];
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case '\r':
        if (i + 1 < end && t[i + 1] == '\n') ++i;
        break;
      case '\n':
        break;
      default:
        if (c >= '0' && c <= '7') {
          int v = c - '0';
          for (int k = 0; k < 2 && i + 1 < end && t[i + 1] >= '0' && t[i + 1] <= '7'; ++k) {
            v = v * 8 + (t[++i] - '0');
          }
          out += static_cast<char>(v & 0xFF);
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string decodeHexString(std::string_view t) {
  std::string out;
  int high = -1;
  for (std::size_t i = 1; i < t.size(); ++i) {
    const int d = hexDigit(static_cast<std::uint8_t>(t[i]));
    if (d < 0) continue;
    if (high < 0) {
      high = d;
    } else {
      out += static_cast<char>(high * 16 + d);
      high = -1;
    }
  }
  if (high >= 0) out += static_cast<char>(high * 16);
  return out;
}

namespace {

// The entries of a dictionary being read. A key given again replaces the
// earlier value in its place; past a few entries it is found through an open
// table of hashes and places (8 bytes a slot, no node per key: a table of
// nodes cost a dictionary of a million keys more than its entries did, and a
// cache miss or three at every key).
class DictEntries {
 public:
  // `ahead`: at most how many more entries are there, asked once the
  // dictionary is large; `most`: the entries the value limit allows.
  DictEntries(TokenSource& ahead, std::size_t most) : ahead_(ahead), most_(most) {}

  void add(std::string key, PdfValue value) {
    if (PdfValue::Entry* same = find(key)) {
      same->second = std::move(value);
      return;
    }
    // A large dictionary takes the room it needs at once: grown by doubling,
    // each of its entries (144 bytes) would be moved again and again. Its
    // names give that room: a key is a name, and so may be a value, so it
    // is at most twice the room needed.
    if (entries_.size() == kCounted) {
      if (const auto names = ahead_.namesAhead(most_)) {
        entries_.reserve(std::min(entries_.size() + *names + 1, most_));
      }
    }
    entries_.emplace_back(std::move(key), std::move(value));
    if (!slots_.empty()) {
      if (2 * entries_.size() > slots_.size()) rehash(2 * slots_.size());
      place(entries_.size() - 1);
    } else if (entries_.size() == kLinear) {
      rehash(64);
    }
  }

  // Hands the entries to the dictionary.
  void finish(PdfValue& dict) {
    dict.entries() = std::move(entries_);
    slots_ = {};
  }

 private:
  static constexpr std::size_t kLinear = 32;     // entries searched one by one
  static constexpr std::size_t kCounted = 4096;  // entries before the rest are counted
  static std::uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>()(key); }

  PdfValue::Entry* find(std::string_view key) {
    if (slots_.empty()) {
      for (auto& e : entries_) {
        if (e.first == key) return &e;
      }
      return nullptr;
    }
    const std::uint64_t high = hashOf(key) >> 32;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = high & mask;; s = (s + 1) & mask) {
      const std::uint64_t slot = slots_[s];
      if (slot == 0) return nullptr;
      PdfValue::Entry& e = entries_[(slot & 0xFFFFFFFF) - 1];
      if (slot >> 32 == high && e.first == key) return &e;
    }
  }

  // A slot holds the key's hash, its high half, and the entry's place plus
  // one (0: free); the high half gives its first slot.
  void place(std::size_t i) {
    put((hashOf(entries_[i].first) & ~std::uint64_t{0xFFFFFFFF}) | (i + 1));
  }
  void put(std::uint64_t slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = (slot >> 32) & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = slot;
  }
  void rehash(std::size_t count) {
    std::vector<std::uint64_t> old(count, 0);
    old.swap(slots_);
    if (old.empty()) {
      for (std::size_t i = 0; i < entries_.size(); ++i) place(i);
    }
    for (std::uint64_t slot : old) {
      if (slot != 0) put(slot);
    }
  }

  TokenSource& ahead_;
  std::size_t most_;
  std::vector<PdfValue::Entry> entries_;
  std::vector<std::uint64_t> slots_;
};

}  // namespace

std::optional<PDFToken> ValueParser::nameToken() {
  auto t = source_.nextRaw();
  if (t && t->type == CharType::regular) return t;
  if (t) source_.unget(*t);
  return std::nullopt;
}

std::string ValueParser::readName() {
  const auto t = nameToken();
  return t ? std::string(t->view()) : std::string();
}

std::optional<PdfValue> ValueParser::parse(int depth) {
  if (++values_ % kValuesBetweenStops == 0 && checkStop && *checkStop) (*checkStop)();
  auto v = parseOne(depth);
  if (v) {
    bytes_ += sizeof(PdfValue) + v->text().size();
    built_ += sizeof(PdfValue) + v->text().size();
  }
  return v;
}

std::optional<PdfValue> ValueParser::parseOne(int depth) {
  for (;;) {
    auto t = source_.next();
    if (!t) return std::nullopt;
    const std::string_view v = t->view();
    if (t->type == CharType::delimiter) {
      if (v == "<<" || v == "[") {
        if (depth >= maxDepth_) {
          if (!tooDeep) {
            tooDeep = keyPath() + " nested deeper than " + std::to_string(maxDepth_) +
                      "; that value read as null";
          }
          skipNested();
          return PdfValue();
        }
        return v == "<<" ? parseDict(depth + 1) : parseArray(depth + 1);
      }
      // A string decodes to at most the bytes it is written in.
      if ((v[0] == '(' || v[0] == '<') && scalarOverLimit(v.size())) return PdfValue();
      if (v[0] == '(') return PdfValue::makeString(decodeLiteralString(v), false);
      if (v[0] == '<' && v != "<") return PdfValue::makeString(decodeHexString(v), true);
      if (v == "<") return PdfValue::makeString({}, true);
      if (v == "/") {
        const auto name = nameToken();
        if (name && scalarOverLimit(name->view().size())) return PdfValue();
        return PdfValue::makeName(name ? name->view() : std::string_view());
      }
      if (v == "{" || v == "}") continue;  // PostScript braces carry no value here
      source_.unget(*t);                   // a closer belongs to the caller
      return std::nullopt;
    }
    return parseRegular(*t);
  }
}

// Past the value whose opener was just read, counting openers and closers
// in a loop (no recursion, each token read once). A keyword that ends an
// object ends it too, "n g obj" left for the caller.
std::string ValueParser::keyPath() const {
  // The outer keys say where it is; a long chain of them would say no more.
  std::string path;
  for (std::size_t i = 0; i < keys_.size() && i < 4; ++i) {
    path += (i == 0 ? "/" : " /") + *keys_[i];
  }
  if (keys_.size() > 4) path += " ...";
  return path.empty() ? "a value" : path + " holds a value";
}

void ValueParser::noteTooLarge() {
  if (!tooLarge) {
    tooLarge =
        keyPath() + " larger than " + std::to_string(maxBytes_) + " bytes; that value read as null";
  }
}

bool ValueParser::scalarOverLimit(std::size_t size) {
  const std::size_t before = bytes_ + sizeof(PdfValue);
  if (before > maxBytes_ || size <= maxBytes_ - before) return false;
  noteTooLarge();
  return true;
}

bool ValueParser::overLimit(std::size_t start) {
  if (bytes_ <= maxBytes_) return false;
  noteTooLarge();
  skipNested();
  bytes_ = start;
  return true;
}

void ValueParser::skipNested() {
  // An over-large value may be most of the file: past it without tokens.
  if (source_.skipNested()) return;
  std::size_t open = 1;
  std::optional<PDFToken> last, beforeLast;  // regular tokens, for "n g obj"
  while (open > 0) {
    auto t = source_.next();
    if (!t) return;
    const std::string_view v = t->view();
    if (t->type == CharType::delimiter) {
      if (v == "<<" || v == "[") {
        ++open;
      } else if (v == ">>" || v == "]") {
        --open;
      }
      last.reset();
      beforeLast.reset();
      continue;
    }
    const bool objectStarts = t->isContains("obj") && last && beforeLast &&
                              parseInteger(last->view()) && parseInteger(beforeLast->view());
    if (objectStarts || isStructuralKeyword(v)) {
      source_.unget(*t);
      if (objectStarts) {
        source_.unget(*last);
        source_.unget(*beforeLast);
      }
      return;
    }
    beforeLast = std::move(last);
    last = std::move(t);
  }
}

std::optional<PdfValue> ValueParser::parseRegular(const PDFToken& token) {
  const std::string_view v = token.view();
  if (auto i = parseInteger(v)) {
    // "n g R" is a reference; look two tokens ahead.
    auto t2 = source_.next();
    if (t2 && t2->type == CharType::regular) {
      auto gen = parseInteger(t2->view());
      if (gen) {
        auto t3 = source_.next();
        if (t3 && t3->type == CharType::regular && t3->view() == "R" && *i >= 0 &&
            *i <= INT32_MAX && *gen >= 0 && *gen <= INT32_MAX) {
          return PdfValue::makeRef(
              {static_cast<std::int32_t>(*i), static_cast<std::int32_t>(*gen)});
        }
        if (t3 && t3->type == CharType::regular && t3->isContains("obj")) {
          // "n g obj": the next object starts here; this one lacks its end.
          source_.unget(*t3);
          source_.unget(*t2);
          source_.unget(token);
          return std::nullopt;
        }
        if (t3) source_.unget(*t3);
      }
    }
    if (t2) source_.unget(*t2);
    return PdfValue::makeInt(*i);
  }
  if (auto d = parseNumber(v)) {
    return scalarOverLimit(v.size()) ? PdfValue() : PdfValue::makeReal(*d, v);
  }
  if (v == "true") return PdfValue::makeBool(true);
  if (v == "false") return PdfValue::makeBool(false);
  if (v == "null") return PdfValue();
  if (isStructuralKeyword(v)) {
    source_.unget(token);
    return std::nullopt;
  }
  note("unexpected token '" + std::string(v.substr(0, 40)) + "' at " +
       std::to_string(token.position));
  return PdfValue();
}

PdfValue ValueParser::parseDict(int depth) {
  const std::size_t start = bytes_;
  DictEntries entries(source_, maxBytes_ / sizeof(PdfValue::Entry) + 1);
  const auto done = [&entries] {
    PdfValue dict = PdfValue::makeDict();
    entries.finish(dict);
    return dict;
  };
  for (;;) {
    auto t = source_.next();
    if (!t) {
      note("dictionary not closed at the end of the input");
      return done();
    }
    const std::string_view v = t->view();
    if (t->type == CharType::delimiter && v == ">>") return done();
    if (t->type == CharType::delimiter && v == "/") {
      std::string key = readName();
      keys_.push_back(&key);
      auto value = parse(depth);
      keys_.pop_back();
      if (!value) {
        auto closer = source_.next();
        if (closer && closer->type == CharType::delimiter && closer->view() == ">>") return done();
        if (closer && closer->type == CharType::delimiter &&
            (closer->view() == "]" || closer->view() == ")" || closer->view() == ">")) {
          note("stray '" + std::string(closer->view()) + "' in a dictionary at " +
               std::to_string(closer->position));
          continue;
        }
        if (closer) source_.unget(*closer);
        note("dictionary not closed before '" +
             (closer ? std::string(closer->view().substr(0, 20)) : "") + "'");
        return done();
      }
      bytes_ += sizeof(PdfValue::Entry) - sizeof(PdfValue) + key.size();
      built_ += sizeof(PdfValue::Entry) - sizeof(PdfValue) + key.size();
      entries.add(std::move(key), std::move(*value));
      if (overLimit(start)) return PdfValue();
      continue;
    }
    if (t->type == CharType::regular && isStructuralKeyword(v)) {
      source_.unget(*t);
      note("dictionary not closed before '" + std::string(v.substr(0, 20)) + "'");
      return done();
    }
    if (t->type == CharType::delimiter && (v == "]" || v == ")" || v == ">")) {
      note("stray '" + std::string(v) + "' in a dictionary at " + std::to_string(t->position));
      continue;
    }
    // A value where a key should be: read it and drop it.
    source_.unget(*t);
    note("key expected at " + std::to_string(t->position));
    if (!parse(depth)) return done();  // the next object starts here
  }
}

PdfValue ValueParser::parseArray(int depth) {
  const std::size_t start = bytes_;
  PdfValue array = PdfValue::makeArray();
  for (;;) {
    auto value = parse(depth);
    if (value) {
      reserveFresh(array.items(), array.items().size() + 1, maxBytes_ / sizeof(PdfValue) + 1);
      array.push(std::move(*value));
      if (overLimit(start)) return PdfValue();
      continue;
    }
    auto t = source_.next();
    if (!t) {
      note("array not closed at the end of the input");
      return array;
    }
    if (t->type == CharType::delimiter && t->view() == "]") return array;
    if (t->type == CharType::delimiter &&
        (t->view() == ">>" || t->view() == ">" || t->view() == ")")) {
      if (t->view() == ">>") {
        // Most likely a missing "]": let the dictionary close.
        source_.unget(*t);
        note("array not closed before '>>'");
        return array;
      }
      continue;
    }
    source_.unget(*t);
    note("array not closed before '" + std::string(t->view().substr(0, 20)) + "'");
    return array;
  }
}

}  // namespace rur_eridu
