#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rur_eridu {

struct PdfRef {
  std::int32_t num = 0;
  std::int32_t gen = 0;
  bool operator==(const PdfRef&) const = default;
  std::string text() const { return std::to_string(num) + " " + std::to_string(gen) + " R"; }
};

// The reader's typed value: one of the nine PDF kinds. The text forms of the
// parsed dictionary are derived from it (ParsedValue).
class PdfValue {
 public:
  enum class Kind : std::uint8_t {
    null,
    boolean,
    integer,
    real,
    name,
    string,
    array,
    dictionary,
    reference
  };
  using Entry = std::pair<std::string, PdfValue>;

  PdfValue() = default;
  static PdfValue makeBool(bool b);
  static PdfValue makeInt(std::int64_t i);
  static PdfValue makeReal(double r, std::string_view written);
  static PdfValue makeName(std::string_view name);  // without the "/"
  static PdfValue makeString(std::string bytes, bool hex);
  static PdfValue makeRef(PdfRef ref);
  static PdfValue makeArray();
  static PdfValue makeDict();

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::null; }
  bool isNumber() const { return kind_ == Kind::integer || kind_ == Kind::real; }
  bool isName() const { return kind_ == Kind::name; }
  bool isName(std::string_view n) const { return kind_ == Kind::name && text_ == n; }
  bool isDict() const { return kind_ == Kind::dictionary; }
  bool isArray() const { return kind_ == Kind::array; }
  bool isRef() const { return kind_ == Kind::reference; }

  bool boolean() const { return integer_ != 0; }
  std::int64_t integer() const { return integer_; }
  double number() const { return kind_ == Kind::real ? real_ : static_cast<double>(integer_); }
  // Name without "/", string bytes, or a real's text as written.
  const std::string& text() const { return text_; }
  bool hexString() const { return hex_; }
  PdfRef ref() const { return ref_; }

  const std::vector<PdfValue>& items() const { return items_; }
  std::vector<PdfValue>& items() { return items_; }
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>& entries() { return entries_; }
  // Dictionary look-up by key without "/"; nullptr when absent (or not a dictionary).
  const PdfValue* get(std::string_view key) const;
  // A dictionary whose /Type, or /Subtype, is the name given (without "/").
  bool isDictOfType(std::string_view name) const { return hasNameEntry("Type", name); }
  bool isDictOfSubtype(std::string_view name) const { return hasNameEntry("Subtype", name); }
  // A repeated key keeps its first place and takes the later value.
  void set(std::string key, PdfValue value);
  void push(PdfValue value) { items_.push_back(std::move(value)); }

  // PDF-ish text of a single value ("/Name", "12 0 R", "595.28", ...). At
  // most maxLength bytes: the text is cut there, and no more of it is built.
  std::string scalarText(std::size_t maxLength = SIZE_MAX) const;

 private:
  bool hasNameEntry(std::string_view key, std::string_view name) const {
    const PdfValue* v = get(key);
    return v && v->isName(name);
  }

 public:
 private:
  Kind kind_ = Kind::null;
  bool hex_ = false;
  std::int64_t integer_ = 0;
  double real_ = 0;
  PdfRef ref_;
  std::string text_;
  std::vector<PdfValue> items_;
  std::vector<Entry> entries_;
};

// The text view of a value: a text, a map of key texts ("/Type") to nested
// views in insertion order, or null.
class ParsedValue {
 public:
  using Map = std::vector<std::pair<std::string, ParsedValue>>;
  enum class Kind { null, text, map };

  ParsedValue() = default;
  explicit ParsedValue(std::string text) : kind_(Kind::text), text_(std::move(text)) {}
  explicit ParsedValue(Map map) : kind_(Kind::map), map_(std::make_shared<Map>(std::move(map))) {}

  static ParsedValue from(const PdfValue& value);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::null; }
  bool isText() const { return kind_ == Kind::text; }
  bool isMap() const { return kind_ == Kind::map; }
  const std::string& text() const { return text_; }
  const Map& map() const;
  // Map look-up by key text ("/Type"); nullptr when absent.
  const ParsedValue* get(std::string_view key) const;
  // Text of the value as callers compare it: texts as they are, maps as
  // "{/A: 1, /B: x}", null as "null".
  std::string toText() const;
  // JSON with two-space indentation (debug form).
  std::string toJson() const;

 private:
  Kind kind_ = Kind::null;
  std::string text_;
  std::shared_ptr<const Map> map_;
};

}  // namespace rur_eridu
