/*
 * Builds the table of a PDF's objects by walking the bytes token by token, and answers lookups by
 * reference and by type from it. objects_ owns what the scan found; index_ holds raw pointers into
 * it, so erasing from or sorting objects_ is followed by rebuildIndex(). Objects inside object
 * streams are held as small records in index_ and become PDFObject instances on demand. Bodies are
 * parsed lazily from bytes that buffer_ or a record's stream text keeps alive. The table is built
 * in the constructor, where each step relies on the ones before it. Limits and stop requests leave
 * by exception.
 */
#include "rur_eridu/pdf_objecter.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <tuple>
#include <unordered_set>

#include "byte_search.h"
#include "char_class.h"
#include "fresh_memory.h"
#include "object_body_scan.h"
#include "object_stream_text.h"
#include "objecter_index.h"
#include "standard_security.h"
#include "value_parser.h"

namespace rur_eridu {

std::string toString(PdfContext context) {
  switch (context) {
    case PdfContext::none:
      return "PdfContext.none";
    case PdfContext::obj:
      return "PdfContext.obj";
    case PdfContext::xref:
      return "PdfContext.xref";
    case PdfContext::trailer:
      return "PdfContext.trailer";
  }
  // Reached by a value that none of the cases names; it then reads the same as none.
  return "PdfContext.none";
}

namespace {

// For "12 0 R" the blanks are at 2 and 4, so the number comes from the first two characters and
// the generation from the one between the blanks. A doubled blank fails, because the text after
// the second blank is then "0 R" and not "R". out is written on success only.
bool parseRefText(const std::string& text, PdfRef& out) {
  // Exactly "num gen R" with single blanks.
  const auto a = text.find(' ');
  if (a == std::string::npos) return false;
  const auto b = text.find(' ', a + 1);
  if (b == std::string::npos || text.substr(b + 1) != "R") return false;
  auto num = parseInteger(std::string_view(text).substr(0, a));
  auto gen = parseInteger(std::string_view(text).substr(a + 1, b - a - 1));
  if (!num || !gen || *num < 0 || *gen < 0 || *num > INT32_MAX || *gen > INT32_MAX) return false;
  out = {static_cast<std::int32_t>(*num), static_cast<std::int32_t>(*gen)};
  return true;
}

// The integer a stream's length object holds.
std::optional<std::int64_t> integerOf(const PDFObject& object) {
  // A value of another kind, such as a real number or a dictionary, gives nullopt, which the
  // callers treat as having no length.
  return readOnce(object, [](const PdfValue& v) {
    return v.kind() == PdfValue::Kind::integer ? std::optional(v.integer()) : std::nullopt;
  });
}

}  // namespace

// The recipe: scan the bytes for objects, cross-reference sections, trailers
// and startxref (stream ends: stream_end.cpp); settle stream lengths given by
// reference; look for /Encrypt; read the cross-reference data
// (xref_sections.cpp); open an encrypted file with the empty password
// (standard_security.cpp); drop superseded revisions; warn when the
// cross-reference data does not match what the scan found (the table was
// rebuilt by scanning); expand object streams (not in files that need a
// password), settle the lengths kept in them and drop again; keep the table
// in file order.
PDFObjecter::PDFObjecter(std::int64_t baseOffset, PDFTokenizer& tokenizer, bool imageDump,
                         ReaderOptions options)
    : baseOffset_(baseOffset),
      imageDump_(imageDump),
      context_(std::make_shared<DocumentContext>(ReaderDiagnostics(options.sink, options.limits))),
      stop_(std::move(options.stop)),
      index_(std::make_shared<Index>(context_.get())) {
  // The stop callback becomes an exception, so a request can end the work from deep inside a
  // parser or a sort comparison. Without a callback checkStop stays empty, which is why Index
  // tests it before calling.
  if (stop_) {
    context_->checkStop = [stop = stop_] {
      if (stop()) throw ReadStopped{};
    };
  }
  // The lambda shares ownership of the index and does not capture this, so it does not depend on
  // where the PDFObjecter lives. Index gets the context as a raw pointer; a shared one would close
  // a cycle and neither would ever be freed.
  context_->lookup = [index = index_](PdfRef r) -> const PdfValue* {
    const PDFObject* o = index->front(r);
    return o ? &o->value() : nullptr;
  };
  // Objects are given a raw pointer to these bytes for their lazy values, so buffer_ has to live
  // as long as they do.
  buffer_ = tokenizer.input().shared();
  scan(tokenizer);
  // Runs before the search for /Encrypt because a settled length can show that a "trailer" was
  // really stream data, and such entries are dropped here. References not found yet stay pending
  // for the second call.
  resolvePendingLengths(false);
  detectEncryption();
  collectXrefEntries();
  if (encrypted_) openSecurity();
  removeSuperseded();
  if (needsPassword()) {
    context_->diagnostics.message("File is encrypted");
  } else {
    checkXrefEntries();
    expandObjectStreams();
    resolvePendingLengths(true);
    // Packed records have joined the table since the first call, so a number may now be held by a
    // scanned object and by records as well.
    removeSuperseded();
  }
  auto byPosition = [](const auto& a, const auto& b) { return a->position < b->position; };
  // Scanned objects come in file order; only expanded ones need sorting in.
  if (!std::is_sorted(objects_.begin(), objects_.end(), byPosition)) {
    std::stable_sort(objects_.begin(), objects_.end(), byPosition);
    // The index is filled in the order of objects_, and info() walks it backwards to meet later
    // objects first.
    rebuildIndex();
  }
  tokenizer.clear();
}

// The tokenizer is local and ends with this call; the returned object keeps the bytes through its
// own share in buffer_.
PDFObjecter PDFObjecter::fromFile(const std::filesystem::path& file, ReaderOptions options) {
  Byter bytes = Byter::fromFile(file);
  PDFTokenizer tokenizer(bytes);
  return PDFObjecter(0, tokenizer, false, std::move(options));
}

// Takes ownership and registers the entry in the index by raw pointer. That pointer stays good
// when objects_ grows, since the vector moves the unique_ptrs and not the objects they own.
void PDFObjecter::addObject(std::unique_ptr<PDFParsedObject> object) {
  // Now and then, so a file of millions of objects answers a stop at once.
  if (objects_.size() % 1024 == 0) checkStop();
  // Checked before the insertion, so with a limit of 3 the third entry is accepted and the fourth
  // throws. Trailers and other structure entries count too.
  if (objects_.size() >= context_->diagnostics.limits().maxObjects) {
    throw ReaderError(
        ReaderError::Kind::limit,
        "more than " + std::to_string(context_->diagnostics.limits().maxObjects) + " objects");
  }
  if (auto* o = parsedAs<PDFObject>(object.get())) {
    index_->add(o);
  } else {
    index_->addStructure(object.get());
  }
  objects_.push_back(std::move(object));
}

// Needed after any erase or reorder of objects_, since the index would otherwise keep pointers to
// destroyed entries or the old order. Packed records are not in objects_ and are not added here;
// callers go on using them afterwards.
void PDFObjecter::rebuildIndex() {
  index_->clear(objects_.size());
  for (const auto& p : objects_) {
    if (auto* o = parsedAs<PDFObject>(p.get())) {
      index_->add(o);
    } else {
      index_->addStructure(p.get());
    }
  }
}

void PDFObjecter::scan(PDFTokenizer& tokenizer) {
  const auto& bytes = *buffer_;
  // Offsets in a file with bytes before "%PDF-" count from the header.
  const std::size_t probe = std::min<std::size_t>(bytes.size(), 1024);
  if (const auto* h = findBytes(bytes.data(), bytes.data() + probe, "%PDF-")) {
    // Ten bytes ahead of the header give a shift of 10. With no header in the first 1024 bytes
    // headerShift_ keeps its initial value.
    headerShift_ = h - bytes.data();
  }
  while (auto t = tokenizer.getSolidToken()) {
    if (t->type != CharType::regular) {
      ++strayTokens_;
      continue;
    }
    const std::string_view v = t->view();
    // An object needs three tokens of lookahead: number, generation, "obj". When they do not fit,
    // the extra tokens go back and may start an object themselves: in "5 12 0 obj" the 5 is
    // skipped, 12 and 0 are returned, and the next round reads object 12 0.
    if (isDigit(static_cast<std::uint8_t>(v[0]))) {
      auto t2 = tokenizer.getSolidToken();
      if (t2 && t2->type == CharType::regular &&
          isDigit(static_cast<std::uint8_t>(t2->view()[0]))) {
        auto t3 = tokenizer.getSolidToken();
        if (t3 && t3->type == CharType::regular && t3->isContains("obj")) {
          readObject(tokenizer, *t, *t2, *t3);
          continue;
        }
        // Returned in the reverse of the reading order, the third token before the second, so that
        // they come out again in file order.
        if (t3) tokenizer.doUngetToken(*t3);
      }
      if (t2) tokenizer.doUngetToken(*t2);
    } else if (v.starts_with("trailer")) {
      TokenizerSource source(tokenizer);
      auto& diag = context_->diagnostics;
      ValueParser parser(source, diag.limits().maxDepth, diag.limits().maxValueBytes);
      parser.checkStop = &context_->checkStop;
      auto value = parser.parse();
      diag.work.builtBytes += parser.built();
      // There is no matching refund, unlike in readStreamLength(), because a parsed dictionary
      // lives on in the PDFTrailer.
      diag.chargeOutput(parser.bytes());
      for (const auto& problem : {parser.tooDeep, parser.tooLarge}) {
        if (problem) diag.message("trailer at " + std::to_string(t->position) + ": " + *problem);
      }
      if (value && value->isDict()) {
        addObject(std::make_unique<PDFTrailer>(baseOffset_ + t->position, std::move(*value)));
      }
    } else if (v.starts_with("xref")) {
      readXrefSection(tokenizer, *t);
    } else if (v.starts_with("startxref")) {
      // "startxref" does not begin with "xref", so the branch above cannot take it. Without an
      // integer behind it the keyword is skipped, and the token read here goes back, as it may
      // begin an object.
      auto t2 = tokenizer.getSolidToken();
      if (t2 && t2->type == CharType::regular) {
        if (auto value = parseInteger(t2->view())) {
          addObject(std::make_unique<PDFStartXref>(baseOffset_ + t->position, *value));
          continue;
        }
      }
      if (t2) tokenizer.doUngetToken(*t2);
    }
    // Anything else outside an object (header, "%%EOF" as comments, stray words) is skipped.
  }
  // Stray delimiters are counted and told in a single line, so a badly damaged file does not
  // produce a message for each of them.
  if (strayTokens_ > 0) {
    context_->diagnostics.message("unhandled: " + std::to_string(strayTokens_) +
                                  " delimiter tokens outside objects skipped");
  }
}

// Takes over once scan() has read "num gen obj". It finds the end of the body, settles where
// stream data lies, and registers an object that knows only where its value starts. On return the
// tokenizer stands behind the object, or at the first token that did not belong to it.
void PDFObjecter::readObject(PDFTokenizer& tokenizer, const PDFToken& number,
                             const PDFToken& generation, const PDFToken& keyword) {
  auto& diag = context_->diagnostics;
  const auto num = parseInteger(number.view());
  const auto gen = parseInteger(generation.view());
  const std::int64_t position = number.position;
  // Built only for a message: most objects have none.
  auto where = [&] {
    return std::string(number.view().substr(0, 12)) + " " +
           std::string(generation.view().substr(0, 12)) + " obj at " + std::to_string(position);
  };
  // The bounds make the casts to int32 further down lossless. On refusal the tokenizer is still
  // just behind "obj", so scan() goes through the body as loose tokens.
  if (!num || !gen || *num < 0 || *gen < 0 || *num > INT32_MAX || *gen > 65535) {
    diag.message("object number out of range: " + where());
    return;
  }
  const std::size_t valueStart = static_cast<std::size_t>(keyword.position) + keyword.length();
  // Find the object's end without building its value: most objects are
  // never looked at. Strings and comments are single tokens, so keywords
  // inside them do not count.
  std::optional<PDFToken> t;
  const ObjectBodyEnd bodyEnd = scanObjectBody(buffer_->data(), buffer_->size(), valueStart);
  tokenizer.seek(static_cast<std::int64_t>(bodyEnd.at));
  // With any other kind of end t stays empty: the object is still kept, a message tells of the
  // missing "endobj", and scanning resumes at bodyEnd.at.
  if (bodyEnd.kind == ObjectBodyEnd::Kind::endobj || bodyEnd.kind == ObjectBodyEnd::Kind::stream) {
    t = tokenizer.getSolidToken();
  }

  StreamSpan stream;
  std::optional<PdfRef> pendingRef;
  const bool isStream = t && t->type == CharType::regular && t->isContains("stream");
  if (isStream) {
    const std::optional<std::int64_t> length = readStreamLength(valueStart, where, pendingRef);
    stream =
        settleStreamData(streamDataStart(static_cast<std::size_t>(t->position)), length, where);
    // Nine is the length of "endstream". With data at 200 and a raw length of 50 the next token is
    // read from 259. The minimum matters when no "endstream" was found and the data already runs
    // to the end of the file.
    tokenizer.seek(
        std::min<std::int64_t>(static_cast<std::int64_t>(stream.start + stream.rawLength) + 9,
                               static_cast<std::int64_t>(buffer_->size())));
    t = tokenizer.getSolidToken();
  }
  if (!(t && t->type == CharType::regular && t->isContains("endobj"))) {
    // The token may be the number that opens the next object, so it must not be lost.
    if (t) tokenizer.doUngetToken(*t);
    diag.message(where() + ": no \"endobj\"");
  }
  auto object = std::make_unique<PDFObject>(baseOffset_ + position, static_cast<std::int32_t>(*num),
                                            static_cast<std::int32_t>(*gen), PdfValue(),
                                            std::move(stream), context_.get(), imageDump_);
  // A stream's dictionary was told at the scan.
  object->setLazyValue(buffer_.get(), valueStart, isStream);
  // The position goes along with the reference because several revisions can share one number; it
  // tells which of them waits for the length.
  if (pendingRef) pending_.push_back({object->pdfRef(), object->position, *pendingRef});
  addObject(std::move(object));
}

// Reads the dictionary with a tokenizer of its own over the same bytes, so the scan's tokenizer
// keeps its place behind the "stream" keyword. If the length is a reference to an object not met
// yet, the result is nullopt and pendingRef is set.
std::optional<std::int64_t> PDFObjecter::readStreamLength(std::size_t valueStart,
                                                          const std::function<std::string()>& where,
                                                          std::optional<PdfRef>& pendingRef) {
  auto& diag = context_->diagnostics;
  Byter bytes(buffer_);
  PDFTokenizer valueTokens(bytes);
  valueTokens.seek(static_cast<std::int64_t>(valueStart));
  TokenizerSource source(valueTokens);
  ValueParser parser(source, diag.limits().maxDepth, diag.limits().maxValueBytes);
  parser.checkStop = &context_->checkStop;
  PdfValue value;
  if (auto v = parser.parse()) value = std::move(*v);
  diag.work.builtBytes += parser.built();
  diag.chargeOutput(parser.bytes());
  if (parser.tooDeep) diag.message(where() + ": " + *parser.tooDeep);
  if (parser.tooLarge) diag.message(where() + ": " + *parser.tooLarge);
  // Only the first problem is told, so one broken dictionary costs one line.
  if (!parser.problems.empty()) diag.message(where() + ": " + parser.problems.front());
  // The dictionary is dropped here and read again when the stream is used:
  // the table holds no dictionary of a stream nobody reads.
  const std::optional<std::int64_t> length = streamLength(value, pendingRef);
  diag.refund(parser.bytes());
  return length;
}

std::size_t PDFObjecter::streamDataStart(std::size_t keywordAt) const {
  // After the end-of-line that follows "stream" (blanks before it tolerated).
  const auto& b = *buffer_;
  // Six is the length of "stream". For "stream", a blank, CR and LF at 100, q goes from 106 to 107
  // and then to 109, where the data begins.
  std::size_t q = keywordAt + 6;
  while (q < b.size() && (b[q] == ' ' || b[q] == '\t')) ++q;
  // The pair is tested before the single characters; otherwise a CR LF would be taken as a lone CR
  // and the LF would become the first data byte.
  if (q + 1 < b.size() && b[q] == '\r' && b[q + 1] == '\n') {
    q += 2;
  } else if (q < b.size() && (b[q] == '\n' || b[q] == '\r')) {
    ++q;
  }
  return std::min(q, b.size());
}

// An integer is returned unchecked, even a negative one; settleStreamData() puts it to the test. A
// known length object that holds no integer gives nullopt without setting pendingRef, so it is not
// tried again later.
std::optional<std::int64_t> PDFObjecter::streamLength(const PdfValue& dictionary,
                                                      std::optional<PdfRef>& pendingRef) const {
  const PdfValue* lengthValue = dictionary.get("Length");
  if (lengthValue && lengthValue->kind() == PdfValue::Kind::integer) return lengthValue->integer();
  if (!lengthValue || !lengthValue->isRef()) return std::nullopt;
  if (const PDFObject* lengthObject = index_->back(lengthValue->ref())) {
    return integerOf(*lengthObject);
  }
  // Not met yet: later in the file, or inside an object stream.
  pendingRef = lengthValue->ref();
  return std::nullopt;
}

// Decides between the declared length and a search for "endstream". The span carries two sizes:
// length is the data itself, rawLength runs up to the keyword and includes the line end before it,
// which readObject() needs to step past the stream.
StreamSpan PDFObjecter::settleStreamData(std::size_t dataStart, std::optional<std::int64_t> length,
                                         const std::function<std::string()>& where) {
  auto& diag = context_->diagnostics;
  const auto& b = *buffer_;
  StreamSpan stream;
  // A negative result from fitsLength() means the declared length was refused, and -1 stands in
  // for a length that is absent or still pending.
  std::int64_t end = length ? fitsLength(dataStart, *length) : -1;
  if (end >= 0) {
    stream.length = static_cast<std::size_t>(*length);
  } else {
    // An absent or pending length goes straight to the search without a message, as nothing has
    // been shown to be wrong with it yet.
    if (length) {
      diag.message(where() + ": /Length " + std::to_string(*length) +
                   " does not end at \"endstream\"; searching for it");
    }
    end = searchStreamEnd(dataStart);
    if (end < 0) {
      diag.message(where() + ": stream without \"endstream\"");
      end = static_cast<std::int64_t>(b.size());
    }
    std::size_t len = static_cast<std::size_t>(end) - dataStart;
    // One line end at most is taken off, LF first and then CR. "abc" followed by CR LF has five
    // raw bytes and a length of 3; "abc" followed by two LFs keeps the first of them and has a
    // length of 4.
    if (len > 0 && b[dataStart + len - 1] == '\n') --len;
    if (len > 0 && b[dataStart + len - 1] == '\r') --len;
    stream.length = len;
  }
  stream.buffer = buffer_;
  stream.start = dataStart;
  stream.rawLength = static_cast<std::size_t>(end) - dataStart;
  return stream;
}

// Takes up the streams whose length object was unknown during the scan and replaces the searched
// end by the declared one where that fits. With last set, whatever is still unresolved is given
// up; otherwise it waits for the objects packed in object streams.
void PDFObjecter::resolvePendingLengths(bool last) {
  std::vector<PendingLength> unresolved;
  std::vector<std::pair<std::int64_t, std::int64_t>> swallowed;  // spans taken into streams
  for (const auto& p : pending_) {
    PDFObject* object = index_->at(p.objectRef, p.position);
    if (!object) continue;  // superseded meanwhile
    const PDFObject* lengthObject = index_->back(p.lengthRef);
    if (!lengthObject) {
      unresolved.push_back(p);
      continue;
    }
    const std::optional<std::int64_t> length = integerOf(*lengthObject);
    // The length object exists but holds no integer: the searched end stays and the entry is not
    // tried again.
    if (!length) continue;
    StreamSpan s = object->stream();
    const std::int64_t end = fitsLength(s.start, *length);
    if (end < 0) {
      context_->diagnostics.message("object " + object->ref() + ": /Length " +
                                    std::to_string(*length) +
                                    " does not end at \"endstream\"; kept the searched end");
      continue;
    }
    // The data itself may contain the word "endstream". If the search stopped at 260 and the
    // declared length leads to 900, the scan went on from inside the data and may have taken bytes
    // before 900 for objects. The span is noted and handled after the loop, while the index can
    // still hand out these pointers.
    if (static_cast<std::size_t>(end) > s.start + s.rawLength) {
      swallowed.emplace_back(static_cast<std::int64_t>(s.start), end);
    }
    s.length = static_cast<std::size_t>(*length);
    s.rawLength = static_cast<std::size_t>(end) - s.start;
    object->setStream(std::move(s));
  }
  // A length found nowhere leaves the stream read up to its "endstream",
  // which is all a reader needs: no repair to report.
  pending_ = last ? std::vector<PendingLength>() : std::move(unresolved);
  if (!swallowed.empty()) {
    // What the scan found inside a stream's data is no object of the file.
    std::erase_if(objects_, [&](const auto& o) {
      // Spans are offsets into the buffer while positions include baseOffset_, so it is taken off
      // first. The stream's own object begins ahead of its data and therefore stays.
      const std::int64_t pos = o->position - baseOffset_;
      return std::any_of(swallowed.begin(), swallowed.end(),
                         [&](const auto& s) { return pos > s.first && pos < s.second; });
    });
    rebuildIndex();
  }
}

// One trailer or cross-reference stream with /Encrypt is enough, whichever revision it belongs to.
// openSecurity() searches just as widely, so it can find what was seen here.
void PDFObjecter::detectEncryption() {
  for (const PDFParsedObject* o : index_->structure) {
    if (auto* t = parsedAs<PDFTrailer>(o)) {
      if (t->dictionary.value().get("Encrypt")) encrypted_ = true;
    }
  }
  // Only a stream can be a cross-reference stream; other values stay unparsed.
  for (const PDFObject* x : index_->streams) {
    checkStop();
    if (x->isStreamOfType("/XRef") &&
        readOnce(*x, [](const PdfValue& v) { return v.get("Encrypt") != nullptr; })) {
      encrypted_ = true;
    }
  }
}

void PDFObjecter::openSecurity() {
  // The newest trailer names the dictionary; an older one serves when it does not.
  const PdfValue* holder = trailer_ && trailer_->get("Encrypt") ? &*trailer_ : nullptr;
  for (auto it = index_->structure.rbegin(); !holder && it != index_->structure.rend(); ++it) {
    if (auto* t = parsedAs<PDFTrailer>(*it); t && t->dictionary.value().get("Encrypt")) {
      holder = &t->dictionary.value();
    }
  }
  for (auto it = index_->streams.rbegin(); !holder && it != index_->streams.rend(); ++it) {
    // holder goes on pointing into this value after the loop, so it is read through value() and
    // not inside a readOnce() callback.
    if ((*it)->isStreamOfType("/XRef") && (*it)->value().get("Encrypt")) holder = &(*it)->value();
  }
  if (!holder) {
    encryptionProblem_ = "no /Encrypt dictionary";
    return;
  }
  const PdfValue& entry = *holder->get("Encrypt");
  // Strings inside the encryption dictionary are not themselves encrypted in the PDF format, so
  // the object holding it has to be told apart. A dictionary written directly in the trailer has
  // no reference to note.
  if (entry.isRef()) context_->encryptDictionary = entry.ref();
  // The first /ID string goes into the key derivation. If it is missing or not a string it stays
  // empty and opening is tried all the same.
  std::string firstId;
  const PdfValue& ids = context_->get(*holder, "ID");
  if (ids.isArray() && !ids.items().empty() &&
      resolve(ids.items().front()).kind() == PdfValue::Kind::string) {
    firstId = resolve(ids.items().front()).text();
  }
  const auto opening = StandardSecurity::open(
      resolve(entry), firstId, [this](const PdfValue& v) -> const PdfValue& { return resolve(v); });
  switch (opening.outcome) {
    case StandardSecurity::Outcome::opened:
      context_->security = opening.security;
      // Stream dictionaries were read during the scan, before the key was known.
      for (PDFObject* o : index_->streams) {
        // Cross-reference streams are never encrypted in the PDF format, so their values must be
        // left as they were read.
        if (!o->isStreamOfType("/XRef")) o->decryptParsedValue();
      }
      break;
    case StandardSecurity::Outcome::needsPassword:
      encryptionProblem_ = "needs a password";
      break;
    case StandardSecurity::Outcome::unsupported:
      encryptionProblem_ = opening.why;
      break;
  }
}

// Leaves one holder for each object number, chosen among scanned objects and packed records
// together. Generations are not compared: 5 0 and 5 1 compete for the same place. packedByNumber
// must be up to date when this is called.
void PDFObjecter::removeSuperseded() {
  Index& index = *index_;
  if (!index.numberRepeats && !index.packedRepeats()) return;
  auto& diag = context_->diagnostics;
  // The scanned objects' places by number, beside the records' own index by
  // number: the objects of each number are settled one number at a time,
  // with no list of them all (a few KB of object streams may repeat one
  // number millions of times). What is taken for it is charged first.
  const std::vector<PDFObject*>& all = index.all;
  // Four bytes for each scanned object's place and one bit for each drop flag: 1000 scanned
  // objects and 7000 records make 4000 + 1000 = 5000 bytes. The same amount is refunded at the
  // end.
  const std::size_t listBytes =
      all.size() * sizeof(std::uint32_t) + (all.size() + index.packed.size()) / 8;
  diag.chargeObjects(listBytes);
  std::size_t steps = 0;
  const auto step = [&] { checkStopEvery(steps); };
  std::vector<std::uint32_t> scanned(all.size());
  for (std::uint32_t i = 0; i < scanned.size(); ++i) scanned[i] = i;
  const auto byNumber = [&](std::uint32_t a, std::uint32_t b) {
    step();
    // The place breaks ties, so objects of one number stay in table order although std::sort is
    // not stable.
    return std::pair(all[a]->id(), a) < std::pair(all[b]->id(), b);
  };
  if (!std::is_sorted(scanned.begin(), scanned.end(), byNumber)) {
    std::sort(scanned.begin(), scanned.end(), byNumber);
  }
  std::vector<bool> dropScanned(all.size(), false);
  std::vector<bool> dropPacked(index.packed.size(), false);
  bool droppedScanned = false, droppedPacked = false;
  // The objects of one number: scanned ones in table order, then records in
  // table order. The cross-reference entry of the number names the one that
  // stays; without a (usable) one the later object wins.
  const auto settle = [&](std::int32_t num, std::span<const std::uint32_t> objects,
                          std::span<const std::uint32_t> records) {
    const auto recordStream = [&](std::uint32_t place) -> const Index::PackedStream& {
      return index.packedStreams[index.packed[place].stream];
    };
    constexpr std::uint32_t kNone = UINT32_MAX;  // no place is that far
    std::uint32_t keptObject = kNone, keptRecord = kNone;
    // In a cross-reference entry type 1 gives a file offset and type 2 the number of the object
    // stream, both in field2. If nothing matches, both places stay kNone and the later object is
    // chosen below.
    if (const XrefEntry* e = xrefEntry(num)) {
      if (e->type == 1) {
        for (std::uint32_t i : objects) {
          step();
          // The loop does not stop at a match, so among several matching objects the last in table
          // order is kept.
          if (entryLeadsTo(e->field2, all[i]->position - baseOffset_)) keptObject = i;
        }
      } else if (e->type == 2) {
        for (std::uint32_t place : records) {
          step();
          if (recordStream(place).number == e->field2) keptRecord = place;
        }
      }
    }
    if (keptObject == kNone && keptRecord == kNone) {
      std::pair<std::int64_t, std::int64_t> latest{INT64_MIN, INT64_MIN};  // order, position
      for (std::uint32_t i : objects) {
        step();
        // A scanned object is as recent as its own position, a record as recent as the object
        // stream that holds it. A scanned object at 9000 loses to a record from a stream at 12000,
        // wherever the record sits in that stream; the second member decides between records of
        // the same stream.
        const std::pair at{all[i]->position, all[i]->position};
        if (latest < at) latest = at, keptObject = i;
      }
      for (std::uint32_t place : records) {
        step();
        const std::pair at{recordStream(place).order, index.positionOf(index.packed[place])};
        // A record that wins clears the scanned choice, so exactly one holder survives.
        if (latest < at) latest = at, keptRecord = place, keptObject = kNone;
      }
    }
    for (std::uint32_t i : objects) {
      step();
      if (i != keptObject) dropScanned[i] = droppedScanned = true;
    }
    for (std::uint32_t place : records) {
      step();
      if (place != keptRecord) dropPacked[place] = droppedPacked = true;
    }
  };
  // Both lists by number, walked together.
  const std::vector<std::uint32_t>& packedByNumber = index.packedByNumber;
  const auto packedNumber = [&](std::size_t at) { return index.packed[packedByNumber[at]].number; };
  // Each round takes the smallest number at the front of either list and passes its whole run in
  // both. With scanned numbers 3, 5, 5 and packed numbers 5, 8 the rounds are 3, 5 and 8, and only
  // 5, held three times, is settled.
  for (std::size_t s = 0, p = 0; s < scanned.size() || p < packedByNumber.size();) {
    std::int32_t num = INT32_MAX;
    if (s < scanned.size()) num = all[scanned[s]]->id();
    if (p < packedByNumber.size()) num = std::min(num, packedNumber(p));
    const std::size_t sFrom = s, pFrom = p;
    for (; s < scanned.size() && all[scanned[s]]->id() == num; ++s) step();
    for (; p < packedByNumber.size() && packedNumber(p) == num; ++p) step();
    if (s - sFrom + p - pFrom > 1) {
      settle(num, std::span(scanned).subspan(sFrom, s - sFrom),
             std::span(packedByNumber).subspan(pFrom, p - pFrom));
    }
  }
  if (droppedScanned) {
    // Dropped objects are found again by pointer, because objects_ also holds trailers and other
    // structure entries and its places differ from those in all.
    std::unordered_set<const PDFParsedObject*> drop;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (dropScanned[i]) drop.insert(all[i]);
    }
    std::erase_if(objects_, [&](const auto& o) { return drop.count(o.get()) > 0; });
    // This refills index.all, which the reference all names, so the places gathered above are of
    // no use from here on.
    rebuildIndex();
  }
  if (droppedPacked) index.erasePacked(dropPacked);
  diag.refund(listBytes);
}

