#include "rur_eridu/pdf_objecter.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>

#include "byte_search.h"
#include "char_class.h"
#include "object_body_scan.h"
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
  return "PdfContext.none";
}

namespace {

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
      index_(std::make_shared<Index>()) {
  if (stop_) {
    context_->checkStop = [stop = stop_] {
      if (stop()) throw ReadStopped{};
    };
  }
  context_->lookup = [index = index_](PdfRef r) -> const PdfValue* {
    const PDFObject* o = index->front(r);
    return o ? &o->value() : nullptr;
  };
  buffer_ = tokenizer.input().shared();
  scan(tokenizer);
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
    removeSuperseded();
  }
  auto byPosition = [](const auto& a, const auto& b) { return a->position < b->position; };
  // Scanned objects come in file order; only expanded ones need sorting in.
  if (!std::is_sorted(objects_.begin(), objects_.end(), byPosition)) {
    std::stable_sort(objects_.begin(), objects_.end(), byPosition);
    rebuildIndex();
  }
  tokenizer.clear();
}

PDFObjecter PDFObjecter::fromFile(const std::filesystem::path& file, ReaderOptions options) {
  Byter bytes = Byter::fromFile(file);
  PDFTokenizer tokenizer(bytes);
  return PDFObjecter(0, tokenizer, false, std::move(options));
}

void PDFObjecter::addObject(std::unique_ptr<PDFParsedObject> object) {
  // Now and then, so a file of millions of objects answers a stop at once.
  if (objects_.size() % 1024 == 0) checkStop();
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
    headerShift_ = h - bytes.data();
  }
  while (auto t = tokenizer.getSolidToken()) {
    if (t->type != CharType::regular) {
      ++strayTokens_;
      continue;
    }
    const std::string_view v = t->view();
    if (isDigit(static_cast<std::uint8_t>(v[0]))) {
      auto t2 = tokenizer.getSolidToken();
      if (t2 && t2->type == CharType::regular &&
          isDigit(static_cast<std::uint8_t>(t2->view()[0]))) {
        auto t3 = tokenizer.getSolidToken();
        if (t3 && t3->type == CharType::regular && t3->isContains("obj")) {
          readObject(tokenizer, *t, *t2, *t3);
          continue;
        }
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
  if (strayTokens_ > 0) {
    context_->diagnostics.message("unhandled: " + std::to_string(strayTokens_) +
                                  " delimiter tokens outside objects skipped");
  }
}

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
  if (bodyEnd.kind == ObjectBodyEnd::Kind::endobj || bodyEnd.kind == ObjectBodyEnd::Kind::stream) {
    t = tokenizer.getSolidToken();
  }

  PdfValue value;
  StreamSpan stream;
  std::optional<PdfRef> pendingRef;
  const bool isStream = t && t->type == CharType::regular && t->isContains("stream");
  if (isStream) {
    // A stream's dictionary is needed now, for /Length.
    value = readStreamDictionary(valueStart, where);
    const std::optional<std::int64_t> length = streamLength(value, pendingRef);
    stream =
        settleStreamData(streamDataStart(static_cast<std::size_t>(t->position)), length, where);
    tokenizer.seek(
        std::min<std::int64_t>(static_cast<std::int64_t>(stream.start + stream.rawLength) + 9,
                               static_cast<std::int64_t>(buffer_->size())));
    t = tokenizer.getSolidToken();
  }
  if (!(t && t->type == CharType::regular && t->isContains("endobj"))) {
    if (t) tokenizer.doUngetToken(*t);
    diag.message(where() + ": no \"endobj\"");
  }
  auto object = std::make_unique<PDFObject>(baseOffset_ + position, static_cast<std::int32_t>(*num),
                                            static_cast<std::int32_t>(*gen), std::move(value),
                                            std::move(stream), context_, imageDump_);
  if (!isStream) object->setLazyValue(buffer_, valueStart);
  if (pendingRef) pending_.push_back({object->pdfRef(), object->position, *pendingRef});
  addObject(std::move(object));
}

PdfValue PDFObjecter::readStreamDictionary(std::size_t valueStart,
                                           const std::function<std::string()>& where) {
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
  if (!parser.problems.empty()) diag.message(where() + ": " + parser.problems.front());
  return value;
}

std::size_t PDFObjecter::streamDataStart(std::size_t keywordAt) const {
  // After the end-of-line that follows "stream" (blanks before it tolerated).
  const auto& b = *buffer_;
  std::size_t q = keywordAt + 6;
  while (q < b.size() && (b[q] == ' ' || b[q] == '\t')) ++q;
  if (q + 1 < b.size() && b[q] == '\r' && b[q + 1] == '\n') {
    q += 2;
  } else if (q < b.size() && (b[q] == '\n' || b[q] == '\r')) {
    ++q;
  }
  return std::min(q, b.size());
}

std::optional<std::int64_t> PDFObjecter::streamLength(const PdfValue& dictionary,
                                                      std::optional<PdfRef>& pendingRef) const {
  const PdfValue* lengthValue = dictionary.get("Length");
  if (lengthValue && lengthValue->kind() == PdfValue::Kind::integer) return lengthValue->integer();
  if (!lengthValue || !lengthValue->isRef()) return std::nullopt;
  if (const PDFObject* lengthObject = index_->back(lengthValue->ref())) {
    const PdfValue& lv = lengthObject->value();
    if (lv.kind() == PdfValue::Kind::integer) return lv.integer();
    return std::nullopt;
  }
  // Not met yet: later in the file, or inside an object stream.
  pendingRef = lengthValue->ref();
  return std::nullopt;
}

StreamSpan PDFObjecter::settleStreamData(std::size_t dataStart, std::optional<std::int64_t> length,
                                         const std::function<std::string()>& where) {
  auto& diag = context_->diagnostics;
  const auto& b = *buffer_;
  StreamSpan stream;
  std::int64_t end = length ? fitsLength(dataStart, *length) : -1;
  if (end >= 0) {
    stream.length = static_cast<std::size_t>(*length);
  } else {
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
    if (len > 0 && b[dataStart + len - 1] == '\n') --len;
    if (len > 0 && b[dataStart + len - 1] == '\r') --len;
    stream.length = len;
  }
  stream.buffer = buffer_;
  stream.start = dataStart;
  stream.rawLength = static_cast<std::size_t>(end) - dataStart;
  return stream;
}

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
    const PdfValue& lv = lengthObject->value();
    if (lv.kind() != PdfValue::Kind::integer) continue;
    StreamSpan s = object->stream();
    const std::int64_t end = fitsLength(s.start, lv.integer());
    if (end < 0) {
      context_->diagnostics.message("object " + object->ref() + ": /Length " +
                                    std::to_string(lv.integer()) +
                                    " does not end at \"endstream\"; kept the searched end");
      continue;
    }
    if (static_cast<std::size_t>(end) > s.start + s.rawLength) {
      swallowed.emplace_back(static_cast<std::int64_t>(s.start), end);
    }
    s.length = static_cast<std::size_t>(lv.integer());
    s.rawLength = static_cast<std::size_t>(end) - s.start;
    object->setStream(std::move(s));
  }
  // A length found nowhere leaves the stream read up to its "endstream",
  // which is all a reader needs: no repair to report.
  pending_ = last ? std::vector<PendingLength>() : std::move(unresolved);
  if (!swallowed.empty()) {
    // What the scan found inside a stream's data is no object of the file.
    std::erase_if(objects_, [&](const auto& o) {
      const auto* po = parsedAs<PDFObject>(o.get());
      if (po && po->fromObjectStream >= 0) return false;
      const std::int64_t pos = o->position - baseOffset_;
      return std::any_of(swallowed.begin(), swallowed.end(),
                         [&](const auto& s) { return pos > s.first && pos < s.second; });
    });
    rebuildIndex();
  }
}

