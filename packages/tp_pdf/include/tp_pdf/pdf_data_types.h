// The values a PDF file is made of, the byte buffer they are written into and
// the framing of a numbered object. Every byte the writer emits passes here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tp_pdf {

using Bytes = std::vector<std::uint8_t>;

// The writer's exception; what() is "PdfException: " + message.
class PdfException : public std::runtime_error {
 public:
  explicit PdfException(const std::string& message);
  const std::string& message() const { return message_; }
  std::string toString() const { return what(); }

 private:
  std::string message_;
};

// Growable output buffer (not a PDF stream object).
class PdfStream {
 public:
  static constexpr std::size_t kInitialCapacity = 65536;

  PdfStream();
  void putByte(std::uint8_t byte);
  void putBytes(std::span<const std::uint8_t> bytes);
  // Each code unit cut to its low 8 bits; the writer only emits ASCII.
  void putString(std::string_view text);
  void putComment(std::string_view text);
  Bytes output() const;
  // Moves the bytes out (no copy); the stream is empty afterwards.
  Bytes take();

  std::size_t offset() const { return buffer_.size(); }
  std::size_t capacity() const { return buffer_.capacity(); }
  const std::uint8_t* data() const { return buffer_.data(); }

 private:
  void ensure(std::size_t k);
  // Reserved, not zero-filled: big pages are only touched when written.
  Bytes buffer_;
};

enum class PdfVersion { pdf_1_4, pdf_1_5 };
enum class PdfStringFormat { binary, literal };
std::string toString(PdfVersion v);
std::string toString(PdfStringFormat f);

class PdfObjectBase;

using PdfDeflate = std::function<Bytes(std::span<const std::uint8_t>)>;
using PdfEncryptionHook = std::function<Bytes(std::span<const std::uint8_t>, const PdfObjectBase&)>;

struct PdfSettings {
  PdfDeflate deflate;  // empty: no stream is compressed
  PdfEncryptionHook encryptCallback;
  PdfVersion version = PdfVersion::pdf_1_5;
};

class PdfDataType {
 public:
  virtual ~PdfDataType() = default;
  virtual void output(const PdfObjectBase& object, PdfStream& stream) const = 0;
  std::string toString() const;
  // Identity by default: containers compare equal only to themselves.
  virtual bool equals(const PdfDataType& other) const { return this == &other; }
  virtual std::size_t hash() const;
};

// A written value as the containers hold it; the reader's parsed PdfValue is
// another type.
using PdfDataRef = std::shared_ptr<const PdfDataType>;

// Formats a number the way every operand and dictionary value is written:
// integers in decimal, reals with at most 5 decimals and no trailing zeros.
// Throws PdfException for a non-finite real.
std::string formatPdfNumber(double value);
void putPdfNumber(PdfStream& stream, double value);
// Exactly `decimals` digits after the point, ties away from zero.
std::string formatFixed(double value, int decimals);
void putPdfNumber(PdfStream& stream, std::int64_t value);

class PdfNum : public PdfDataType {
 public:
  using Value = std::variant<std::int64_t, double>;
  explicit PdfNum(int value) : value_(std::int64_t{value}) {}
  explicit PdfNum(std::int64_t value) : value_(value) {}
  explicit PdfNum(double value);
  const Value& value() const { return value_; }
  bool isInt() const { return std::holds_alternative<std::int64_t>(value_); }
  void output(const PdfObjectBase& object, PdfStream& stream) const override;
  bool equals(const PdfDataType& other) const override;
  std::size_t hash() const override;
  PdfNum operator|(const PdfNum& other) const;

 private:
  Value value_;
};

class PdfNumList : public PdfDataType {
 public:
  explicit PdfNumList(std::vector<double> values);
  const std::vector<double>& values() const { return values_; }
  void output(const PdfObjectBase& object, PdfStream& stream) const override;

 private:
  std::vector<double> values_;
};

class PdfName : public PdfDataType {
 public:
  explicit PdfName(std::string value) : value_(std::move(value)) {}
  const std::string& value() const { return value_; }
  void output(const PdfObjectBase& object, PdfStream& stream) const override;
  bool equals(const PdfDataType& other) const override;
  std::size_t hash() const override;

 private:
  std::string value_;
};

class PdfString : public PdfDataType {
 public:
  PdfString(Bytes value, PdfStringFormat format);
  const Bytes& value() const { return *value_; }
  PdfStringFormat format() const { return format_; }
  void output(const PdfObjectBase& object, PdfStream& stream) const override;
  bool equals(const PdfDataType& other) const override;

 private:
  std::shared_ptr<const Bytes> value_;
  PdfStringFormat format_;
};