void PDFObjecter::expandObjectStreams() {
  std::vector<PDFObject*> streams;
  for (PDFObject* o : index_->streams) {
    if (o->isStreamOfType("/ObjStm")) streams.push_back(o);
  }
  if (streams.empty()) return;
  // The entries that stay beside the streams' objects.
  const std::size_t others = objects_.size() - streams.size();
  for (PDFObject* s : streams) expandObjectStream(*s, others);
  const std::unordered_set<const PDFParsedObject*> expanded(streams.begin(), streams.end());
  // Destroys every object stream, also one that could not be decoded. The records survive this
  // because their PackedStream has its own number, position and text.
  std::erase_if(objects_, [&](const auto& o) { return expanded.count(o.get()) > 0; });
  rebuildIndex();
  // The new records were appended in stream order; lookups by number and removeSuperseded() need
  // the sorted list.
  index_->indexPacked();
}

namespace {

using Header = ObjectStreamText::Header;
using Pair = ObjectStreamText::Pair;

}  // namespace

// Decodes one object stream and appends a record for each usable entry of its header, which lists
// pairs of object number and offset counted from /First. No PDFObject is built here. A stream that
// yields nothing adds no records.
void PDFObjecter::expandObjectStream(PDFObject& stream, std::size_t others) {
  auto& diag = context_->diagnostics;
  const PdfValue& firstValue = context_->get(stream.value(), "First");
  const std::int64_t first =
      firstValue.isNumber() ? static_cast<std::int64_t>(firstValue.number()) : 0;
  const std::size_t maxPairs = diag.limits().maxObjectStreamObjects;
  auto cutMessage = [&] {
    diag.message("object stream " + stream.ref() + ": more than " + std::to_string(maxPairs) +
                 " objects; the rest ignored");
  };
  // Too many objects are refused before their bytes are kept.
  DecodeHooks memory;
  memory.take = [&diag](std::size_t bytes) { diag.takeMemory(bytes); };
  memory.give = [&diag](std::size_t bytes) { diag.giveMemory(bytes); };
  ObjectStreamText text(
      first, maxPairs,
      [&](const Header& h) {
        // Counts the entries that stay in the table, the records of earlier streams and this
        // header together. The cut message has to be given before the throw, which would skip the
        // later call.
        if (others + index_->packed.size() + h.pairs.size() > diag.limits().maxObjects) {
          if (h.cut) cutMessage();
          throw ReaderError(ReaderError::Kind::limit,
                            "more than " + std::to_string(diag.limits().maxObjects) + " objects");
        }
      },
      memory, diag.limits().maxStreamOutput);
  try {
    stream.getDataInPieces(
        [&text](std::span<const std::uint8_t> piece) {
          text.take(piece);
          return true;
        },
        [&text](ByteList all) { text.takeWhole(std::move(all)); });
  } catch (const ReaderError& e) {
    // A limit ends the whole reading, whereas any other decoding failure costs just the objects of
    // this stream.
    if (e.kind() == ReaderError::Kind::limit) throw;
    diag.message("object stream " + stream.ref() + ": " + e.what());
    return;
  }
  text.finish();
  if (text.size() == 0 || first < 0 || first >= static_cast<std::int64_t>(text.size())) {
    // An empty object stream is no damage; one that declares objects lost
    // them. Either is told in one line.
    const PdfValue& declared = context_->get(stream.value(), "N");
    if (declared.isNumber() && declared.number() >= 1) {
      // The bound keeps the cast in range: converting a double beyond what int64 can hold is
      // undefined in C++.
      diag.message(
          "object stream " + stream.ref() + " holds no data for the objects it declares (/N " +
          std::to_string(static_cast<std::int64_t>(std::min(declared.number(), 1e15))) + ")");
    } else {
      diag.message("NO DATA PRESENT");
    }
    return;
  }
  if (text.cut()) cutMessage();
  std::vector<Pair>& pairs = text.pairs();
  // The records are charged before they are built.
  diag.chargeObjects(pairs.size() * Index::kPackedCost);
  const std::int64_t size = static_cast<std::int64_t>(text.size());
  // A stream may declare millions of entries: the stop is asked as they pass.
  std::size_t steps = 0;
  std::erase_if(pairs, [&](const Pair& p) {
    checkStopEvery(steps);
    if (ObjectStreamText::entryInRange(p, first, size)) return false;
    diag.message("object stream " + stream.ref() + ": entry " + std::to_string(p.first) + " at " +
                 std::to_string(p.second) + " out of range");
    return true;
  });
  // Has to follow the filtering, because start[i] belongs to pairs[i] in the loop below.
  ObjectStreamText::Spans spans = text.spansOf(pairs);
  // Taken before the push, so it is the place the new entry is about to get.
  const auto streamPlace = static_cast<std::uint32_t>(index_->packedStreams.size());
  index_->packedStreams.push_back(
      {stream.id(), stream.position, baseOffset_ + first, std::move(spans.kept)});
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    checkStopEvery(steps);
    const auto [num, off] = pairs[i];
    // Two places are stored for each object: off gives its position together with the stream's
    // base, and the start says where its body lies in the kept text.
    index_->packed.push_back({static_cast<std::int32_t>(num), streamPlace,
                              static_cast<std::uint32_t>(off),
                              static_cast<std::uint32_t>(spans.start[i])});
    diag.work.builtBytes += Index::kPackedCost;
  }
}

