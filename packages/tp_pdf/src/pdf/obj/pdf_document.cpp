/*
 * Builds the object graph of a PDF document and turns it into bytes, either in one pass through
 * write() or piece by piece through the streaming calls. Each object holds a parameter dictionary,
 * and prepare() fills late entries such as /Kids, /Contents and /Resources into a copy, so the
 * stored one stays unchanged. A page must be prepared before its content streams, because an
 * undrawn page marks them as not in use in the shared save state. Streaming runs beginStreaming(),
 * any number of flushStreaming() calls, then finishStreaming(), and rules out a later save().
 */
#include "tp_pdf/pdf_document.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace tp_pdf {

std::string toString(PdfPageMode m) {
  // The enumerator value indexes the table, so the names must keep the order and number of the
  // enumerators.
  static const char* kNames[] = {"none", "outlines", "thumbs", "fullscreen"};
  return std::string("PdfPageMode.") + kNames[static_cast<int>(m)];
}

std::string toString(PdfPageRotation r) {
  static const char* kNames[] = {"none", "rotate90", "rotate180", "rotate270"};
  return std::string("PdfPageRotation.") + kNames[static_cast<int>(r)];
}

// ---- PdfObject ----

PdfObject::PdfObject(PdfDocument& document, std::shared_ptr<PdfDict> params)
    : PdfObjectBase(document.genSerial(), 0, params, document.settings()),
      document_(&document),
      params_(std::move(params)) {}

std::shared_ptr<PdfDict> PdfObject::prepare(PdfSaveState&) const {
  return std::make_shared<PdfDict>(*params_);
}

std::string PdfObject::toString() const { return kindName() + " " + params_->toString(); }

namespace {
std::shared_ptr<PdfDict> typedDict(const std::string& type) {
  auto dict = std::make_shared<PdfDict>();
  dict->set("/Type", std::make_shared<PdfName>(type));
  return dict;
}
}  // namespace

PdfPageList::PdfPageList(PdfDocument& document) : PdfObject(document, typedDict("/Pages")) {}

// Rebuilds /Kids and /Count from pages_ on each call. The result is complete just for the pages
// added so far, which is why streaming prepares this object last.
std::shared_ptr<PdfDict> PdfPageList::prepare(PdfSaveState&) const {
  auto dict = std::make_shared<PdfDict>(params());
  auto kids = std::make_shared<PdfArray>();
  for (auto* page : pages_) kids->add(page->ref());
  dict->set("/Kids", kids);
  dict->set("/Count", std::make_shared<PdfNum>(static_cast<int>(pages_.size())));
  return dict;
}

PdfCatalog::PdfCatalog(PdfDocument& document, PdfPageList& pageList)
    : PdfObject(document, typedDict("/Catalog")), pageList_(&pageList) {}

std::shared_ptr<PdfDict> PdfCatalog::prepare(PdfSaveState&) const {
  auto dict = std::make_shared<PdfDict>(params());
  dict->set("/Version", std::make_shared<PdfName>("/" + document().version()));
  dict->set("/Pages", pageList_->ref());
  dict->set("/PageMode", std::make_shared<PdfName>("/UseNone"));
  return dict;
}

// ---- streams ----

PdfObjectStream::PdfObjectStream(PdfDocument& document, bool isBinary,
                                 std::optional<std::string> type)
    : PdfObject(document, type ? typedDict(*type) : std::make_shared<PdfDict>()),
      isBinary_(isBinary) {}

// Encodes what has been drawn so far. A second call returns at once; otherwise the buffer, empty
// by then, would replace the sealed data.
void PdfObjectStream::seal() {
  if (sealed_) return;
  sealData(buffer_.take());
}

void PdfObjectStream::sealData(Bytes bytes) {
  auto data = std::make_shared<const Bytes>(std::move(bytes));
  buffer_.take();  // frees the reserve too
  // A /Filter entry means the bytes are already encoded, as with JPEG data, so they are kept as
  // given. The entry therefore has to be set before sealing, or the data would be encoded a second
  // time.
  if (params().containsKey("/Filter")) {
    sealed_ = PdfEncodedData{std::move(data), ""};
  } else {
    sealed_ = encodeStreamData(settings(), std::move(data), isBinary_);
  }
}

// Takes data that was encoded elsewhere and drops whatever the buffer held. Neither the /Filter
// entry nor the document settings are looked at here.
void PdfObjectStream::sealEncoded(PdfEncodedData encoded) {
  buffer_.take();
  sealed_ = std::move(encoded);
}

// Frees the data after flushStreaming() has passed the object. sealed_ stays set with a null byte
// pointer, so a later seal() does nothing and the stream has no data left for a second write.
void PdfObjectStream::releaseWritten() {
  buffer_.take();
  if (sealed_) sealed_->bytes.reset();
}