void PDFObjecter::detectEncryption() {
  for (const PDFParsedObject* o : index_->structure) {
    if (auto* t = parsedAs<PDFTrailer>(o)) {
      if (t->dictionary.value().get("Encrypt")) encrypted_ = true;
    }
  }
  // Only a stream can be a cross-reference stream; other values stay unparsed.
  for (const PDFObject* x : index_->streams) {
    if (x->isStreamOfType("/XRef") && x->value().get("Encrypt")) encrypted_ = true;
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
    if ((*it)->isStreamOfType("/XRef") && (*it)->value().get("Encrypt")) holder = &(*it)->value();
  }
  if (!holder) {
    encryptionProblem_ = "no /Encrypt dictionary";
    return;
  }
  const PdfValue& entry = *holder->get("Encrypt");
  if (entry.isRef()) context_->encryptDictionary = entry.ref();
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

void PDFObjecter::removeSuperseded() {
  if (!index_->numberRepeats) return;
  // Only numbers met twice or more get a list: most files have none. The
  // first object of each number sits in a table by number when the numbers
  // are dense, else in a map.
  const std::size_t n = index_->all.size();
  std::int32_t highest = -1;
  for (PDFObject* o : index_->all) highest = std::max(highest, o->id());
  const bool dense = static_cast<std::size_t>(highest) + 1 <= 4 * n + 4096;
  std::vector<PDFObject*> firstDense(dense ? static_cast<std::size_t>(highest) + 1 : 0, nullptr);
  std::unordered_map<std::int32_t, PDFObject*> firstSparse;
  std::unordered_map<std::int32_t, std::vector<PDFObject*>> byNumber;
  for (PDFObject* o : index_->all) {
    PDFObject*& first =
        dense ? firstDense[static_cast<std::size_t>(o->id())] : firstSparse[o->id()];
    if (!first) {
      first = o;
      continue;
    }
    auto& list = byNumber[o->id()];
    if (list.empty()) list.push_back(first);
    list.push_back(o);
  }
  std::unordered_set<const PDFParsedObject*> drop;
  for (auto& [num, list] : byNumber) {
    if (list.size() < 2) continue;
    PDFObject* winner = nullptr;
    if (const XrefEntry* found = xrefEntry(num)) {
      const XrefEntry& e = *found;
      for (PDFObject* o : list) {
        const std::int64_t pos = o->position - baseOffset_;
        if (e.type == 1 && o->fromObjectStream < 0 && entryLeadsTo(e.field2, pos)) {
          winner = o;
        } else if (e.type == 2 && o->fromObjectStream == e.field2) {
          winner = o;
        }
      }
    }
    if (!winner) {
      // Nothing (usable) in the cross-reference data: the later object wins.
      winner = *std::max_element(list.begin(), list.end(), [](PDFObject* a, PDFObject* b) {
        return std::tie(a->order, a->position) < std::tie(b->order, b->position);
      });
    }
    for (PDFObject* o : list) {
      if (o != winner) drop.insert(o);
    }
  }
  if (drop.empty()) return;
  std::erase_if(objects_, [&](const auto& o) { return drop.count(o.get()) > 0; });
  rebuildIndex();
}

void PDFObjecter::expandObjectStreams() {
  std::vector<std::unique_ptr<PDFObject>> found;
  std::vector<PDFObject*> streams;
  for (PDFObject* o : index_->streams) {
    if (o->isStreamOfType("/ObjStm")) streams.push_back(o);
  }
  std::unordered_set<const PDFParsedObject*> expanded;
  for (PDFObject* s : streams) {
    expandObjectStream(*s, found);
    expanded.insert(s);
  }
  if (expanded.empty()) return;
  std::erase_if(objects_, [&](const auto& o) { return expanded.count(o.get()) > 0; });
  for (auto& o : found) objects_.push_back(std::move(o));
  rebuildIndex();
}

namespace {

bool blank(std::uint8_t c) { return isWhitespace(c); }

// The end of data[from, to) without its trailing white space. A stream may
// end in hundreds of MB of one blank byte repeated: such a run is passed
// eight bytes at a time.
std::size_t trimmedEnd(const std::uint8_t* data, std::size_t from, std::size_t to) {
  if (to > from && blank(data[to - 1])) {
    const std::uint64_t run = data[to - 1] * std::uint64_t{0x0101010101010101};
    std::uint64_t word = 0;
    while (to - from >= 8 && (std::memcpy(&word, data + to - 8, 8), word == run)) to -= 8;
  }
  while (to > from && blank(data[to - 1])) --to;
  return to;
}

struct ObjectStreamSpans {
  std::shared_ptr<const ByteStore> kept;
  std::vector<std::size_t> start;  // of each pair's object in `kept`
};

// Each object's bytes, from its offset to the next object's, without the
// blanks around them: what the objects' values are read from later. The
// decoded stream itself is not kept, so blanks or bytes no object covers
// cost nothing after the expansion.
ObjectStreamSpans keptSpansOf(const Byter& bytes, std::int64_t first,
                              const std::vector<std::pair<std::int64_t, std::int64_t>>& pairs) {
  std::vector<std::int64_t> offsets;
  offsets.reserve(pairs.size());
  for (const auto& p : pairs) offsets.push_back(p.second);
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  const std::uint8_t* data = bytes.data();
  const std::size_t size = bytes.size();
  ByteList kept;
  std::vector<std::size_t> keptAt(offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    std::size_t from = static_cast<std::size_t>(first + offsets[i]);
    std::size_t to =
        i + 1 < offsets.size() ? static_cast<std::size_t>(first + offsets[i + 1]) : size;
    while (from < to && blank(data[from])) ++from;
    to = trimmedEnd(data, from, to);
    keptAt[i] = kept.size();
    kept.insert(kept.end(), data + from, data + to);
    // An end-of-line apart, so that neither a token nor a comment of one
    // object joins the next.
    kept.push_back('\n');
  }
  ObjectStreamSpans out;
  out.start.reserve(pairs.size());
  for (const auto& p : pairs) {
    const auto at = std::lower_bound(offsets.begin(), offsets.end(), p.second) - offsets.begin();
    out.start.push_back(keptAt[static_cast<std::size_t>(at)]);
  }
  kept.shrink_to_fit();
  out.kept = std::make_shared<const ByteStore>(std::move(kept));
  return out;
}

}  // namespace

void PDFObjecter::expandObjectStream(PDFObject& stream,
                                     std::vector<std::unique_ptr<PDFObject>>& out) {
  auto& diag = context_->diagnostics;
  const PdfValue& firstValue = context_->get(stream.value(), "First");
  const std::int64_t first =
      firstValue.isNumber() ? static_cast<std::int64_t>(firstValue.number()) : 0;
  ByteList data;
  try {
    data = stream.getData(true);
  } catch (const ReaderError& e) {
    if (e.kind() == ReaderError::Kind::limit) throw;
    diag.message("object stream " + stream.ref() + ": " + e.what());
    return;
  }
  if (data.empty() || first < 0 || first >= static_cast<std::int64_t>(data.size())) {
    diag.message("NO DATA PRESENT");
    // An empty object stream is no damage; one that declares objects lost them.
    const PdfValue& declared = context_->get(stream.value(), "N");
    if (declared.isNumber() && declared.number() >= 1) {
      diag.message(
          "object stream " + stream.ref() + " holds no data for the objects it declares (/N " +
          std::to_string(static_cast<std::int64_t>(std::min(declared.number(), 1e15))) + ")");
    }
    return;
  }
  Byter bytes(std::move(data));
  PDFTokenizer tokenizer(bytes);
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs;  // number, offset
  const std::size_t maxPairs = diag.limits().maxObjectStreamObjects;
  for (;;) {
    auto a = tokenizer.getSolidToken();
    if (!a || a->position >= first) break;
    auto b = tokenizer.getSolidToken();
    if (!b) break;
    auto num = parseInteger(a->view());
    auto off = parseInteger(b->view());
    if (!num || !off) break;
    if (pairs.size() >= maxPairs) {
      diag.message("object stream " + stream.ref() + ": more than " + std::to_string(maxPairs) +
                   " objects; the rest ignored");
      break;
    }
    pairs.emplace_back(*num, *off);
  }
  // What each object costs the table (itself, its places in the table and
  // the index) is charged before it is built.
  constexpr std::size_t kObjectCost = sizeof(PDFObject) + 48;
  diag.chargeObjects(pairs.size() * kObjectCost);
  const std::int64_t size = static_cast<std::int64_t>(bytes.size());
  std::erase_if(pairs, [&](const auto& p) {
    const auto [num, off] = p;
    if (num >= 0 && num <= INT32_MAX && off >= 0 && off <= size - first) return false;
    diag.message("object stream " + stream.ref() + ": entry " + std::to_string(num) + " at " +
                 std::to_string(off) + " out of range");
    return true;
  });
  const ObjectStreamSpans spans = keptSpansOf(bytes, first, pairs);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto [num, off] = pairs[i];
    auto o = std::make_unique<PDFObject>(baseOffset_ + first + off, static_cast<std::int32_t>(num),
                                         0, PdfValue(), StreamSpan{}, context_, true);
    diag.work.builtBytes += kObjectCost;
    o->setLazyValue(spans.kept, spans.start[i]);
    o->fromObjectStream = stream.id();
    o->order = stream.order;
    out.push_back(std::move(o));
    if (out.size() > diag.limits().maxObjects) {
      throw ReaderError(ReaderError::Kind::limit,
                        "more than " + std::to_string(diag.limits().maxObjects) + " objects");
    }
  }
}

