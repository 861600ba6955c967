#include "rur_eridu/pdf_objecter.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>

#include "char_class.h"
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
std::uint64_t keyOf(PdfRef r) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.num)) << 32) |
         static_cast<std::uint32_t>(r.gen);
}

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

const std::uint8_t* findBytes(const std::uint8_t* from, const std::uint8_t* end,
                              std::string_view needle) {
  if (!from || from >= end) return nullptr;
  const void* p = memmem(from, static_cast<std::size_t>(end - from), needle.data(), needle.size());
  return static_cast<const std::uint8_t*>(p);
}
}  // namespace

struct PDFObjecter::Index {
  std::unordered_map<std::uint64_t, std::vector<PDFObject*>> byRef;
  std::vector<PDFObject*> all;
  void add(PDFObject* o) {
    byRef[keyOf(o->pdfRef())].push_back(o);
    all.push_back(o);
  }
};

PDFObjecter::PDFObjecter(std::int64_t baseOffset, PDFTokenizer& tokenizer, bool imageDump,
                         ReaderOptions options)
    : baseOffset_(baseOffset),
      imageDump_(imageDump),
      context_(std::make_shared<DocumentContext>(ReaderDiagnostics(options.sink, options.limits))),
      index_(std::make_shared<Index>()) {
  context_->lookup = [index = index_](PdfRef r) -> const PdfValue* {
    auto it = index->byRef.find(keyOf(r));
    return (it == index->byRef.end() || it->second.empty()) ? nullptr
                                                            : &it->second.front()->value();
  };
  buffer_ = tokenizer.input().shared();
  scan(tokenizer);
  resolvePendingLengths();
  detectEncryption();
  collectXrefEntries();
  removeSuperseded();
  if (encrypted_) {
    context_->diagnostics.message("File is encrypted");
  } else {
    expandObjectStreams();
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
  if (objects_.size() >= context_->diagnostics.limits().maxObjects) {
    throw ReaderError(
        ReaderError::Kind::limit,
        "more than " + std::to_string(context_->diagnostics.limits().maxObjects) + " objects");
  }
  if (auto* o = dynamic_cast<PDFObject*>(object.get())) index_->add(o);
  objects_.push_back(std::move(object));
}

void PDFObjecter::rebuildIndex() {
  index_->byRef.clear();
  index_->all.clear();
  index_->byRef.reserve(objects_.size());
  index_->all.reserve(objects_.size());
  for (const auto& p : objects_) {
    if (auto* o = dynamic_cast<PDFObject*>(p.get())) index_->add(o);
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
      ValueParser parser(source, context_->diagnostics.limits().maxDepth);
      try {
        auto value = parser.parse();
        if (value && value->isDict()) {
          addObject(std::make_unique<PDFTrailer>(baseOffset_ + t->position, std::move(*value)));
        }
      } catch (const ReaderError& e) {
        if (e.kind() != ReaderError::Kind::limit) throw;
        context_->diagnostics.message("trailer at " + std::to_string(t->position) + ": " +
                                      e.what());
      }
    } else if (v.starts_with("xref")) {
      // Subsection headers and entries, read as they come; the section ends
      // at the first token that does not fit.
      std::vector<XrefInfo> inUse, free;
      enum { first, count, offset, generation, type } state = first;
      std::int64_t start = 0, number = 0, left = 0, off = 0, gen = 0;
      while (auto e = tokenizer.getSolidToken()) {
        const std::string_view ev = e->view();
        std::optional<std::int64_t> n;
        if (e->type == CharType::regular && state != type) n = parseInteger(ev);
        if (state == type) {
          if (e->type != CharType::regular || (ev != "n" && ev != "f")) {
            tokenizer.doUngetToken(*e);
            break;
          }
          if (number >= 0 && number <= INT32_MAX) {
            (ev == "n" ? inUse : free)
                .push_back(
                    {static_cast<std::int32_t>(number), off,
                     static_cast<std::int32_t>(std::clamp<std::int64_t>(gen, 0, INT32_MAX))});
          }
          ++number;
          state = --left > 0 ? offset : first;
          continue;
        }
        if (!n) {
          tokenizer.doUngetToken(*e);
          break;
        }
        switch (state) {
          case first:
            start = *n;
            state = count;
            break;
          case count:
            // Out-of-range numbers are dropped below; clamping keeps the count from overflowing.
            number = std::clamp<std::int64_t>(start, -1, std::int64_t{INT32_MAX} + 1);
            left = *n;
            state = left > 0 ? offset : first;
            break;
          case offset:
            off = *n;
            state = generation;
            break;
          case generation:
            gen = *n;
            state = type;
            break;
          case type:
            break;
        }
      }
      auto byPosition = [](const XrefInfo& a, const XrefInfo& b) {
        return a.position < b.position;
      };
      std::stable_sort(inUse.begin(), inUse.end(), byPosition);
      std::stable_sort(free.begin(), free.end(), byPosition);
      addObject(
          std::make_unique<PDFXref>(baseOffset_ + t->position, std::move(inUse), std::move(free)));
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

// The offset of "endstream" when `length` bytes of data from dataStart are
// followed by it (whitespace between allowed); -1 otherwise.
std::int64_t PDFObjecter::fitsLength(std::size_t dataStart, std::int64_t length) const {
  const auto& b = *buffer_;
  if (length < 0 || static_cast<std::uint64_t>(length) > b.size() - dataStart) return -1;
  std::size_t p = dataStart + static_cast<std::size_t>(length);
  while (p < b.size() && isWhitespace(b[p])) ++p;
  if (b.size() - p >= 9 && std::memcmp(b.data() + p, "endstream", 9) == 0) {
    return static_cast<std::int64_t>(p);
  }
  return -1;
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
  std::optional<PDFToken> t, prev1, prev2;
  auto isNumber = [](const std::optional<PDFToken>& p) {
    return p && p->type == CharType::regular && isDigit(static_cast<std::uint8_t>(p->view()[0]));
  };
  bool lazy = true;
  for (;;) {
    t = tokenizer.getSolidToken();
    if (!t) break;
    if (t->type == CharType::regular) {
      const std::string_view v = t->view();
      if (v.starts_with("endobj") || v.starts_with("stream")) break;
      if (v.starts_with("obj") && isNumber(prev1) && isNumber(prev2)) {
        // The next object starts: this one lacks its end.
        tokenizer.doUngetToken(*t);
        tokenizer.doUngetToken(*prev1);
        tokenizer.doUngetToken(*prev2);
        t.reset();
        break;
      }
      if (v.starts_with("xref") || v.starts_with("trailer") || v.starts_with("startxref")) {
        tokenizer.doUngetToken(*t);
        t.reset();
        break;
      }
    }
    prev2 = std::move(prev1);
    prev1 = std::move(t);
  }

  PdfValue value;
  StreamSpan stream;
  std::optional<PdfRef> pendingRef;
  if (t && t->type == CharType::regular && t->isContains("stream")) {
    // A stream's dictionary is needed now, for /Length.
    lazy = false;
    Byter bytes(buffer_);
    PDFTokenizer valueTokens(bytes);
    valueTokens.seek(static_cast<std::int64_t>(valueStart));
    TokenizerSource source(valueTokens);
    ValueParser parser(source, diag.limits().maxDepth);
    try {
      if (auto v = parser.parse()) value = std::move(*v);
    } catch (const ReaderError& e) {
      if (e.kind() != ReaderError::Kind::limit) throw;
      diag.message(where() + ": " + e.what() + "; dictionary read as null");
    }
    if (!parser.problems.empty()) diag.message(where() + ": " + parser.problems.front());
    const auto& b = *buffer_;
    std::size_t q = static_cast<std::size_t>(t->position) + 6;
    while (q < b.size() && (b[q] == ' ' || b[q] == '\t')) ++q;
    if (q + 1 < b.size() && b[q] == '\r' && b[q + 1] == '\n') {
      q += 2;
    } else if (q < b.size() && (b[q] == '\n' || b[q] == '\r')) {
      ++q;
    }
    q = std::min(q, b.size());
    std::int64_t end = -1;
    std::optional<std::int64_t> length;
    const PdfValue* lengthValue = value.get("Length");
    if (lengthValue && lengthValue->kind() == PdfValue::Kind::integer) {
      length = lengthValue->integer();
    } else if (lengthValue && lengthValue->isRef()) {
      auto it = index_->byRef.find(keyOf(lengthValue->ref()));
      if (it != index_->byRef.end() && !it->second.empty()) {
        const PdfValue& lv = it->second.back()->value();
        if (lv.kind() == PdfValue::Kind::integer) length = lv.integer();
      } else {
        pendingRef = lengthValue->ref();
      }
    }
    if (length) end = fitsLength(q, *length);
    if (end >= 0) {
      stream.length = static_cast<std::size_t>(*length);
    } else {
      if (length) {
        diag.message(where() + ": /Length " + std::to_string(*length) +
                     " does not end at \"endstream\"; searching for it");
      }
      // Search; an "endstream" inside binary data is taken only when "endobj" follows it.
      const std::uint8_t* from = b.data() + q;
      const std::uint8_t* found = nullptr;
      for (;;) {
        found = findBytes(from, b.data() + b.size(), "endstream");
        if (!found) break;
        const std::uint8_t* p = found + 9;
        while (p < b.data() + b.size() && isWhitespace(*p)) ++p;
        if (b.data() + b.size() - p >= 6 && std::memcmp(p, "endobj", 6) == 0) break;
        const std::uint8_t* next = findBytes(found + 9, b.data() + b.size(), "endstream");
        if (!next) break;  // keep the last candidate
        from = found + 9;
      }
      if (found) {
        end = found - b.data();
      } else {
        diag.message(where() + ": stream without \"endstream\"");
        end = static_cast<std::int64_t>(b.size());
      }
      std::size_t len = static_cast<std::size_t>(end) - q;
      if (len > 0 && b[q + len - 1] == '\n') --len;
      if (len > 0 && b[q + len - 1] == '\r') --len;
      stream.length = len;
    }
    stream.buffer = buffer_;
    stream.start = q;
    stream.rawLength = static_cast<std::size_t>(end) - q;
    tokenizer.seek(std::min<std::int64_t>(end + 9, static_cast<std::int64_t>(b.size())));
    t = tokenizer.getSolidToken();
  }
  if (!(t && t->type == CharType::regular && t->isContains("endobj"))) {
    if (t) tokenizer.doUngetToken(*t);
    diag.message(where() + ": no \"endobj\"");
  }
  auto object = std::make_unique<PDFObject>(baseOffset_ + position, static_cast<std::int32_t>(*num),
                                            static_cast<std::int32_t>(*gen), std::move(value),
                                            std::move(stream), context_, imageDump_);
  if (lazy) object->setLazyValue(buffer_, valueStart);
  if (pendingRef) pending_.push_back({object.get(), *pendingRef});
  addObject(std::move(object));
}

void PDFObjecter::resolvePendingLengths() {
  std::vector<std::string> unresolved;
  std::vector<std::pair<std::int64_t, std::int64_t>> swallowed;  // spans taken into streams
  for (const auto& p : pending_) {
    auto it = index_->byRef.find(keyOf(p.lengthRef));
    if (it == index_->byRef.end() || it->second.empty()) {
      unresolved.push_back(p.object->ref());
      continue;
    }
    const PdfValue& lv = it->second.back()->value();
    if (lv.kind() != PdfValue::Kind::integer) continue;
    StreamSpan s = p.object->stream();
    const std::int64_t end = fitsLength(s.start, lv.integer());
    if (end < 0) {
      context_->diagnostics.message("object " + p.object->ref() + ": /Length " +
                                    std::to_string(lv.integer()) +
                                    " does not end at \"endstream\"; kept the searched end");
      continue;
    }
    if (static_cast<std::size_t>(end) > s.start + s.rawLength) {
      swallowed.emplace_back(static_cast<std::int64_t>(s.start), end);
    }
    s.length = static_cast<std::size_t>(lv.integer());
    s.rawLength = static_cast<std::size_t>(end) - s.start;
    p.object->setStream(std::move(s));
  }
  pending_.clear();
  if (!unresolved.empty()) {
    std::string list;
    for (const auto& r : unresolved) list += (list.empty() ? "" : ", ") + r;
    context_->diagnostics.message("Could not resolve all objects: [" + list + "]");
  }
  if (!swallowed.empty()) {
    // What the scan found inside a stream's data is no object of the file.
    std::erase_if(objects_, [&](const auto& o) {
      const std::int64_t pos = o->position - baseOffset_;
      return std::any_of(swallowed.begin(), swallowed.end(),
                         [&](const auto& s) { return pos > s.first && pos < s.second; });
    });
    rebuildIndex();
  }
}

void PDFObjecter::detectEncryption() {
  for (const auto& o : objects_) {
    if (auto* t = dynamic_cast<PDFTrailer*>(o.get())) {
      if (t->dictionary.value().get("Encrypt")) encrypted_ = true;
    } else if (auto* x = dynamic_cast<PDFObject*>(o.get())) {
      // Only a stream can be a cross-reference stream; other values stay unparsed.
      if (x->hasStream() && x->getType() == "/XRef" && x->value().get("Encrypt")) {
        encrypted_ = true;
      }
    }
  }
}

void PDFObjecter::collectXrefEntries() {
  auto& diag = context_->diagnostics;
  struct Section {
    std::int64_t position = 0;
    std::vector<std::pair<std::int32_t, XrefEntry>> entries;
    const PdfValue* dict = nullptr;
  };
  std::map<std::int64_t, Section> sections;  // by file position
  // Classic sections and the trailer that follows each.
  const PDFXref* lastXref = nullptr;
  for (const auto& o : objects_) {
    if (auto* x = dynamic_cast<PDFXref*>(o.get())) {
      lastXref = x;
      Section s;
      s.position = x->position - baseOffset_;
      for (const auto& e : x->inUse) s.entries.push_back({e.id, {1, e.position, e.generation}});
      for (const auto& e : x->free) s.entries.push_back({e.id, {0, e.position, e.generation}});
      sections[s.position] = std::move(s);
    } else if (auto* t = dynamic_cast<PDFTrailer*>(o.get())) {
      if (lastXref) {
        auto& s = sections[lastXref->position - baseOffset_];
        if (!s.dict) s.dict = &t->dictionary.value();
      }
    }
  }
  // Cross-reference streams.
  for (PDFObject* o : index_->all) {
    if (!o->hasStream() || o->getType() != "/XRef" || encrypted_) continue;
    const PdfValue& d = o->value();
    ByteList data;
    try {
      data = o->getData(true);
    } catch (const ReaderError& e) {
      if (e.kind() == ReaderError::Kind::limit) throw;
      diag.message("cross-reference stream " + o->ref() + ": " + e.what());
      continue;
    }
    const PdfValue& w = context_->get(d, "W");
    int widths[3] = {0, 0, 0};
    bool ok = w.isArray() && w.items().size() >= 3;
    for (int i = 0; ok && i < 3; ++i) {
      const PdfValue& wi = resolve(w.items()[static_cast<std::size_t>(i)]);
      if (wi.kind() != PdfValue::Kind::integer || wi.integer() < 0 || wi.integer() > 8)
        ok = false;
      else
        widths[i] = static_cast<int>(wi.integer());
    }
    const int rowLen = widths[0] + widths[1] + widths[2];
    if (!ok || rowLen == 0) {
      diag.message("cross-reference stream " + o->ref() + ": bad /W");
      continue;
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    const PdfValue& index = context_->get(d, "Index");
    if (index.isArray()) {
      for (std::size_t i = 0; i + 1 < index.items().size(); i += 2) {
        const PdfValue& a = resolve(index.items()[i]);
        const PdfValue& n = resolve(index.items()[i + 1]);
        if (a.kind() == PdfValue::Kind::integer && n.kind() == PdfValue::Kind::integer) {
          ranges.emplace_back(a.integer(), n.integer());
        }
      }
    } else {
      const PdfValue& size = context_->get(d, "Size");
      ranges.emplace_back(0, size.kind() == PdfValue::Kind::integer ? size.integer() : 0);
    }
    Section s;
    s.position = o->position - baseOffset_;
    s.dict = &d;
    std::size_t row = 0;
    const std::size_t rows = data.size() / static_cast<std::size_t>(rowLen);
    auto field = [&](std::size_t at, int width) {
      std::uint64_t v = 0;
      for (int i = 0; i < width; ++i) v = (v << 8) | data[at + static_cast<std::size_t>(i)];
      return static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX));
    };
    for (const auto& [first, count] : ranges) {
      if (first < 0 || first > INT32_MAX) continue;
      for (std::int64_t j = 0; j < count && row < rows; ++j, ++row) {
        const std::size_t at = row * static_cast<std::size_t>(rowLen);
        const std::int64_t type = widths[0] == 0 ? 1 : field(at, widths[0]);
        const std::int64_t num = first + j;
        if (type > 2 || num < 0 || num > INT32_MAX) continue;
        s.entries.push_back(
            {static_cast<std::int32_t>(num),
             {static_cast<int>(type), field(at + static_cast<std::size_t>(widths[0]), widths[1]),
              field(at + static_cast<std::size_t>(widths[0] + widths[1]), widths[2])}});
      }
    }
    sections[s.position] = std::move(s);
  }
  if (sections.empty()) return;

  auto sectionAt = [&](std::int64_t offset) -> Section* {
    for (std::int64_t o : {offset, offset + headerShift_}) {
      auto it = sections.find(o);
      if (it != sections.end()) return &it->second;
    }
    return nullptr;
  };
  std::set<std::int64_t> visited;
  std::vector<Section*> order;
  auto visit = [&](Section* s) {
    if (!s || !visited.insert(s->position).second) return false;
    if (static_cast<int>(visited.size()) > diag.limits().maxXrefSections) {
      diag.message("more than " + std::to_string(diag.limits().maxXrefSections) +
                   " cross-reference sections; the rest ignored");
      return false;
    }
    // A hybrid file's stream entries count before the classic section's.
    if (s->dict) {
      const PdfValue* stm = s->dict->get("XRefStm");
      if (stm && stm->kind() == PdfValue::Kind::integer) {
        if (Section* x = sectionAt(stm->integer()); x && visited.insert(x->position).second) {
          order.push_back(x);
        }
      }
    }
    order.push_back(s);
    return true;
  };
  // Newest first: the chain from the last startxref through /Prev ...
  const PDFStartXref* start = nullptr;
  for (const auto& o : objects_) {
    if (auto* sx = dynamic_cast<PDFStartXref*>(o.get())) start = sx;
  }
  Section* s = start ? sectionAt(start->value) : nullptr;
  if (s && s->dict) trailer_ = *s->dict;
  while (visit(s)) {
    const PdfValue* prev = s->dict ? s->dict->get("Prev") : nullptr;
    s = (prev && prev->isNumber()) ? sectionAt(static_cast<std::int64_t>(prev->number())) : nullptr;
  }
  // ... then whatever the chain missed, later in the file first.
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    if (static_cast<int>(visited.size()) > diag.limits().maxXrefSections) break;
    visit(&it->second);
  }
  if (!trailer_) {
    for (auto it = sections.rbegin(); it != sections.rend() && !trailer_; ++it) {
      if (it->second.dict) trailer_ = *it->second.dict;
    }
  }
  for (Section* sec : order) {
    for (const auto& [num, entry] : sec->entries) xrefEntries_.try_emplace(num, entry);
  }
}

void PDFObjecter::removeSuperseded() {
  std::unordered_map<std::int32_t, std::vector<PDFObject*>> byNumber;
  for (PDFObject* o : index_->all) byNumber[o->id()].push_back(o);
  std::unordered_set<const PDFParsedObject*> drop;
  for (auto& [num, list] : byNumber) {
    if (list.size() < 2) continue;
    PDFObject* winner = nullptr;
    auto it = xrefEntries_.find(num);
    if (it != xrefEntries_.end()) {
      const XrefEntry& e = it->second;
      for (PDFObject* o : list) {
        const std::int64_t pos = o->position - baseOffset_;
        if (e.type == 1 && o->fromObjectStream < 0 &&
            (pos == e.field2 || pos == e.field2 + headerShift_)) {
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
  for (PDFObject* o : index_->all) {
    if (o->hasStream() && o->getType() == "/ObjStm") streams.push_back(o);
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
  const std::int64_t size = static_cast<std::int64_t>(bytes.size());
  for (const auto& [num, off] : pairs) {
    if (num < 0 || num > INT32_MAX || off < 0 || off > size - first) {
      diag.message("object stream " + stream.ref() + ": entry " + std::to_string(num) + " at " +
                   std::to_string(off) + " out of range");
      continue;
    }
    auto o = std::make_unique<PDFObject>(baseOffset_ + first + off, static_cast<std::int32_t>(num),
                                         0, PdfValue(), StreamSpan{}, context_, true);
    o->setLazyValue(bytes.shared(), static_cast<std::size_t>(first + off));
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
  auto it = index_->byRef.find(keyOf(r));
  return it == index_->byRef.end() ? std::vector<PDFObject*>{} : it->second;
}

PDFObject* PDFObjecter::find(PdfRef ref) const {
  auto it = index_->byRef.find(keyOf(ref));
  return (it == index_->byRef.end() || it->second.empty()) ? nullptr : it->second.front();
}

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
    auto it = index_->byRef.find(keyOf(i->ref()));
    if (it == index_->byRef.end() || it->second.empty()) return nullptr;
    return &it->second.back()->dictionary();
  };
  for (auto it = index_->all.rbegin(); it != index_->all.rend(); ++it) {
    if (!(*it)->hasStream() || (*it)->getType() != "/XRef") continue;
    if (auto* d = fromDict((*it)->value())) return d;
  }
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    if (auto* t = dynamic_cast<const PDFTrailer*>(it->get())) {
      if (auto* d = fromDict(t->dictionary.value())) return d;
    }
  }
  return nullptr;
}

std::vector<const PDFXref*> PDFObjecter::xrefs() const {
  std::vector<const PDFXref*> out;
  for (const auto& o : objects_) {
    if (auto* x = dynamic_cast<const PDFXref*>(o.get())) out.push_back(x);
  }
  return out;
}

}  // namespace rur_eridu