std::vector<PDFObject*> PDFObjecter::find(const std::string& ref) const {
  PdfRef r;
  // Text that is not a reference gives an empty list, the same answer as for an object that does
  // not exist.
  if (!parseRefText(ref, r)) return {};
  return index_->list(r);
}

PDFObject* PDFObjecter::find(PdfRef ref) const { return index_->front(ref); }

std::vector<PDFObject*> PDFObjecter::getByType(const std::string& type) const {
  std::vector<PDFObject*> out;
  for (PDFObject* o : index_->all) {
    if (o->getType() == type) out.push_back(o);
  }
  // A record is kept as an object only when it is of the type.
  for (std::uint32_t place = 0; place < index_->packed.size(); ++place) {
    // An object made earlier is reused, so a caller's pointer to it stays good.
    if (PDFObject* o = index_->madeAt(place)) {
      if (o->getType() == type) out.push_back(o);
      continue;
    }
    std::unique_ptr<PDFObject> o = index_->makePacked(place);
    if (o->getType() == type) {
      // Kept before the pointer is handed out, since o would otherwise be destroyed at the end of
      // this round.
      out.push_back(index_->keep(place, std::move(o)));
    } else {
      o->releaseValue();
    }
  }
  // In table order: by position, the scanned object first at a tie.
  std::stable_sort(out.begin(), out.end(), [](const PDFObject* a, const PDFObject* b) {
    return a->position < b->position;
  });
  return out;
}