std::vector<PDFObject*> PDFObjecter::find(const std::string& ref) const {
  PdfRef r;
  if (!parseRefText(ref, r)) return {};
  return index_->list(r);
}

PDFObject* PDFObjecter::find(PdfRef ref) const { return index_->front(ref); }

std::vector<PDFObject*> PDFObjecter::getByType(const std::string& type) const {
  std::vector<PDFObject*> out;
  for (PDFObject* o : index_->all) {
    if (o->getType() == type) out.push_back(o);
  }
  return out;
}

const PDFDictionary* PDFObjecter::info() const {
  auto fromDict = [&](const PdfValue& d) -> const PDFDictionary* {
    const PdfValue* i = d.get("Info");
    if (!i || !i->isRef()) return nullptr;
    const PDFObject* o = index_->back(i->ref());
    return o ? &o->dictionary() : nullptr;
  };
  for (auto it = index_->all.rbegin(); it != index_->all.rend(); ++it) {
    if (!(*it)->isStreamOfType("/XRef")) continue;
    if (auto* d = fromDict((*it)->value())) return d;
  }
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    if (auto* t = parsedAs<PDFTrailer>(it->get())) {
      if (auto* d = fromDict(t->dictionary.value())) return d;
    }
  }
  return nullptr;
}

std::vector<const PDFXref*> PDFObjecter::xrefs() const {
  std::vector<const PDFXref*> out;
  for (const auto& o : objects_) {
    if (auto* x = parsedAs<PDFXref>(o.get())) out.push_back(x);
  }
  return out;
}

}  // namespace rur_eridu
