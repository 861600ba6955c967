// The file level of the writer: the header, numbered objects as they come,
// the cross-reference section and the trailer. It sees objects only through
// PdfObjectBase, so it knows nothing of documents, pages or images.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tp_pdf/pdf_data_types.h"

namespace tp_pdf {

enum class PdfCrossRefEntryType { free, inUse };

class PdfXref : public PdfIndirect {
 public:
  PdfXref(int objectNumber, int generation, std::size_t offset,
          PdfCrossRefEntryType type = PdfCrossRefEntryType::inUse)
      : PdfIndirect(objectNumber, generation), offset(offset), type(type) {}
  std::size_t offset;
  PdfCrossRefEntryType type;
  bool equals(const PdfDataType& other) const override;
  std::size_t hash() const override { return offset; }
  std::string toString() const;
};

// Paces a long output: after more than 3 ms of work it pauses for 1 ms.
// The writer runs in a worker with no event loop, so pausing is all it does.
class EventLoopBalancer {
 public:
  void start();
  void yieldIfNeeded();
  void stop();

 private:
  std::chrono::steady_clock::time_point started_{};
  bool running_ = false;
};

// Where a streamed file's bytes go, in order; it throws to stop the output.
using PdfByteSink = std::function<void(std::span<const std::uint8_t>)>;

// Writes one file: begin() puts the header, add() frames each object and
// notes its offset, finish() puts the cross-reference section and trailer.
// Without a sink everything stays in the stream; with one, the stream is
// handed to the sink whenever it passes `chunk` bytes, so a long file is
// never held whole.
class PdfFileWriter {
 public:
  static constexpr const char* kComment = "ardentis PDF writer";

  PdfFileWriter(PdfStream& stream, PdfByteSink sink = nullptr, std::size_t chunk = 1 << 20);

  void begin(const PdfSettings& settings);
  void add(const PdfObjectBase& object, const PdfDict& prepared);
  // lastObjectNumber: the next number the document would hand out.
  void finish(const PdfObjectBase& catalog, const PdfDict& trailer, int lastObjectNumber,
              const PdfSettings& settings);
  // Hands what the stream holds to the sink (nothing without a sink).
  void drain();
  std::size_t offset() const { return base_ + stream_->offset(); }

 private:
  std::size_t writeXrefStream(PdfDict& trailer, int lastObjectNumber, const PdfSettings& settings);
  std::size_t writeXrefTable(PdfDict& trailer, int lastObjectNumber);

  PdfStream* stream_;
  PdfByteSink sink_;
  std::size_t chunk_;
  std::size_t base_ = 0;
  std::vector<PdfXref> entries_;
};

// The file writer of one whole save into a stream.
class PdfXrefTable {
 public:
  explicit PdfXrefTable(int lastObjectNumber) : lastObjectNumber_(lastObjectNumber) {}
  PdfDict trailer;
  // Objects to write with their prepared dictionaries, in writing order.
  void add(const PdfObjectBase& object, std::shared_ptr<PdfDict> prepared);
  void output(const PdfObjectBase& catalog, PdfStream& stream, const PdfSettings& settings) const;
  void outputAsync(const PdfObjectBase& catalog, PdfStream& stream,
                   const PdfSettings& settings) const;

  static constexpr const char* kComment = PdfFileWriter::kComment;

 private:
  void write(const PdfObjectBase& catalog, PdfStream& stream, const PdfSettings& settings,
             EventLoopBalancer* balancer) const;

  int lastObjectNumber_;
  std::vector<std::pair<const PdfObjectBase*, std::shared_ptr<PdfDict>>> objects_;
};

}  // namespace tp_pdf