// Counts scanned objects and packed records; trailers and the other structure entries are left
// out.
std::size_t PDFObjecter::objectCount() const { return index_->all.size() + index_->packed.size(); }

// Visits scanned objects first and then the records in the order of their places, which is not
// sorted by position as in getByType(). Each record visited becomes a kept object and is charged,
// so a pass over a large file can reach the memory limit and throw.
void PDFObjecter::forEachObject(const std::function<void(PDFObject&)>& visit) const {
  for (PDFObject* o : index_->all) visit(*o);
  for (std::uint32_t place = 0; place < index_->packed.size(); ++place) {
    visit(*index_->object(place));
  }
}

// Asks the cross-reference streams from the last to the first, then the trailers in the same
// direction, and takes the first /Info reference that leads to an object. An /Info that is not a
// reference, or that leads nowhere, is passed over. The result belongs to the table.
const PDFDictionary* PDFObjecter::info() const {
  auto fromDict = [&](const PdfValue& d) -> const PDFDictionary* {
    const PdfValue* i = d.get("Info");
    if (!i || !i->isRef()) return nullptr;
    const PDFObject* o = index_->back(i->ref());
    return o ? &o->dictionary() : nullptr;
  };
  for (auto it = index_->all.rbegin(); it != index_->all.rend(); ++it) {
    if (!(*it)->hasStream()) continue;
    checkStop();
    if (!(*it)->isStreamOfType("/XRef")) continue;
    // Only the reference is taken out of the callback, so nothing points into the stream's
    // dictionary afterwards.
    const std::optional<PdfRef> info = readOnce(**it, [](const PdfValue& d) {
      const PdfValue* i = d.get("Info");
      return i && i->isRef() ? std::optional(i->ref()) : std::nullopt;
    });
    if (!info) continue;
    if (const PDFObject* o = index_->back(*info)) return &o->dictionary();
  }
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    if (auto* t = parsedAs<PDFTrailer>(it->get())) {
      if (auto* d = fromDict(t->dictionary.value())) return d;
    }
  }
  return nullptr;
}

