#include "rur_eridu/pdf_value.h"

#include <nlohmann/json.hpp>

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

const PdfValue* PdfValue::get(std::string_view key) const {
  for (const auto& [k, v] : entries_) {
    if (k == key) return &v;
  }
  return nullptr;
}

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

// A string's words joined by single blanks: the text forms lose its spacing.
std::string words(const std::string& bytes) {
  std::string out;
  bool blank = false;
  for (unsigned char c : bytes) {
    if (c == ' ' || (c >= 9 && c <= 13) || c == 0) {
      blank = !out.empty();
    } else {
      if (blank) out += ' ';
      blank = false;
      out += static_cast<char>(c);
    }
  }
  return out;
}

const char kHex[] = "0123456789ABCDEF";

void appendArrayText(const PdfValue& value, std::vector<std::string>& parts);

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

void appendArrayText(const PdfValue& value, std::vector<std::string>& parts) {
  switch (value.kind()) {
    case PdfValue::Kind::array:
      for (const auto& item : value.items()) appendArrayText(item, parts);
      break;
    case PdfValue::Kind::dictionary:
      parts.push_back(ParsedValue::from(value).toText());
      break;
    default:
      parts.push_back(value.scalarText());
  }
}

}  // namespace

std::string PdfValue::scalarText() const {
  switch (kind_) {
    case Kind::null:
      return "null";
    case Kind::boolean:
      return integer_ ? "true" : "false";
    case Kind::integer:
      return std::to_string(integer_);
    case Kind::real:
      return text_;
    case Kind::name:
      return "/" + text_;
    case Kind::string:
      if (hex_) {
        std::string hex;
        for (unsigned char c : text_) {
          hex += kHex[c >> 4];
          hex += kHex[c & 15];
        }
        return "< " + hex + " >";
      }
      return words(text_);
    case Kind::reference:
      return ref_.text();
    case Kind::array: {
      std::vector<std::string> parts;
      appendArrayText(*this, parts);
      std::string out;
      for (const auto& p : parts) {
        if (!out.empty()) out += ' ';
        out += p;
      }
      return out;
    }
    case Kind::dictionary:
      return ParsedValue::from(*this).toText();
  }
  return "null";
}

ParsedValue ParsedValue::from(const PdfValue& value) {
  if (value.isDict()) {
    Map map;
    map.reserve(value.entries().size());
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
    obj[key] = toJsonValue(child);
  }
  return obj;
}
}  // namespace

std::string ParsedValue::toJson() const { return toJsonValue(*this).dump(2); }

}  // namespace rur_eridu
