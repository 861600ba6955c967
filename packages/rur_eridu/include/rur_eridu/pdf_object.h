#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rur_eridu/byter.h"
#include "rur_eridu/pdf_filters.h"
#include "rur_eridu/pdf_token.h"
#include "rur_eridu/pdf_value.h"
#include "rur_eridu/reader_diagnostics.h"

namespace rur_eridu {

class StandardSecurity;

// What objects of one table share: the message sink, reference look-up and,
// in an encrypted file opened without a password, its decryption.
struct DocumentContext {
  explicit DocumentContext(ReaderDiagnostics d) : diagnostics(std::move(d)) {}
  ReaderDiagnostics diagnostics;
  std::shared_ptr<const StandardSecurity> security;
  PdfRef encryptDictionary{-1, -1};  // never decrypted
  // Follows a reference to the referenced object's value; nullptr when unknown.
  std::function<const PdfValue*(PdfRef)> lookup;
  // Throws ReadStopped when the read's caller asked it to stop (empty when
  // the read has no stop); asked inside long work: a huge value, a stream's stages.
  std::function<void()> checkStop;
  // A value with references followed (bounded); never nullptr.
  const PdfValue& resolve(const PdfValue& value) const;
  // The dictionary's entry with references followed; a null value when absent.
  const PdfValue& get(const PdfValue& dict, std::string_view key) const;
};

class PDFParsedObject {
 public:
  enum class Kind : std::uint8_t { object, xref, trailer, startXref, comment };
  PDFParsedObject(std::int64_t position, Kind kind) : position(position), kind_(kind) {}
  virtual ~PDFParsedObject() = default;
  virtual std::string toString() const = 0;
  virtual std::int32_t id() const { return -1; }
  Kind kind() const { return kind_; }
  std::int64_t position;

 private:
  Kind kind_;
};

// The entry as the kind it is, or nullptr: the table asks this of every entry
// several times, so it is a field test, not a dynamic cast.
template <typename T>
T* parsedAs(PDFParsedObject* p) {
  return p && p->kind() == T::kKind ? static_cast<T*>(p) : nullptr;
}
template <typename T>
const T* parsedAs(const PDFParsedObject* p) {
  return p && p->kind() == T::kKind ? static_cast<const T*>(p) : nullptr;
}

class PDFDictionary {
 public:
  PDFDictionary() = default;
  explicit PDFDictionary(PdfValue value) : value_(std::move(value)) {}
  // Parses the non-whitespace tokens as one value.
  explicit PDFDictionary(const std::vector<PDFToken>& tokens);

  const PdfValue& value() const { return value_; }
  // The text view: a map for a dictionary, a text for anything else, null when empty.
  const ParsedValue& parsed() const;
  std::string toString() const { return "PDFDictionary " + parsed().toText(); }

 private:
  PdfValue value_;
  bool empty_ = true;
  mutable std::optional<ParsedValue> parsed_;
  friend class PDFObject;
  friend class PDFObjecter;
  friend class PDFTrailer;
};

// Where an object's stream data lies: a span of a shared buffer.
struct StreamSpan {
  std::shared_ptr<const ByteStore> buffer;
  std::size_t start = 0;
  std::size_t length = 0;     // the data proper (by /Length or up to the end-of-line)
  std::size_t rawLength = 0;  // up to "endstream", end-of-line included
  bool present() const { return buffer != nullptr; }
};

class PDFObject : public PDFParsedObject {
 public:
  static constexpr Kind kKind = Kind::object;
  // `context` is the table's, which outlives its objects.
  PDFObject(std::int64_t position, std::int32_t id, std::int32_t gen, PdfValue value,
            StreamSpan stream, DocumentContext* context, bool imageDump);
  // From the tokens of an object's body (dictionary part, then optionally
  // "stream", its data and "endstream"); such an object has a context of its own.
  PDFObject(std::int64_t position, const Byter& numberBytes, const Byter& generationBytes,
            const std::vector<PDFToken>& tokens, bool imageDump);

