/*
 * Turns PDF values into file syntax, from single numbers up to framed objects with encoded stream
 * data. Each value writes itself into a growing byte buffer, and arrays and dictionaries recurse
 * into their elements, passing along the object being written so that streams can reach its
 * settings. Stream data is first filtered, then optionally encrypted, and only then measured for
 * its length entry. Framing an object returns the offset at which it starts, which a
 * cross-reference needs. Non-finite numbers are refused with an exception, since PDF has no syntax
 * for them.
 */
#include "tp_pdf/pdf_data_types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tp_pdf {

// what() carries the prefixed text, while message_ keeps the message as it was given.
PdfException::PdfException(const std::string& message)
    : std::runtime_error("PdfException: " + message), message_(message) {}

std::string toString(PdfVersion v) {
  return v == PdfVersion::pdf_1_4 ? "PdfVersion.pdf_1_4" : "PdfVersion.pdf_1_5";
}

std::string toString(PdfStringFormat f) {
  return f == PdfStringFormat::binary ? "PdfStringFormat.binary" : "PdfStringFormat.literal";
}

// ---- PdfStream ----

PdfStream::PdfStream() { buffer_.reserve(kInitialCapacity); }

// Makes room for k more bytes. With size 90, capacity 100 and k 50 it reserves max(140, 200) =
// 200; a request larger than double the capacity gets just what it needs.
void PdfStream::ensure(std::size_t k) {
  if (buffer_.capacity() - buffer_.size() >= k) return;
  // Geometric growth keeps appends amortised O(1) on large documents.
  buffer_.reserve(std::max(buffer_.size() + k, buffer_.capacity() * 2));
}

void PdfStream::putByte(std::uint8_t byte) {
  ensure(1);
  buffer_.push_back(byte);
}

// The span must not point into this stream's own buffer, because growing the buffer would
// invalidate it before the copy.
void PdfStream::putBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  ensure(bytes.size());
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void PdfStream::putString(std::string_view text) {
  putBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Puts "% " before each non-empty line and drops empty ones, so a line break in the text cannot
// end the comment early and empty text writes nothing.
void PdfStream::putComment(std::string_view text) {
  std::size_t start = 0;
  // The comparison includes text.size() so the last line is handled like the others; a trailing
  // newline merely yields an empty line, which is skipped.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty()) {
      putString("% ");
      putString(line);
      putByte('\n');
    }
    start = end + 1;
  }
}

Bytes PdfStream::output() const { return buffer_; }

// Hands the buffer over without copying and leaves the stream empty but usable. Offsets restart at
// zero, so a caller that drains in pieces must keep its own running total.
Bytes PdfStream::take() {
  Bytes out;
  out.swap(buffer_);
  return out;
}

// ---- numbers ----

namespace {
// Rounds |value| at `decimals` digits, ties away from zero, from its exact
// decimal expansion (printf would round exact ties to even). Returns the
// digits without a point; the last `decimals` of them are the fraction.
std::string roundedDigits(double value, int decimals) {
  // Large enough for the widest finite double: about 309 whole digits, the point and 60 decimals.
  char exact[512];
  int n = std::snprintf(exact, sizeof exact, "%.60f", std::fabs(value));
  std::string digits(exact, static_cast<std::size_t>(n));
  std::size_t point = digits.find('.');
  std::string frac = digits.substr(point + 1);
  std::string kept = digits.substr(0, point) + frac.substr(0, decimals);
  // The first dropped digit alone decides, which sends ties away from zero: 2.5 at 0 decimals
  // gives "3".
  if (frac[decimals] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    // The carry ran through every digit, so the number gains one: 9.999 at 2 decimals goes from
    // "999" to "000" and then "1000", which reads as 10.00.
    if (i < 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[i];
    }
  }
  return kept;
}
}  // namespace

// Writes exactly `decimals` fraction digits and names non-finite values instead of throwing. The
// sign comes from the sign bit, so -0.001 at 2 decimals gives "-0.00", unlike formatPdfNumber.
std::string formatFixed(double value, int decimals) {
  if (!std::isfinite(value))
    return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
  std::string kept = roundedDigits(value, decimals);
  std::string text = std::signbit(value) ? "-" : "";
  text.append(kept, 0, kept.size() - decimals);
  if (decimals > 0) {
    text += '.';
    text.append(kept, kept.size() - decimals, std::string::npos);
  }
  return text;
}