void PdfObjectStream::writePrepared(PdfStream& stream, const PdfDict& prepared) const {
  if (sealed_) {
    writeStreamObject(*this, stream, prepared, *sealed_, true);
  } else {
    // An unsealed buffer is copied at write time and stays as it was, so drawing can go on and the
    // document can be saved again.
    PdfDictStream value(prepared, std::make_shared<const Bytes>(buffer_.output()), isBinary_, true,
                        true);
    value.output(*this, stream);
  }
  stream.putByte('\n');
}

void PdfObjectStream::writeContent(PdfStream& stream) const { writePrepared(stream, params()); }

PdfXObject::PdfXObject(PdfDocument& document) : PdfObjectStream(document, true, "/XObject") {
  params().set("/Subtype", std::make_shared<PdfName>("/Image"));
}

// ---- pages ----

PdfPage::PdfPage(PdfDocument& document, const PdfPageFormat& pageFormat)
    : PdfObject(document, typedDict("/Page")), pageFormat(pageFormat) {
  // The page registers itself with the page list, so the catalog must exist before the first page
  // is made.
  document.catalog().pageList().addPage(*this);
}

// Each call opens a further content stream with its own graphics object. The page owns the
// returned object, and earlier ones stay valid because the vector holds pointers. The streams are
// listed in /Contents in the order of the calls.
PdfGraphics& PdfPage::getGraphics() {
  auto& content = document().make<PdfObjectStream>();
  contents_.push_back(&content);
  contentGraphics_.push_back(std::make_unique<PdfGraphics>(*this, content.buffer()));
  return *contentGraphics_.back();
}

void PdfPage::addXObject(PdfXObject& image) {
  // The object number makes the resource name unique: object 12 becomes /I12, and drawing it twice
  // adds one entry. drawImage() writes image.name() into the content, so both names have to agree.
  std::string name = "/I" + std::to_string(image.objectNumber());
  bool present = std::any_of(xObjects_.begin(), xObjects_.end(),
                             [&](const auto& e) { return e.first == name; });
  if (!present) xObjects_.emplace_back(name, &image);
}

std::shared_ptr<PdfDict> PdfPage::prepareResources() const {
  auto resources = std::make_shared<PdfDict>();
  if (drawnOn) {
    auto procSet = std::make_shared<PdfArray>();
    for (const char* n : {"/PDF", "/Text", "/ImageB", "/ImageC"}) {
      procSet->add(std::make_shared<PdfName>(n));
    }
    resources->set("/ProcSet", procSet);
  }
  auto addMap = [&](const char* key, const std::vector<std::pair<std::string, PdfObject*>>& map) {
    // Empty maps are left out so that the dictionary can end up empty, in which case prepare()
    // leaves an existing /Resources entry alone.
    if (map.empty()) return;
    auto dict = std::make_shared<PdfDict>();
    for (auto& [name, object] : map) dict->set(name, object->ref());
    resources->set(key, dict);
  };
  addMap("/Font", fonts_);
  addMap("/Shading", shadings_);
  addMap("/Pattern", patterns_);
  addMap("/XObject", xObjects_);
  return resources;
}

std::shared_ptr<PdfDict> PdfPage::prepare(PdfSaveState& state) const {
  auto dict = std::make_shared<PdfDict>(params());
  auto resources = prepareResources();
  if (!resources->isEmpty()) {
    auto present = std::dynamic_pointer_cast<const PdfDict>((*dict)["/Resources"]);
    if (present) {
      // Merging goes into a copy because the present dictionary is still shared with the stored
      // parameters. A /Resources value that is not a dictionary is replaced instead.
      auto merged = std::make_shared<PdfDict>(*present);
      merged->merge(*resources);
      dict->set("/Resources", merged);
    } else {
      dict->set("/Resources", resources);
    }
  }
  dict->set("/Parent", document().catalog().pageList().ref());
  dict->set("/MediaBox",
            PdfArray::fromNum(std::vector<double>{0, 0, pageFormat.width, pageFormat.height}));
  // This has to happen before the loop over contents_ below and before the save loop reaches the
  // streams themselves. getGraphics() creates a stream after its page, so the page is visited
  // first.
  if (!drawnOn) {
    for (auto* content : contents_) state.notInUse.insert(content->objectNumber());
  }
  auto contents = std::make_shared<PdfArray>();
  // References already set in /Contents come first, followed by the streams drawn here. Values
  // that are not indirect references are dropped.
  if (auto present = (*dict)["/Contents"]) {
    if (auto* array = dynamic_cast<const PdfArray*>(present.get())) {
      for (auto& v : array->values()) {
        if (dynamic_cast<const PdfIndirect*>(v.get())) contents->add(v);
      }
    } else if (dynamic_cast<const PdfIndirect*>(present.get())) {
      contents->add(present);
    }
  }
  for (auto* content : contents_) {
    if (content->inUse && state.isInUse(content->objectNumber())) contents->add(content->ref());
  }
  // A stream can be both in the existing entry and in contents_, and listing it twice would run
  // its operators twice.
  contents->uniq();
  // One stream is written as a plain reference and several as an array. With none, the entry stays
  // as it was copied.
  if (contents->values().size() == 1) {
    dict->set("/Contents", contents->values()[0]);
  } else if (contents->values().size() > 1) {
    dict->set("/Contents", contents);
  }
  return dict;
}