  std::int32_t id() const override { return id_; }
  std::int32_t generation() const { return ver_; }
  const std::string& ref() const;
  PdfRef pdfRef() const { return {id_, ver_}; }
  // Parsed on first use from the bytes the scan found it in.
  const PdfValue& value() const { return dictionary().value(); }
  const PDFDictionary& dictionary() const;
  bool hasStream() const { return stream_ != nullptr; }
  // An empty span for an object without a stream.
  const StreamSpan& stream() const;

  const std::string& getType() const;
  // A stream whose /Type is `type` ("/XRef", "/ObjStm", ...).
  bool isStreamOfType(std::string_view type) const;
  std::vector<std::string> getReferences() const;
  // Stream data; decoded through /Filter when decode is true. Throws
  // ReaderError (filter) for a filter it does not know.
  ByteList getData(bool decode);
  // The decoded data of a document view's read in pieces handed to `take`
  // (false stops). Every filter stage's output counts: all stages together
  // give at most maxOutput bytes (`capped` when one met that cap or the
  // stream limit), the stages before the last `staged` of them; a last
  // FlateDecode hands its output on as it inflates, so stopping early saves
  // the rest of the inflation. The view's budget, not the document's output
  // limit, bounds it. Every byte decoded is added to *decoded when given.
  // Throws as getData does.
  ChunkOutcome readData(std::size_t maxOutput, const ByteSink& take,
                        std::size_t* decoded = nullptr);
  // getData(true) in pieces handed to `take` (false stops): each stage is
  // capped at the stream limit and charged to the document as getData
  // charges it, but a last FlateDecode hands its output on as it inflates,
  // so the decoded data is never held whole. Data decoded whole goes to
  // `takeWhole` when one is given, instead of to `take`. A stop is asked
  // every few MB. Throws as getData does.
  void getDataInPieces(const ByteSink& take, const std::function<void(ByteList)>& takeWhole = {});
  std::string toString() const override;
  // The file the last image dump wrote or found.
  std::optional<std::string> dumpFile() const;

  // For an object taken from an object stream: that stream's number; -1 otherwise.
  std::int32_t fromObjectStream() const { return fromObjectStream_; }

  // Reader-internal.
  void setFromObjectStream(std::int32_t stream) { fromObjectStream_ = stream; }
  void setStream(StreamSpan stream);
  // Decrypts the strings of a value parsed before the file's key was known.
  void decryptParsedValue();
  // The value is read later from `source` (kept by the table) at `start`;
  // `told` when its problems were told already (a stream's dictionary, read
  // at the scan).
  void setLazyValue(const ByteStore* source, std::size_t start, bool told = false);
  // Forgets a value read that way, to be read again when next used: a page
  // read once then costs the table only its place. Nothing may keep a
  // reference into the value (or the dictionary) across this call.
  void releaseValue() const;
  // Whether the object holds its parsed value (read, or given when built).
  bool holdsValue() const {
    return lazySource_ ? lazyRead_ : details_ && !details_->dictionary.value().isNull();
  }