// The pointers belong to objects_ and hold as long as this table does.
std::vector<const PDFXref*> PDFObjecter::xrefs() const {
  std::vector<const PDFXref*> out;
  for (const auto& o : objects_) {
    if (auto* x = parsedAs<PDFXref>(o.get())) out.push_back(x);
  }
  return out;
}

// Must run whenever packed changes, as the list stores places in it and a stale one would point at
// other records or past the end.
void PDFObjecter::Index::indexPacked() {
  // A list much longer than needed is let go before the new one is made.
  if (packed.size() < packedByNumber.capacity() / 2)
    std::vector<std::uint32_t>().swap(packedByNumber);
  packedByNumber.resize(packed.size());
  for (std::uint32_t place = 0; place < packed.size(); ++place) packedByNumber[place] = place;
  // By number, then place: a sort that needs no buffer beside the list.
  std::size_t steps = 0;
  const auto byNumber = [&](std::uint32_t a, std::uint32_t b) {
    // checkStop is empty when the reader was given no stop callback, and calling an empty
    // std::function throws.
    if (++steps % kStepsBetweenStops == 0 && context->checkStop) context->checkStop();
    return std::pair(packed[a].number, a) < std::pair(packed[b].number, b);
  };
  // Object streams mostly list their objects in order.
  if (!std::is_sorted(packedByNumber.begin(), packedByNumber.end(), byNumber)) {
    std::sort(packedByNumber.begin(), packedByNumber.end(), byNumber);
  }
}

