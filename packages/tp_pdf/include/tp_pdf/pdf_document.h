// The object level of the writer: the document that numbers and owns every
// object, the catalog, the page list, pages and their content streams. The
// file output below it (pdf_xref.h) knows nothing of documents.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "tp_pdf/pdf_data_types.h"
#include "tp_pdf/pdf_graphics.h"
#include "tp_pdf/pdf_xref.h"

namespace tp_pdf {

class PdfDocument;
class PdfPage;
class PdfPageList;
class PdfCatalog;

enum class PdfPageMode { none, outlines, thumbs, fullscreen };
enum class PdfPageRotation { none, rotate90, rotate180, rotate270 };
std::string toString(PdfPageMode m);
std::string toString(PdfPageRotation r);

// What one save knows beyond the objects themselves: the in-use flags cleared
// by earlier preparations. Kept apart so a save leaves the document as it was.
struct PdfSaveState {
  std::unordered_set<int> notInUse;
  bool isInUse(int objectNumber) const { return notInUse.count(objectNumber) == 0; }
};

class PdfObject : public PdfObjectBase {
 public:
  PdfObject(PdfDocument& document, std::shared_ptr<PdfDict> params);

  PdfDocument& document() const { return *document_; }
  PdfDict& params() { return *params_; }
  const PdfDict& params() const { return *params_; }
  bool inUse = true;

  // The dictionary as this save writes it; the object keeps its own.
  virtual std::shared_ptr<PdfDict> prepare(PdfSaveState& state) const;
  std::string toString() const;
  // Called once the object is in a streamed file: drops data only the file
  // needed (stream bytes); its number and dictionary stay for references.
  virtual void releaseWritten() {}

 protected:
  virtual std::string kindName() const { return "PdfObject"; }

 private:
  PdfDocument* document_;
  std::shared_ptr<PdfDict> params_;
};

class PdfPageList : public PdfObject {
 public:
  explicit PdfPageList(PdfDocument& document);
  const std::vector<PdfPage*>& pages() const { return pages_; }
  void addPage(PdfPage& page) { pages_.push_back(&page); }
  std::shared_ptr<PdfDict> prepare(PdfSaveState& state) const override;

 protected:
  std::string kindName() const override { return "PdfPageList"; }

 private:
  std::vector<PdfPage*> pages_;
};

class PdfCatalog : public PdfObject {
 public:
  PdfCatalog(PdfDocument& document, PdfPageList& pageList);
  PdfPageList& pageList() const { return *pageList_; }
  PdfPageMode pageMode = PdfPageMode::none;
  std::shared_ptr<PdfDict> prepare(PdfSaveState& state) const override;

 protected:
  std::string kindName() const override { return "PdfCatalog"; }

 private:
  PdfPageList* pageList_;
};

// An object with a byte buffer of its own, written as a PDF stream.
class PdfObjectStream : public PdfObject {
 public:
  explicit PdfObjectStream(PdfDocument& document, bool isBinary = false,
                           std::optional<std::string> type = std::nullopt);
  PdfStream& buffer() { return buffer_; }
  const PdfStream& buffer() const { return buffer_; }
  bool isBinary() const { return isBinary_; }
  // Encodes the buffer now (deflate or ASCII85, as the stream writer would)
  // and frees it, so big data is not held raw until the save.
  void seal();
  // Seals with the given data in place of the buffer (saves a copy of big data).
  void sealData(Bytes data);
  // Seals with data already encoded by encodeStreamData on this document's
  // settings (made on another thread, for instance): the same bytes as sealData.
  void sealEncoded(PdfEncodedData encoded);
  bool sealed() const { return sealed_.has_value(); }
  void releaseWritten() override;
  void writePrepared(PdfStream& stream, const PdfDict& prepared) const override;
  void writeContent(PdfStream& stream) const override;

 protected:
  std::string kindName() const override { return "PdfObjectStream"; }

 private:
  PdfStream buffer_;
  bool isBinary_;
  std::optional<PdfEncodedData> sealed_;
};

class PdfXObject : public PdfObjectStream {
 public:
  explicit PdfXObject(PdfDocument& document);