std::string formatPdfNumber(double value) {
  if (!std::isfinite(value)) {
    throw PdfException(
        "Cannot write the non-finite number " +
        std::string(std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity")));
  }
  std::string kept = roundedDigits(value, 5);
  std::string whole = kept.substr(0, kept.size() - 5);
  std::string decimals = kept.substr(kept.size() - 5);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  // "-0" is never written: a value that rounds to zero loses its sign.
  bool zero = std::all_of(kept.begin(), kept.end(), [](char c) { return c == '0'; });
  std::string text = value < 0 && !zero ? "-" : "";
  text += whole;
  if (!decimals.empty()) {
    text += '.';
    text += decimals;
  }
  return text;
}

void putPdfNumber(PdfStream& stream, double value) { stream.putString(formatPdfNumber(value)); }

void putPdfNumber(PdfStream& stream, std::int64_t value) {
  stream.putString(std::to_string(value));
}

// ---- PdfDataType ----

namespace {
// A stand-alone owner numbered 0 with default settings, for printing a value that belongs to no
// document object.
class ScratchObject : public PdfObjectBase {
 public:
  explicit ScratchObject(PdfDataRef value)
      : PdfObjectBase(0, 0, std::move(value), std::make_shared<PdfSettings>()) {}
};
}  // namespace

// Runs the same output code as the file writer, so the text is real PDF syntax, but under default
// settings rather than those of a document.
std::string PdfDataType::toString() const {
  PdfStream stream;
  ScratchObject object(nullptr);
  output(object, stream);
  return std::string(reinterpret_cast<const char*>(stream.data()), stream.offset());
}

// Identity hash. A subclass that compares by content needs its own hash, because equal values must
// hash alike.
std::size_t PdfDataType::hash() const { return std::hash<const void*>()(this); }

PdfNum::PdfNum(double value) : value_(value) {
  // Called for its exception alone, so a bad number fails where it is created rather than when the
  // document is written.
  if (!std::isfinite(value)) formatPdfNumber(value);  // throws
}

void PdfNum::output(const PdfObjectBase&, PdfStream& stream) const {
  if (isInt()) {
    putPdfNumber(stream, std::get<std::int64_t>(value_));
  } else {
    putPdfNumber(stream, std::get<double>(value_));
  }
}

// Two integers are compared as integers, which keeps large values exact; a mixed pair is compared
// as doubles, so 2 equals 2.0.
bool PdfNum::equals(const PdfDataType& other) const {
  auto* o = dynamic_cast<const PdfNum*>(&other);
  if (!o) return false;
  auto asDouble = [](const Value& v) {
    return std::holds_alternative<std::int64_t>(v) ? static_cast<double>(std::get<std::int64_t>(v))
                                                   : std::get<double>(v);
  };
  if (isInt() && o->isInt())
    return std::get<std::int64_t>(value_) == std::get<std::int64_t>(o->value_);
  return asDouble(value_) == asDouble(o->value_);
}

std::size_t PdfNum::hash() const {
  if (isInt()) return std::hash<std::int64_t>()(std::get<std::int64_t>(value_));
  double d = std::get<double>(value_);
  // A whole double hashes as the integer it equals, so 2 and 2.0 land in the same bucket. The 9e18
  // bound keeps the cast inside the int64 range, outside which it would be undefined.
  if (d == std::trunc(d) && std::fabs(d) < 9e18) {
    return std::hash<std::int64_t>()(static_cast<std::int64_t>(d));
  }
  return std::hash<double>()(d);
}

// Combines flag values, so 4 | 1 gives 5. A double operand is cut toward zero first, so 2.9 counts
// as 2.
PdfNum PdfNum::operator|(const PdfNum& other) const {
  auto asInt = [](const Value& v) {
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v)
                                                   : static_cast<std::int64_t>(std::get<double>(v));
  };
  return PdfNum(asInt(value_) | asInt(other.value_));
}

PdfNumList::PdfNumList(std::vector<double> values) : values_(std::move(values)) {
  for (double v : values_) {
    if (!std::isfinite(v)) formatPdfNumber(v);
  }
}

// Writes the bare numbers with blanks between them and no brackets, unlike PdfArray.
void PdfNumList::output(const PdfObjectBase&, PdfStream& stream) const {
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (i > 0) stream.putByte(' ');
    putPdfNumber(stream, values_[i]);
  }
}

