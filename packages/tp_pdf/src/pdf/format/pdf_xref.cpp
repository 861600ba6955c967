/*
 * Writes a whole PDF file: header, objects, cross-reference section, trailer and end marker. The
 * table collects objects with their prepared dictionaries and passes them to a file writer, which
 * must be called in the order begin, add, finish. The writer notes each object's offset as it
 * goes, and finish turns those notes into a cross-reference stream for PDF 1.5 or a text table
 * otherwise. When a sink is set, the buffer is handed to it in pieces, and a running base keeps
 * the offsets relative to the whole file.
 */
#include <algorithm>
#include <cstdio>
#include <thread>

#include "tp_pdf/pdf_xref.h"

namespace tp_pdf {

bool PdfXref::equals(const PdfDataType& other) const {
  auto* o = dynamic_cast<const PdfXref*>(&other);
  return o && o->offset == offset;
}

std::string PdfXref::toString() const {
  return std::to_string(objectNumber_) + " " + std::to_string(generation_) + " obj " +
         (type == PdfCrossRefEntryType::inUse ? "inUse" : "free") + " " + std::to_string(offset);
}

namespace {
const std::uint8_t kBinaryMarker[] = {0x25, 0xC2, 0xA5, 0xC2, 0xB1, 0xC3, 0xAB, 0x0A};

// Subsection list of the cross-reference stream: starts with object 0.
std::vector<int> subsections(const std::vector<PdfXref>& sorted) {
  // The list holds pairs of first number and count. Objects 1, 2 and 5 give 0 3 5 1: numbers 0 to
  // 2, where 0 is the free entry, then 5 alone. The input must be sorted by object number.
  std::vector<int> index{0};
  int c = 0;
  int d = 0;
  for (auto& entry : sorted) {
    int e = entry.objectNumber();
    if (e != c + 1) {
      index.push_back(c - d + 1);
      index.push_back(e);
      d = e;
    }
    c = e;
  }
  index.push_back(c - d + 1);
  return index;
}

class XrefStreamObject : public PdfObjectBase {
 public:
  using PdfObjectBase::PdfObjectBase;
};
}  // namespace

void EventLoopBalancer::start() {
  started_ = std::chrono::steady_clock::now();
  running_ = true;
}

// Sleeps 1 ms once more than 3 ms have passed since the start or the last pause, then restarts the
// clock. It is polled between objects, so a single long object is not interrupted.
void EventLoopBalancer::yieldIfNeeded() {
  if (!running_) return;
  if (std::chrono::steady_clock::now() - started_ > std::chrono::milliseconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    started_ = std::chrono::steady_clock::now();
  }
}

void EventLoopBalancer::stop() { running_ = false; }

// Keeps a plain pointer, so the object must outlive the table's last output; prepared is
// dereferenced there and must not be null.
void PdfXrefTable::add(const PdfObjectBase& object, std::shared_ptr<PdfDict> prepared) {
  objects_.emplace_back(&object, std::move(prepared));
}

void PdfXrefTable::output(const PdfObjectBase& catalog, PdfStream& stream,
                          const PdfSettings& settings) const {
  write(catalog, stream, settings, nullptr);
}

// Runs on the calling thread and returns when all is written. It differs from output only in the
// pauses between objects.
void PdfXrefTable::outputAsync(const PdfObjectBase& catalog, PdfStream& stream,
                               const PdfSettings& settings) const {
  EventLoopBalancer balancer;
  balancer.start();
  write(catalog, stream, settings, &balancer);
  balancer.stop();
}

void PdfXrefTable::write(const PdfObjectBase& catalog, PdfStream& stream,
                         const PdfSettings& settings, EventLoopBalancer* balancer) const {
  PdfFileWriter writer(stream);
  writer.begin(settings);
  for (auto& [object, prepared] : objects_) {
    if (balancer) balancer->yieldIfNeeded();
    writer.add(*object, *prepared);
  }
  if (balancer) balancer->yieldIfNeeded();
  writer.finish(catalog, trailer, lastObjectNumber_, settings);
}

// ---- PdfFileWriter ----

PdfFileWriter::PdfFileWriter(PdfStream& stream, PdfByteSink sink, std::size_t chunk)
    : stream_(&stream), sink_(std::move(sink)), chunk_(chunk) {}

// Must come first, as the version line has to open the file.
void PdfFileWriter::begin(const PdfSettings& settings) {
  stream_->putString(settings.version == PdfVersion::pdf_1_5 ? "%PDF-1.5\n" : "%PDF-1.4\n");
  stream_->putBytes(kBinaryMarker);
  stream_->putComment(kComment);
}

// The offset returned by the framing counts from the start of the current buffer; base_ adds the
// bytes already drained, giving the position in the file.
void PdfFileWriter::add(const PdfObjectBase& object, const PdfDict& prepared) {
  const std::size_t offset =
      base_ + writeFramedObject(*stream_, object.objectNumber(), object.generation(),
                                [&](PdfStream& out) { object.writePrepared(out, prepared); });
  entries_.emplace_back(object.objectNumber(), 0, offset);
  // Checked after a complete object, so chunk_ is a threshold and not a limit: a piece can be
  // larger by most of one object.
  if (sink_ && stream_->offset() >= chunk_) drain();
}

// Without a sink this does nothing and the bytes stay in the stream. base_ grows by exactly what
// left the buffer, which keeps later offsets right.
void PdfFileWriter::drain() {
  if (!sink_ || stream_->offset() == 0) return;
  const Bytes bytes = stream_->take();
  sink_(bytes);
  base_ += bytes.size();
}

// Works on a copy of the trailer, so the caller's dictionary gains no /Root or /Size. The final
// drain hands over whatever is left, even below the threshold.
void PdfFileWriter::finish(const PdfObjectBase& catalog, const PdfDict& trailer,
                           int lastObjectNumber, const PdfSettings& settings) {
  PdfDict trailerCopy(trailer);
  trailerCopy.set("/Root", catalog.ref());
  const std::size_t xrefOffset = settings.version == PdfVersion::pdf_1_5
                                     ? writeXrefStream(trailerCopy, lastObjectNumber, settings)
                                     : writeXrefTable(trailerCopy, lastObjectNumber);
  stream_->putString("startxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n");
  drain();
}

std::size_t PdfFileWriter::writeXrefStream(PdfDict& trailer, int lastObjectNumber,
                                           const PdfSettings& settings) {
  // Takes the entries out of the writer, so finish can serve one file only.
  std::vector<PdfXref> entries = std::move(entries_);
  const std::size_t a = offset();
  std::sort(entries.begin(), entries.end(),
            [](const PdfXref& l, const PdfXref& r) { return l.objectNumber() < r.objectNumber(); });
  int largest = entries.empty() ? 0 : entries.back().objectNumber();
  // The stream is itself an object and needs an unused number: with last 7 and largest 5 it gets
  // 7, with last 3 and largest 5 it gets 6. Its own entry is added to the list with offset a.
  int n = std::max(lastObjectNumber, largest + 1);
  entries.emplace_back(n, 0, a);

  trailer.set("/Type", std::make_shared<PdfName>("/XRef"));
  trailer.set("/Size", std::make_shared<PdfNum>(n + 1));
  std::vector<int> index = subsections(entries);
  // /Index may be left out when one run covers 0 to n, since that is the default a reader assumes.
  if (!(index.size() == 2 && index[0] == 0 && index[1] == n + 1)) {
    trailer.set("/Index", PdfArray::fromNum(index));
  }
  // The stream is written last, so a is the largest offset and sets the field width for all
  // entries. At 70000 (0x11170) three bytes are needed.
  int w = 1;
  while (w < 8 && (a >> (8 * w)) != 0) ++w;
  trailer.set("/W", PdfArray::fromNum(std::vector<int>{1, w, 1}));

  const std::size_t record = 1 + static_cast<std::size_t>(w) + 1;
  // One extra record at the front stays zero and serves as the free entry for object 0.
  auto data = std::make_shared<Bytes>((entries.size() + 1) * record, 0);
  std::size_t pos = record;
  for (auto& entry : entries) {
    (*data)[pos] = entry.type == PdfCrossRefEntryType::inUse ? 1 : 0;
    // High byte first, as the format requires: 70000 in three bytes is 01 11 70.
    for (int k = 0; k < w; ++k) {
      (*data)[pos + 1 + k] = static_cast<std::uint8_t>(entry.offset >> (8 * (w - 1 - k)));
    }
    (*data)[pos + 1 + w] = static_cast<std::uint8_t>(entry.generation());
    pos += record;
  }
  auto settingsCopy = std::make_shared<PdfSettings>(settings);
  // Left unencrypted, because a reader needs it before it can find anything else. Not marking it
  // as binary means raw bytes, not ASCII85, when deflate does not help.
  auto value = std::make_shared<PdfDictStream>(trailer, std::move(data), false, false, true);
  XrefStreamObject object(n, 0, value, settingsCopy);
  object.output(*stream_);
  return a;
}

std::size_t PdfFileWriter::writeXrefTable(PdfDict& trailer, int lastObjectNumber) {
  std::vector<PdfXref> entries = std::move(entries_);
  const std::size_t offset = this->offset();
  stream_->putString("xref\n");
  std::sort(entries.begin(), entries.end(),
            [](const PdfXref& l, const PdfXref& r) { return l.objectNumber() < r.objectNumber(); });
  // The table opens with object 0, the head of the free list, whose generation is 65535 by
  // convention.
  std::vector<PdfXref> block{PdfXref(0, 65535, 0, PdfCrossRefEntryType::free)};
  int firstNumber = 0;
  auto writeBlock = [&]() {
    stream_->putString(std::to_string(firstNumber) + " " + std::to_string(block.size()) + "\n");
    for (auto& e : block) {
      char line[32];
      std::snprintf(line, sizeof line, "%010zu %05d %s\n", e.offset, e.generation(),
                    e.type == PdfCrossRefEntryType::inUse ? "n " : "f ");
      stream_->putString(line);  // 20 bytes per entry
    }
  };
  int c = 0;
  for (auto& entry : entries) {
    // A gap in the numbers closes the current block. Objects 1, 2 and 5 give a block "0 3" and a
    // block "5 1".
    if (entry.objectNumber() != c + 1) {
      writeBlock();
      block.clear();
      firstNumber = entry.objectNumber();
    }
    block.push_back(entry);
    c = entry.objectNumber();
  }
  // The last block is still pending here; with no objects at all it is the lone free entry.
  writeBlock();
  int largest = entries.empty() ? 0 : entries.back().objectNumber();
  stream_->putString("trailer\n");
  // /Size is one more than the highest number in use, or the caller's lastObjectNumber if that is
  // greater.
  trailer.set("/Size", std::make_shared<PdfNum>(std::max(lastObjectNumber, largest + 1)));
  PdfDict copy(trailer);
  // Dictionary output needs an owning object for its settings; no framing is written, so the
  // number 0 never appears in the file.
  XrefStreamObject scratch(0, 0, nullptr, std::make_shared<PdfSettings>());
  copy.output(scratch, *stream_);
  stream_->putByte('\n');
  return offset;
}

}  // namespace tp_pdf