 protected:
  std::string kindName() const override { return "PdfXObject"; }
};

class PdfPage : public PdfObject {
 public:
  PdfPage(PdfDocument& document, const PdfPageFormat& pageFormat);

  PdfPageFormat pageFormat;
  PdfPageRotation rotation = PdfPageRotation::none;
  bool drawnOn = false;

  // A new content stream and a graphics writer on it.
  PdfGraphics& getGraphics();
  // Registers an image under "/I<number>" unless that name is present.
  void addXObject(PdfXObject& image);

  const std::vector<PdfObjectStream*>& contents() const { return contents_; }
  const std::vector<std::pair<std::string, PdfObject*>>& xObjects() const { return xObjects_; }
  std::shared_ptr<PdfDict> prepare(PdfSaveState& state) const override;

 protected:
  std::string kindName() const override { return "PdfPage"; }

 private:
  std::shared_ptr<PdfDict> prepareResources() const;

  std::vector<PdfObjectStream*> contents_;
  std::vector<std::unique_ptr<PdfGraphics>> contentGraphics_;
  std::vector<std::pair<std::string, PdfObject*>> fonts_, shadings_, patterns_, xObjects_;
};

// The local time text that seeds the document ID (ISO 8601, no zone).
using PdfClock = std::function<std::string()>;
// Fills the span with secure random bytes.
using PdfRandomSource = std::function<void(std::span<std::uint8_t>)>;

// zlib format, level 6, window 15, memory level 8, default strategy.
Bytes defaultDeflate(std::span<const std::uint8_t> data);
std::string defaultClock();
void defaultRandom(std::span<std::uint8_t> out);

struct PdfDocumentOptions {
  PdfDeflate deflate = defaultDeflate;
  PdfClock clock = defaultClock;
  PdfRandomSource random = defaultRandom;
};

class PdfDocument {
 public:
  explicit PdfDocument(PdfDocumentOptions options = {});
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  int genSerial() { return nextSerial_++; }
  int nextSerial() const { return nextSerial_; }
  // Process-wide number of this document, so caches never mistake a new
  // document for a freed one at the same address.
  std::uint64_t serialNumber() const { return serialNumber_; }
  PdfCatalog& catalog() const { return *catalog_; }
  const std::shared_ptr<const PdfSettings>& settings() const { return settings_; }
  const std::string& version() const { return version_; }
  const std::vector<std::unique_ptr<PdfObject>>& objects() const { return objects_; }

  // Creates an object of this document; it takes the next number.
  template <class T, class... Args>
  T& make(Args&&... args) {
    auto object = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& result = *object;
    objects_.push_back(std::move(object));
    return result;
  }

  // Serialises the document synchronously; the document is not changed
  // (only its ID is fixed on first use), so a second save gives the same bytes.
  // Callers already run off the UI thread, so no worker of its own is needed
  // and the toolkit's test-run variable changes nothing.
  // balanced selects the output that pauses every 3 ms (same bytes).
  Bytes save(bool balanced = false) const;
  const Bytes& documentID() const;

  // Streamed output, for documents too long to hold: beginStreaming writes
  // the header to the sink; flushStreaming writes every finished object made
  // since the last flush (all but the page list and the catalog) and drops
  // their stream data; finishStreaming writes the page list, the catalog and
  // the cross-reference section. Objects must not change once flushed, and a
  // streamed document cannot also be saved. The sink may throw to stop.
  void beginStreaming(PdfByteSink sink);
  void flushStreaming();
  void finishStreaming();
  bool streaming() const { return streamWriter_ != nullptr; }

 private:
  void write(PdfStream& stream, bool balanced) const;
  PdfDict trailer() const;

  PdfDocumentOptions options_;
  int nextSerial_ = 1;
  std::uint64_t serialNumber_;
  std::vector<std::unique_ptr<PdfObject>> objects_;
  PdfCatalog* catalog_ = nullptr;
  std::shared_ptr<const PdfSettings> settings_;
  std::string version_ = "1.7";
  mutable std::optional<Bytes> documentID_;
  std::unique_ptr<PdfStream> streamBuffer_;
  std::unique_ptr<PdfFileWriter> streamWriter_;
  PdfSaveState streamState_;
  std::size_t streamed_ = 0;
};

}  // namespace tp_pdf