// ---- document ----

namespace {
// Atomic, so that documents created on different threads get different serial numbers.
std::atomic<std::uint64_t> gDocumentSerial{1};
}

PdfDocument::PdfDocument(PdfDocumentOptions options)
    : options_(std::move(options)), serialNumber_(gDocumentSerial.fetch_add(1)) {
  auto settings = std::make_shared<PdfSettings>();
  settings->deflate = options_.deflate;
  // The encryption hook is the identity: leaving it unset writes the same
  // bytes without copying every stream once more.
  settings->encryptCallback = nullptr;
  settings->version = PdfVersion::pdf_1_5;
  settings_ = settings;
  // The settings must be in place first because the PdfObject constructor reads them from the
  // document. The page list comes before the catalog, which keeps a pointer to it.
  auto& pageList = make<PdfPageList>();
  catalog_ = &make<PdfCatalog>(pageList);
}

Bytes PdfDocument::save(bool balanced) const {
  PdfStream stream;
  write(stream, balanced);
  return stream.take();
}

// The PDF format wants two identifiers, a permanent one and one for the current revision. They are
// equal for a file written in one go.
PdfDict PdfDocument::trailer() const {
  PdfDict trailer;
  auto id = std::make_shared<PdfString>(documentID(), PdfStringFormat::binary);
  auto ids = std::make_shared<PdfArray>();
  ids->add(id);
  ids->add(id);
  trailer.set("/ID", ids);
  return trailer;
}

void PdfDocument::write(PdfStream& stream, bool balanced) const {
  // Streaming has released the stream data, so a second pass would have nothing to write.
  if (streamWriter_) throw std::logic_error("A streamed document cannot be saved again");
  PdfXrefTable table(nextSerial_);
  PdfSaveState state;
  for (auto& object : objects_) {
    // The state is asked at the moment of the visit, so an object can be excluded just by one
    // prepared before it.
    if (!object->inUse || !state.isInUse(object->objectNumber())) continue;
    auto prepared = object->prepare(state);
    table.add(*object, std::move(prepared));
  }
  table.trailer = trailer();
  if (balanced) {
    table.outputAsync(*catalog_, stream, *settings_);
  } else {
    table.output(*catalog_, stream, *settings_);
  }
}

}  // namespace tp_pdf

namespace tp_pdf {

void PdfDocument::beginStreaming(PdfByteSink sink) {
  if (streamWriter_) throw std::logic_error("The document is already streaming");
  streamBuffer_ = std::make_unique<PdfStream>();
  streamWriter_ = std::make_unique<PdfFileWriter>(*streamBuffer_, std::move(sink));
  streamWriter_->begin(*settings_);
  streamWriter_->drain();
}

// Writes the objects added since the last flush. With seven objects passed, streamed_ is 7 and the
// next call starts at index 7. A page that was passed is final: later changes to its dictionary do
// not reach the output.
void PdfDocument::flushStreaming() {
  if (!streamWriter_) throw std::logic_error("The document is not streaming");
  const PdfObject* pageList = &catalog_->pageList();
  for (; streamed_ < objects_.size(); ++streamed_) {
    PdfObject& object = *objects_[streamed_];
    // Both depend on pages still to come, so finishStreaming() writes them.
    if (&object == catalog_ || &object == pageList) continue;
    if (object.inUse && streamState_.isInUse(object.objectNumber())) {
      auto prepared = object.prepare(streamState_);
      streamWriter_->add(object, *prepared);
    }
    // Objects that were not written are released too, since the loop does not come back to them.
    object.releaseWritten();
  }
  streamWriter_->drain();
}

// Flushes the remaining objects first, so that /Kids covers the last pages. streamWriter_ stays
// set afterwards, which keeps write() refusing the document.
void PdfDocument::finishStreaming() {
  flushStreaming();
  const PdfObject& pageList = catalog_->pageList();
  for (const PdfObject* object : {&pageList, static_cast<const PdfObject*>(catalog_)}) {
    streamWriter_->add(*object, *object->prepare(streamState_));
  }
  streamWriter_->finish(*catalog_, trailer(), nextSerial_, *settings_);
}

}  // namespace tp_pdf