// The list is sorted by number, so comparing neighbours is enough: in 4, 7, 7 the repeat shows at
// the third entry. A number that a scanned object also has counts as a repeat too.
bool PDFObjecter::Index::packedRepeats() const {
  for (std::size_t i = 0; i < packedByNumber.size(); ++i) {
    if ((i + 1) % kStepsBetweenStops == 0 && context->checkStop) context->checkStop();
    const std::int32_t num = packed[packedByNumber[i]].number;
    if (i > 0 && packed[packedByNumber[i - 1]].number == num) return true;
    if (hasScannedNumber(num)) return true;
  }
  return false;
}

// Returns the half-open range of places in packedByNumber that hold num, found by two binary
// searches. For numbers 3, 5, 5, 8 and num 5 it covers the second and third entries; an absent
// number gives an empty range.
std::pair<const std::uint32_t*, const std::uint32_t*> PDFObjecter::Index::packedOf(
    std::int32_t num) const {
  const std::uint32_t* from = packedByNumber.data();
  const std::uint32_t* to = from + packedByNumber.size();
  if (num < 0) return {to, to};
  const auto numberAt = [this](std::uint32_t place) { return packed[place].number; };
  return {std::partition_point(from, to, [&](std::uint32_t p) { return numberAt(p) < num; }),
          std::partition_point(from, to, [&](std::uint32_t p) { return numberAt(p) <= num; })};
}