// ---- names and strings ----

void PdfName::output(const PdfObjectBase&, PdfStream& stream) const {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  out.reserve(value_.size());
  for (unsigned char c : value_) {
    // A leading slash is kept, but a later one would start a new name, so "/a/b" is written as
    // "/a#2fb" and "/A B" as "/A#20B". The range test must come before strchr, which would match a
    // zero byte against the string's terminator.
    bool plain =
        c >= 0x21 && c <= 0x7E && !std::strchr("#%()<>[]{}", c) && (c != '/' || out.empty());
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('#');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  stream.putString(out);
}

bool PdfName::equals(const PdfDataType& other) const {
  auto* o = dynamic_cast<const PdfName*>(&other);
  return o && o->value_ == value_;
}

std::size_t PdfName::hash() const { return std::hash<std::string>()(value_); }

PdfString::PdfString(Bytes value, PdfStringFormat format)
    : value_(std::make_shared<const Bytes>(std::move(value))), format_(format) {}

// Binary strings become two hex digits per byte. Literal strings escape parentheses and
// backslashes, which would upset the nesting, and the usual control characters; a raw carriage
// return, for example, would be read back as a line feed. Other bytes pass through unchanged.
void PdfString::output(const PdfObjectBase&, PdfStream& stream) const {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  if (format_ == PdfStringFormat::binary) {
    out.reserve(value_->size() * 2 + 2);
    out.push_back('<');
    for (std::uint8_t b : *value_) {
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
    out.push_back('>');
  } else {
    out.push_back('(');
    for (std::uint8_t b : *value_) {
      switch (b) {
        case 0x08:
          out += "\\b";
          break;
        case 0x09:
          out += "\\t";
          break;
        case 0x0A:
          out += "\\n";
          break;
        case 0x0C:
          out += "\\f";
          break;
        case 0x0D:
          out += "\\r";
          break;
        case '(':
        case ')':
        case '\\':
          out.push_back('\\');
          out.push_back(static_cast<char>(b));
          break;
        default:
          out.push_back(static_cast<char>(b));
      }
    }
    out.push_back(')');
  }
  stream.putString(out);
}

bool PdfString::equals(const PdfDataType& other) const {
  auto* o = dynamic_cast<const PdfString*>(&other);
  return o && o->value_ == value_;
}

// ---- references, arrays, dictionaries ----

void PdfIndirect::output(const PdfObjectBase&, PdfStream& stream) const {
  stream.putString(std::to_string(objectNumber_) + " " + std::to_string(generation_) + " R");
}

bool PdfIndirect::equals(const PdfDataType& other) const {
  auto* o = dynamic_cast<const PdfIndirect*>(&other);
  return o && o->objectNumber_ == objectNumber_ && o->generation_ == generation_;
}

std::size_t PdfIndirect::hash() const {
  return std::hash<int>()(objectNumber_) * 31 + std::hash<int>()(generation_);
}

std::shared_ptr<PdfArray> PdfArray::fromNum(const std::vector<double>& numbers) {
  auto array = std::make_shared<PdfArray>();
  for (double n : numbers) array->add(std::make_shared<PdfNum>(n));
  return array;
}

std::shared_ptr<PdfArray> PdfArray::fromNum(const std::vector<int>& numbers) {
  auto array = std::make_shared<PdfArray>();
  for (int n : numbers) array->add(std::make_shared<PdfNum>(n));
  return array;
}

// Stores references rather than the objects' contents, so each object must also be written on its
// own under the same number.
std::shared_ptr<PdfArray> PdfArray::fromObjects(const std::vector<const PdfObjectBase*>& objects) {
  auto array = std::make_shared<PdfArray>();
  for (auto* o : objects) array->add(o->ref());
  return array;
}

// Keeps the first of each group of equal values and preserves their order. Every value is compared
// with all those kept so far, so the cost is quadratic in the worst case.
void PdfArray::uniq() {
  if (values_.size() <= 1) return;
  std::vector<PdfDataRef> kept;
  for (auto& v : values_) {
    bool seen =
        std::any_of(kept.begin(), kept.end(), [&](const PdfDataRef& k) { return k->equals(*v); });
    if (!seen) kept.push_back(v);
  }
  values_.swap(kept);
}

namespace {
// Strings, names, dictionaries and arrays open with a delimiter that ends the preceding token by
// itself. Other values need a blank, or 1 followed by 2 would read as 12.
bool separatesWithBlank(const PdfDataType& value) {
  return !(dynamic_cast<const PdfString*>(&value) || dynamic_cast<const PdfName*>(&value) ||
           dynamic_cast<const PdfDict*>(&value) || dynamic_cast<const PdfArray*>(&value));
}
}  // namespace

// The blank depends on the element about to be written, not on the one before: 1, /A, 2 comes out
// as "[1/A 2]".
void PdfArray::output(const PdfObjectBase& object, PdfStream& stream) const {
  stream.putByte('[');
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (i > 0 && separatesWithBlank(*values_[i])) stream.putByte(' ');
    values_[i]->output(object, stream);
  }
  stream.putByte(']');
}

// Goes through set, so a repeated key keeps its first position and takes its last value.
PdfDict::PdfDict(std::vector<Entry> values) {
  for (auto& [k, v] : values) set(k, v);
}

std::shared_ptr<PdfDict> PdfDict::fromObjectMap(
    const std::vector<std::pair<std::string, const PdfObjectBase*>>& objects) {
  auto dict = std::make_shared<PdfDict>();
  for (auto& [k, o] : objects) dict->set(k, o->ref());
  return dict;
}

// Returns null when the key is absent. The search is linear, in exchange for keeping entries in
// insertion order.
PdfDataRef PdfDict::operator[](std::string_view key) const {
  for (auto& [k, v] : values_) {
    if (k == key) return v;
  }
  return nullptr;
}

// Replaces in place, so an existing key keeps its position in the output. The value must not be
// null by the time the dictionary is written, because output dereferences it.
void PdfDict::set(const std::string& key, PdfDataRef value) {
  for (auto& [k, v] : values_) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  values_.emplace_back(key, std::move(value));
}

void PdfDict::remove(std::string_view key) {
  std::erase_if(values_, [&](const Entry& e) { return e.first == key; });
}

// A key stored with a null value counts as absent.
bool PdfDict::containsKey(std::string_view key) const { return (*this)[key] != nullptr; }

// Folds other into this dictionary. Arrays are joined without duplicates, so [1 2] with [2 3]
// gives [1 2 3]; plain dictionaries merge recursively; for anything else the other side's value
// wins. Streams are replaced whole, since copying one as a plain dictionary would lose its data.
void PdfDict::merge(const PdfDict& other) {
  for (auto& [key, value] : other.values_) {
    // Holding a reference keeps the old value alive for the casts below, even once set has
    // replaced it.
    PdfDataRef mine = (*this)[key];
    auto* myArray = dynamic_cast<const PdfArray*>(mine.get());
    auto* otherArray = dynamic_cast<const PdfArray*>(value.get());
    auto* myDict = dynamic_cast<const PdfDict*>(mine.get());
    auto* otherDict = dynamic_cast<const PdfDict*>(value.get());
    if (myArray && otherArray) {
      // Values may be shared with other holders, so the join is built in a new array and the
      // original stays as it was.
      auto joined = std::make_shared<PdfArray>(myArray->values());
      for (auto& v : otherArray->values()) joined->add(v);
      joined->uniq();
      set(key, joined);
    } else if (myDict && otherDict && !dynamic_cast<const PdfDictStream*>(mine.get()) &&
               !dynamic_cast<const PdfDictStream*>(value.get())) {
      // A shallow copy for the same reason; nested dictionaries are copied in turn when the
      // recursion reaches them.
      auto merged = std::make_shared<PdfDict>(*myDict);
      merged->merge(*otherDict);
      set(key, merged);
    } else {
      set(key, value);
    }
  }
}

void PdfDict::output(const PdfObjectBase& object, PdfStream& stream) const {
  stream.putString("<<");
  for (auto& [key, value] : values_) {
    // Keys are written unescaped, so they must arrive with their leading slash and in valid name
    // syntax.
    stream.putString(key);
    // Without a blank the digits would be read as part of the key, turning /Length 5 into the name
    // /Length5.
    if (dynamic_cast<const PdfNum*>(value.get()) || dynamic_cast<const PdfIndirect*>(value.get())) {
      stream.putByte(' ');
    }
    value->output(object, stream);
  }
  stream.putString(">>");
}

// ---- streams ----

PdfDictStream::PdfDictStream(const PdfDict& dict, std::shared_ptr<const Bytes> data, bool isBinary,
                             bool encrypt, bool compress)
    : PdfDict(dict),
      data_(std::move(data)),
      isBinary_(isBinary),
      encrypt_(encrypt),
      compress_(compress) {}

// Picks the filter. Deflate is used only when it makes the data strictly smaller, so 100 bytes
// that deflate to 100 are left alone. Otherwise binary data falls back to ASCII85 and text is
// returned as the same shared buffer with an empty filter name.
PdfEncodedData encodeStreamData(const PdfSettings& settings, std::shared_ptr<const Bytes> data,
                                bool isBinary) {
  if (settings.deflate) {
    Bytes compressed = settings.deflate(*data);
    if (compressed.size() < data->size()) {
      return {std::make_shared<const Bytes>(std::move(compressed)), "/FlateDecode"};
    }
  }
  if (isBinary) {
    return {std::make_shared<const Bytes>(Ascii85Encoder::convert(*data)), "/ASCII85Decode"};
  }
  return {std::move(data), ""};
}

// The same choice for borrowed bytes. Here the unfiltered case must copy, since the result may
// outlive the span.
PdfEncodedData encodeStreamData(const PdfSettings& settings, std::span<const std::uint8_t> data,
                                bool isBinary) {
  if (settings.deflate) {
    Bytes compressed = settings.deflate(data);
    if (compressed.size() < data.size()) {
      return {std::make_shared<const Bytes>(std::move(compressed)), "/FlateDecode"};
    }
  }
  if (isBinary)
    return {std::make_shared<const Bytes>(Ascii85Encoder::convert(data)), "/ASCII85Decode"};
  return {std::make_shared<const Bytes>(data.begin(), data.end()), ""};
}

void writeStreamObject(const PdfObjectBase& object, PdfStream& stream, const PdfDict& dict,
                       const PdfEncodedData& encoded, bool encrypt) {
  // Copying keeps /Filter and /Length out of the caller's dictionary. It also slices a
  // PdfDictStream down to its entries, so the output call below writes just the dictionary and
  // does not come back here.
  PdfDict copy(dict);
  if (!encoded.filter.empty()) copy.set("/Filter", std::make_shared<PdfName>(encoded.filter));
  std::shared_ptr<const Bytes> bytes = encoded.bytes;
  // Encryption follows filtering because a reader decrypts first and then undoes the filter. It
  // may change the size, so /Length is set from the final bytes.
  if (encrypt && object.settings().encryptCallback) {
    bytes = std::make_shared<const Bytes>(object.settings().encryptCallback(*bytes, object));
  }
  copy.set("/Length", std::make_shared<PdfNum>(static_cast<std::int64_t>(bytes->size())));
  copy.PdfDict::output(object, stream);
  stream.putString("stream\n");
  stream.putBytes(*bytes);
  // The newline before endstream separates it from the data and is not counted in /Length.
  stream.putString("\nendstream");
}

void PdfDictStream::output(const PdfObjectBase& object, PdfStream& stream) const {
  PdfEncodedData encoded;
  // An existing /Filter means the data is already encoded. It is written as it stands, and the
  // empty filter name leaves that entry in place.
  if (containsKey("/Filter")) {
    encoded = {data_, ""};
  } else {
    PdfSettings settings = object.settings();
    // Deflate is switched off in a local copy of the settings, so other streams still compress.
    // Binary data then takes the ASCII85 path.
    if (!compress_) settings.deflate = nullptr;
    encoded = encodeStreamData(settings, data_, isBinary_);
  }
  writeStreamObject(object, stream, *this, encoded, encrypt_);
}

// ---- objects ----

PdfObjectBase::PdfObjectBase(int objectNumber, int generation, PdfDataRef value,
                             std::shared_ptr<const PdfSettings> settings)
    : objectNumber_(objectNumber),
      generation_(generation),
      value_(std::move(value)),
      settings_(std::move(settings)) {}

std::shared_ptr<PdfIndirect> PdfObjectBase::ref() const {
  return std::make_shared<PdfIndirect>(objectNumber_, 0);
}

// Returns the position of the object header, relative to this stream's current buffer. The body
// must end with a newline so that endobj starts on its own line; writeContent and writePrepared
// both add one.
std::size_t writeFramedObject(PdfStream& stream, int objectNumber, int generation,
                              const std::function<void(PdfStream&)>& body) {
  const std::size_t offset = stream.offset();
  stream.putString(std::to_string(objectNumber) + " " + std::to_string(generation) + " obj\n");
  body(stream);
  stream.putString("endobj\n");
  return offset;
}

std::size_t PdfObjectBase::output(PdfStream& stream) const {
  return writeFramedObject(stream, objectNumber_, generation_,
                           [this](PdfStream& out) { writeContent(out); });
}

// Writes a dictionary supplied by the caller in place of value_. The call is virtual, so a
// prepared PdfDictStream brings its data along.
void PdfObjectBase::writePrepared(PdfStream& stream, const PdfDict& prepared) const {
  prepared.output(*this, stream);
  stream.putByte('\n');
}

// An object without a value still gets its newline, giving an empty but well-framed object.
void PdfObjectBase::writeContent(PdfStream& stream) const {
  if (value_) value_->output(*this, stream);
  stream.putByte('\n');
}

// ---- ASCII85 ----

Bytes Ascii85Encoder::convert(std::span<const std::uint8_t> input) {
  const std::size_t n = input.size();
  // Upper bound: five characters per started group of four bytes plus the two-byte end marker.
  // Zero groups and a short tail use less, so the buffer is trimmed at the end. Empty input yields
  // just "~>".
  Bytes out((n + 3) / 4 * 5 + 2);
  std::size_t w = 0;
  std::size_t i = 0;
  auto encodeGroup = [&](std::uint32_t value, std::size_t keep) {
    char digits[5];
    // The remainder is the lowest digit, so digits are filled from the back; adding 33 moves 0..84
    // into the printable range '!' to 'u'.
    for (int d = 4; d >= 0; --d) {
      digits[d] = static_cast<char>(value % 85 + 33);
      value /= 85;
    }
    for (std::size_t d = 0; d < keep; ++d) out[w++] = static_cast<std::uint8_t>(digits[d]);
  };
  for (; i + 4 <= n; i += 4) {
    std::uint32_t v = (std::uint32_t{input[i]} << 24) | (std::uint32_t{input[i + 1]} << 16) |
                      (std::uint32_t{input[i + 2]} << 8) | input[i + 3];
    // The one-character form stands for four zero bytes and is valid for full groups only, so the
    // tail below never uses it.
    if (v == 0) {
      out[w++] = 'z';
    } else {
      encodeGroup(v, 5);
    }
  }
  std::size_t rest = n - i;
  if (rest > 0) {
    // The tail is padded with zero bytes, and one more digit than it has bytes is kept. A single
    // 0xFF becomes 0xFF000000, whose first two digits are both 81, giving "rr".
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      v = (v << 8) | (k < rest ? input[i + k] : 0);
    }
    encodeGroup(v, rest + 1);
  }
  out[w++] = '~';
  out[w++] = '>';
  out.resize(w);
  return out;
}

}  // namespace tp_pdf
