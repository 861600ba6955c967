/*
 * Holds a parsed PDF value as one tagged class, PdfValue, and turns it into text. The make
 * functions set the kind and the fields that kind uses. scalarText walks a value recursively
 * through addValue, writing into a BoundedText that stops growing at the given length, so the
 * loops check full() to end early. ParsedValue is the plainer result: dictionaries become maps
 * with "/" before each key, other values become text, and toJson prints the tree.
 */
#include "rur_eridu/pdf_value.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

namespace rur_eridu {

PdfValue PdfValue::makeBool(bool b) {
  PdfValue v;
  v.kind_ = Kind::boolean;
  v.integer_ = b ? 1 : 0;
  return v;
}

PdfValue PdfValue::makeInt(std::int64_t i) {
  PdfValue v;
  v.kind_ = Kind::integer;
  v.integer_ = i;
  return v;
}

PdfValue PdfValue::makeReal(double r, std::string_view written) {
  PdfValue v;
  v.kind_ = Kind::real;
  v.real_ = r;
  v.text_ = written;
  return v;
}

PdfValue PdfValue::makeName(std::string_view name) {
  PdfValue v;
  v.kind_ = Kind::name;
  v.text_ = name;
  return v;
}

PdfValue PdfValue::makeString(std::string bytes, bool hex) {
  PdfValue v;
  v.kind_ = Kind::string;
  v.text_ = std::move(bytes);
  v.hex_ = hex;
  return v;
}

PdfValue PdfValue::makeRef(PdfRef ref) {
  PdfValue v;
  v.kind_ = Kind::reference;
  v.ref_ = ref;
  return v;
}

PdfValue PdfValue::makeArray() {
  PdfValue v;
  v.kind_ = Kind::array;
  return v;
}

PdfValue PdfValue::makeDict() {
  PdfValue v;
  v.kind_ = Kind::dictionary;
  return v;
}

// A linear search in entry order. The pointer leads into this value's own entries and must not
// outlive them.
const PdfValue* PdfValue::get(std::string_view key) const {
  for (const auto& [k, v] : entries_) {
    if (k == key) return &v;
  }
  return nullptr;
}

// A key already there keeps its place and just its value changes, so set adds no duplicates and
// entries stay in the order they were first set.
void PdfValue::set(std::string key, PdfValue value) {
  for (auto& [k, v] : entries_) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

namespace {

const char kHex[] = "0123456789ABCDEF";

// The text form of a value, built only up to a length: a value of a million
// items costs what its first few hundred bytes cost.
class BoundedText {
 public:
  explicit BoundedText(std::size_t limit) : limit_(limit) {}
  bool full() const { return out_.size() >= limit_; }
  std::size_t size() const { return out_.size(); }
  void add(char c) {
    if (!full()) out_ += c;
  }
  // Cuts the piece to the room left: with a limit of 10 and 8 bytes held, "false" adds "fa". The
  // min keeps the unsigned subtraction from wrapping.
  void add(std::string_view s) { out_.append(s.substr(0, limit_ - std::min(limit_, out_.size()))); }
  std::string take() { return std::move(out_); }

 private:
  std::size_t limit_;
  std::string out_;
};

void addValue(const PdfValue& value, BoundedText& out);

// A string's words joined by single blanks: the text forms lose its spacing.
void addWords(const std::string& bytes, BoundedText& out) {
  bool any = false;
  bool blank = false;
  for (unsigned char c : bytes) {
    if (out.full()) return;
    if (c == ' ' || (c >= 9 && c <= 13) || c == 0) {
      // A blank is noted here but written before the next word, so leading and trailing blanks
      // vanish: "  a   b " becomes "a b".
      blank = any;
    } else {
      if (blank) out.add(' ');
      blank = false;
      any = true;
      out.add(static_cast<char>(c));
    }
  }
}

void addHex(const std::string& bytes, BoundedText& out) {
  out.add("< ");
  for (unsigned char c : bytes) {
    // Stopping here leaves off the closing " >", for which there is no room anyway.
    if (out.full()) return;
    out.add(kHex[c >> 4]);
    out.add(kHex[c & 15]);
  }
  out.add(" >");
}

// An array's items, nested arrays flattened, joined by single blanks; a blank
// goes before an item once the array's text has begun.
void addItems(const PdfValue& array, BoundedText& out, std::size_t start) {
  for (const auto& item : array.items()) {
    if (out.full()) return;
    if (item.isArray()) {
      // The nested call passes the same start, so blanks fall as if its items stood in the outer
      // array: [1 [2 3] 4] gives "1 2 3 4", and an empty inner array adds nothing.
      addItems(item, out, start);
      continue;
    }
    if (out.size() > start) out.add(' ');
    addValue(item, out);
  }
}

// "{/A: 1, /B: x}"
void addEntries(const PdfValue& dict, BoundedText& out) {
  out.add('{');
  bool first = true;
  for (const auto& [k, v] : dict.entries()) {
    if (out.full()) return;
    if (!first) out.add(", ");
    first = false;
    out.add('/');
    out.add(k);
    out.add(": ");
    addValue(v, out);
  }
  out.add('}');
}

void addValue(const PdfValue& value, BoundedText& out) {
  switch (value.kind()) {
    case PdfValue::Kind::null:
      return out.add("null");
    case PdfValue::Kind::boolean:
      return out.add(value.boolean() ? "true" : "false");
    case PdfValue::Kind::integer:
      return out.add(std::to_string(value.integer()));
    case PdfValue::Kind::real:
      return out.add(value.text());
    case PdfValue::Kind::name:
      out.add('/');
      return out.add(value.text());
    case PdfValue::Kind::string:
      return value.hexString() ? addHex(value.text(), out) : addWords(value.text(), out);
    case PdfValue::Kind::reference:
      return out.add(value.ref().text());
    case PdfValue::Kind::array:
      return addItems(value, out, out.size());
    case PdfValue::Kind::dictionary:
      return addEntries(value, out);
  }
}

std::string mapText(const ParsedValue::Map& map) {
  std::string out = "{";
  bool first = true;
  for (const auto& [k, v] : map) {
    if (!first) out += ", ";
    first = false;
    out += k + ": " + v.toText();
  }
  return out + "}";
}

}  // namespace

std::string PdfValue::scalarText(std::size_t maxLength) const {
  BoundedText out(maxLength);
  addValue(*this, out);
  return out.take();
}

ParsedValue ParsedValue::from(const PdfValue& value) {
  if (value.isDict()) {
    Map map;
    map.reserve(value.entries().size());
    // The recursion follows dictionaries alone; a dictionary inside an array is flattened into the
    // array's text.
    for (const auto& [k, v] : value.entries()) map.emplace_back("/" + k, from(v));
    return ParsedValue(std::move(map));
  }
  return ParsedValue(value.scalarText());
}

const ParsedValue::Map& ParsedValue::map() const {
  static const Map empty;
  return map_ ? *map_ : empty;
}

const ParsedValue* ParsedValue::get(std::string_view key) const {
  if (!map_) return nullptr;
  for (const auto& [k, v] : *map_) {
    if (k == key) return &v;
  }
  return nullptr;
}

std::string ParsedValue::toText() const {
  switch (kind_) {
    case Kind::null:
      return "null";
    case Kind::text:
      return text_;
    case Kind::map:
      return mapText(*map_);
  }
  return "null";
}

namespace {
nlohmann::ordered_json toJsonValue(const ParsedValue& v) {
  if (v.isNull()) return nullptr;
  if (v.isText()) {
    // Latin-1 bytes may not be valid UTF-8; keep the dump printable.
    std::string safe;
    for (unsigned char c : v.text()) safe += (c < 128 && c >= 32) ? static_cast<char>(c) : '?';
    return safe;
  }
  nlohmann::ordered_json obj = nlohmann::ordered_json::object();
  for (const auto& [k, child] : v.map()) {
    std::string key;
    for (unsigned char c : k) key += (c < 128 && c >= 32) ? static_cast<char>(c) : '?';
    // Keys that differ only in replaced bytes become the same key here, and the later child's
    // value then stands.
    obj[key] = toJsonValue(child);
  }
  return obj;
}
}  // namespace

std::string ParsedValue::toJson() const { return toJsonValue(*this).dump(2); }

}  // namespace rur_eridu