 private:
  // What only an object that is looked at needs, made on first use: a table
  // holds many objects that are never read, and small entries keep the
  // table's build linear in the file size.
  struct Details {
    PDFDictionary dictionary;
    std::optional<std::string> type;
    std::string ref;
    std::size_t charged = 0;  // for the parsed value, given back when it is released
    std::optional<std::string> dumpFile;
    std::unique_ptr<DocumentContext> ownContext;  // of an object built alone
  };
  Details& details() const;
  // The value at the lazy source, its parse charged (`charged` set); its
  // problems are told the first time only.
  std::optional<PdfValue> parseLazyValue(std::size_t& charged) const;
  // What the stages of a view's read have used of the bytes it may decode.
  struct ViewRead {
    std::size_t left = 0;  // bytes the stages may still give, in all
    std::size_t staged = 0;
    std::size_t* decoded = nullptr;  // every byte decoded (work), when given
    bool cut = false;                // a stage met `left` or its cap
  };
  // The first `count` filters, each output capped at `cap` bytes. A view's
  // read (`view` given) is charged to the view's budget, not to the
  // document; a stage cut at its cap or at what the view has left (which the
  // caller names) sets view->cut instead of a message, and ends the decoding.
  // Each stage's output is charged to the document's memory before it is
  // taken, and given back once freed; the result's with it, unless
  // `heldMemory` is given: then its charge is left to the caller, who gives
  // it back when the result is freed.
  ByteList decode(std::span<const std::uint8_t> data, std::size_t count, std::size_t cap,
                  ViewRead* view = nullptr, std::size_t* heldMemory = nullptr);
  std::vector<std::string> filterNames() const;
  const PdfValue& filterParms(std::size_t i) const;
  // Whether this object's strings and stream are encrypted (the file's
  // security, not taken from an object stream, not the /Encrypt dictionary).
  bool encryptedInFile() const;
  bool keptPlain() const;
  // The name of the crypt filter the stream's first filter names, when that
  // is /Crypt.
  std::optional<std::string> ownCryptFilter() const;
  ByteList decryptedData() const;
  // Small fields first: they fill the base's padding.
  bool imageDump_;
  mutable bool lazyRead_ = false;  // the value from lazySource_ is in details_
  mutable bool lazyTold_ = false;  // its problems were told
  std::int32_t fromObjectStream_ = -1;
  std::int32_t id_;
  std::int32_t ver_;
  DocumentContext* context_ = nullptr;
  mutable std::unique_ptr<Details> details_;
  std::unique_ptr<StreamSpan> stream_;  // only for an object with a stream
  // Kept after the value is read, so that it can be released and read again.
  const ByteStore* lazySource_ = nullptr;
  std::size_t lazyStart_ = 0;
};

struct XrefInfo {
  std::int32_t id = 0;
  std::int64_t position = 0;
  std::int32_t generation = 0;
  std::string toString() const;
};

class PDFXref : public PDFParsedObject {
 public:
  static constexpr Kind kKind = Kind::xref;
  // From the section's non-whitespace tokens, "xref" first.
  PDFXref(std::int64_t position, const std::vector<PDFToken>& tokens);
  PDFXref(std::int64_t position, std::vector<XrefInfo> inUse, std::vector<XrefInfo> free);
  std::vector<XrefInfo> inUse;
  std::vector<XrefInfo> free;
  std::string toString() const override;
};

class PDFTrailer : public PDFParsedObject {
 public:
  static constexpr Kind kKind = Kind::trailer;
  PDFTrailer(std::int64_t position, PdfValue dictionary);
  PDFDictionary dictionary;
  std::string toString() const override;
};

class PDFStartXref : public PDFParsedObject {
 public:
  static constexpr Kind kKind = Kind::startXref;
  PDFStartXref(std::int64_t position, std::int64_t value)
      : PDFParsedObject(position, kKind), value(value) {}
  std::int64_t value;
  std::string toString() const override {
    return "PDFStartXref{position: " + std::to_string(position) + ", " + std::to_string(value) +
           "}";
  }
};

class PDFComment : public PDFParsedObject {
 public:
  static constexpr Kind kKind = Kind::comment;
  PDFComment(std::int64_t position, std::string text)
      : PDFParsedObject(position, kKind), text(std::move(text)) {}
  std::string text;
  std::string toString() const override {
    return "PDFComment{position: " + std::to_string(position) + ", " + text + "}";
  }
};

namespace Alm {
// The integer before the first "." of the text, -1 when that is no integer.
std::int64_t any2int(const std::string& text);
// A map holding "/Filter".
bool isMap(const ParsedValue& value);
}  // namespace Alm

}  // namespace rur_eridu