class PdfIndirect : public PdfDataType {
 public:
  PdfIndirect(int objectNumber, int generation)
      : objectNumber_(objectNumber), generation_(generation) {}
  int objectNumber() const { return objectNumber_; }
  int generation() const { return generation_; }
  void output(const PdfObjectBase& object, PdfStream& stream) const override;
  bool equals(const PdfDataType& other) const override;
  std::size_t hash() const override;

 protected:
  int objectNumber_;
  int generation_;
};

class PdfArray : public PdfDataType {
 public:
  PdfArray() = default;
  explicit PdfArray(std::vector<PdfDataRef> values) : values_(std::move(values)) {}
  static std::shared_ptr<PdfArray> fromNum(const std::vector<double>& numbers);
  static std::shared_ptr<PdfArray> fromNum(const std::vector<int>& numbers);
  static std::shared_ptr<PdfArray> fromObjects(const std::vector<const PdfObjectBase*>& objects);

  const std::vector<PdfDataRef>& values() const { return values_; }
  void add(PdfDataRef value) { values_.push_back(std::move(value)); }
  void uniq();
  void output(const PdfObjectBase& object, PdfStream& stream) const override;

 private:
  std::vector<PdfDataRef> values_;
};

class PdfDict : public PdfDataType {
 public:
  using Entry = std::pair<std::string, PdfDataRef>;
  PdfDict() = default;
  explicit PdfDict(std::vector<Entry> values);
  static std::shared_ptr<PdfDict> fromObjectMap(
      const std::vector<std::pair<std::string, const PdfObjectBase*>>& objects);

  PdfDataRef operator[](std::string_view key) const;
  // Inserts at the end or replaces in place.
  void set(const std::string& key, PdfDataRef value);
  void remove(std::string_view key);
  bool containsKey(std::string_view key) const;
  bool isEmpty() const { return values_.empty(); }
  const std::vector<Entry>& values() const { return values_; }
  // Merges other into this one; nested arrays and dictionaries are copied, so
  // values shared with other dictionaries are never changed.
  void merge(const PdfDict& other);
  void output(const PdfObjectBase& object, PdfStream& stream) const override;

 private:
  std::vector<Entry> values_;
};

class PdfDictStream : public PdfDict {
 public:
  PdfDictStream(const PdfDict& dict, std::shared_ptr<const Bytes> data, bool isBinary, bool encrypt,
                bool compress);
  const Bytes& data() const { return *data_; }
  bool isBinary() const { return isBinary_; }
  void output(const PdfObjectBase& object, PdfStream& stream) const override;

 private:
  std::shared_ptr<const Bytes> data_;
  bool isBinary_;
  bool encrypt_;
  bool compress_;
};

// Stream data after the filter choice of the stream writer: the bytes to write
// and the /Filter name that goes with them (empty: none).
struct PdfEncodedData {
  std::shared_ptr<const Bytes> bytes;
  std::string filter;
};
PdfEncodedData encodeStreamData(const PdfSettings& settings, std::shared_ptr<const Bytes> data,
                                bool isBinary);
// The same for data that stays the caller's (copied only when stored as is).
PdfEncodedData encodeStreamData(const PdfSettings& settings, std::span<const std::uint8_t> data,
                                bool isBinary);

// Writes dict + /Filter + /Length, "stream", the bytes and "endstream".
void writeStreamObject(const PdfObjectBase& object, PdfStream& stream, const PdfDict& dict,
                       const PdfEncodedData& encoded, bool encrypt);

// The one framing of a numbered object: "<n> <g> obj\n", the body, "endobj\n".
// Answers the offset of the object's first byte in the stream.
std::size_t writeFramedObject(PdfStream& stream, int objectNumber, int generation,
                              const std::function<void(PdfStream&)>& body);

class PdfObjectBase {
 public:
  PdfObjectBase(int objectNumber, int generation, PdfDataRef value,
                std::shared_ptr<const PdfSettings> settings);
  virtual ~PdfObjectBase() = default;
  PdfObjectBase(const PdfObjectBase&) = delete;
  PdfObjectBase& operator=(const PdfObjectBase&) = delete;

  int objectNumber() const { return objectNumber_; }
  int generation() const { return generation_; }
  const PdfDataRef& value() const { return value_; }
  const PdfSettings& settings() const { return *settings_; }
  std::shared_ptr<PdfIndirect> ref() const;

  // Writes the framed object; returns the offset of its first byte.
  std::size_t output(PdfStream& stream) const;
  virtual void writeContent(PdfStream& stream) const;
  // Writes a prepared dictionary as this object's value and a line feed
  // (objects with a buffer of their own add it as the stream's data).
  virtual void writePrepared(PdfStream& stream, const PdfDict& prepared) const;

 protected:
  int objectNumber_;
  int generation_;
  PdfDataRef value_;
  std::shared_ptr<const PdfSettings> settings_;
};

class Ascii85Encoder {
 public:
  static Bytes convert(std::span<const std::uint8_t> input);
};

}  // namespace tp_pdf