std::unique_ptr<PDFObject> PDFObjecter::Index::makePacked(std::uint32_t place) const {
  const Packed& p = packed[place];
  const PackedStream& s = packedStreams[p.stream];
  // With a base of 50 and an offset of 12 the position is 62, counted in the decoded stream and
  // not in the file. The generation is 0, as the PDF format has it for objects in object streams.
  auto o = std::make_unique<PDFObject>(s.base + p.offset, p.number, 0, PdfValue(), StreamSpan{},
                                       context, true);
  // The value is read from the text the PackedStream keeps, so that entry has to outlive the
  // object.
  o->setLazyValue(s.kept.get(), p.start);
  o->setFromObjectStream(s.number);
  return o;
}

// Stores a made object in the slot of its record and returns the lasting pointer. The slot should
// be empty, since filling it again would destroy an object others may point to; both callers ask
// madeAt() first.
PDFObject* PDFObjecter::Index::keep(std::uint32_t place, std::unique_ptr<PDFObject> object) const {
  ReaderDiagnostics& diag = context->diagnostics;
  // The slots come with the first kept object and are charged for all records at once, before the
  // resize; until then made may be shorter than packed.
  if (made.size() < packed.size()) {
    const std::size_t slots = (packed.size() - made.size()) * sizeof(made[0]);
    diag.chargeObjects(slots);
    diag.work.builtBytes += slots;
    made.resize(packed.size());
  }
  diag.chargeObjects(kMadeCost);
  diag.work.builtBytes += kMadeCost;
  made[place] = std::move(object);
  return made[place].get();
}

PDFObject* PDFObjecter::Index::object(std::uint32_t place) const {
  if (PDFObject* o = madeAt(place)) return o;
  return keep(place, makePacked(place));
}

// drop has one flag for each record. With the second of three dropped, the third moves to place 1;
// to never passes place, so nothing unread is overwritten. Made objects move with their records,
// and pointers to the survivors stay valid because only the unique_ptr changes its slot.
void PDFObjecter::Index::erasePacked(const std::vector<bool>& drop) {
  // In place: a second list beside the first would double the records' cost.
  std::size_t to = 0;
  for (std::size_t place = 0; place < packed.size(); ++place) {
    if (drop[place]) continue;
    packed[to] = packed[place];
    if (place < made.size()) made[to] = std::move(made[place]);
    ++to;
  }
  packed.resize(to);  // gives back the blocks past the end
  if (made.size() > to) made.resize(to);
  // Records have changed places, so the list by number is made anew.
  indexPacked();
}

}  // namespace rur_eridu
