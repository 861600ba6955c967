// Cross-reference data of a file: the classic sections as the scan meets
// them, then every section and stream put in revision order (the chain from
// the last startxref through /Prev first, then what the chain missed, later
// in the file first), giving one entry per object number.
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "char_class.h"
#include "objecter_index.h"
#include "rur_eridu/pdf_objecter.h"
#include "value_parser.h"

namespace rur_eridu {

namespace {

// An entry in its usual fixed form ("0000000017 00000 n") at p.
bool fixedEntryAt(const ByteStore& bytes, std::size_t p) {
  auto digits = [&](std::size_t from, std::size_t n) {
    for (std::size_t i = from; i < from + n; ++i) {
      if (!isDigit(bytes[i])) return false;
    }
    return true;
  };
  return p + 18 <= bytes.size() && digits(p, 10) && bytes[p + 10] == ' ' && digits(p + 11, 5) &&
         bytes[p + 16] == ' ' && (bytes[p + 17] == 'n' || bytes[p + 17] == 'f') &&
         (p + 18 == bytes.size() || !isRegular(bytes[p + 18]));
}

std::int64_t decimalAt(const ByteStore& bytes, std::size_t from, std::size_t n) {
  std::int64_t v = 0;
  for (std::size_t i = from; i < from + n; ++i) v = v * 10 + (bytes[i] - '0');
  return v;
}

// The section's entries as they are read, in use and free apart.
struct SectionEntries {
  std::vector<XrefInfo> inUse, free;
  void add(bool used, std::int64_t number, std::int64_t offset, std::int64_t generation) {
    if (number < 0 || number > INT32_MAX) return;
    (used ? inUse : free)
        .push_back({static_cast<std::int32_t>(number), offset,
                    static_cast<std::int32_t>(std::clamp<std::int64_t>(generation, 0, INT32_MAX))});
  }
};

}  // namespace

// Subsection headers and entries, read as they come; the section ends at
// the first token that does not fit. Entries in their fixed form are read
// straight from the bytes, anything else through the tokens.
void PDFObjecter::readXrefSection(PDFTokenizer& tokenizer, const PDFToken& keyword) {
  SectionEntries entries;
  enum { first, count, offset, generation, type } state = first;
  std::int64_t start = 0, number = 0, left = 0, off = 0, gen = 0;
  const auto& bytes = *buffer_;
  auto entryDone = [&] {
    ++number;
    state = --left > 0 ? offset : first;
  };
  std::size_t steps = 0;
  for (;;) {
    checkStopEvery(steps);
    if (state == offset) {
      std::size_t p =
          static_cast<std::size_t>(std::max<std::int64_t>(0, tokenizer.input().offset()));
      while (p < bytes.size() && isWhitespace(bytes[p])) ++p;
      if (fixedEntryAt(bytes, p)) {
        entries.add(bytes[p + 17] == 'n', number, decimalAt(bytes, p, 10),
                    decimalAt(bytes, p + 11, 5));
        entryDone();
        tokenizer.seek(static_cast<std::int64_t>(p + 18));
        continue;
      }
    }
    auto e = tokenizer.getSolidToken();
    if (!e) break;
    const std::string_view ev = e->view();
    if (state == type) {
      if (e->type != CharType::regular || (ev != "n" && ev != "f")) {
        tokenizer.doUngetToken(*e);
        break;
      }
      entries.add(ev == "n", number, off, gen);
      entryDone();
      continue;
    }
    const std::optional<std::int64_t> n =
        e->type == CharType::regular ? parseInteger(ev) : std::nullopt;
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
        // Out-of-range numbers are dropped; clamping keeps the count from overflowing.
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
  auto byPosition = [](const XrefInfo& a, const XrefInfo& b) { return a.position < b.position; };
  std::stable_sort(entries.inUse.begin(), entries.inUse.end(), byPosition);
  std::stable_sort(entries.free.begin(), entries.free.end(), byPosition);
  addObject(std::make_unique<PDFXref>(baseOffset_ + keyword.position, std::move(entries.inUse),
                                      std::move(entries.free)));
}

struct PDFObjecter::XrefSection {
  std::int64_t position = 0;
  std::vector<std::pair<std::int32_t, XrefEntry>> entries;
  // Its trailer dictionary: a classic section's trailer, or the stream's own
  // dictionary, read again when it is wanted (a file may add thousands of
  // sections, and the table keeps none of their dictionaries).
  const PdfValue* trailer = nullptr;
  const PDFObject* stream = nullptr;
  std::optional<std::int64_t> prev;     // /Prev
  std::optional<std::int64_t> xrefStm;  // /XRefStm
  bool hasTrailer() const { return trailer || stream; }
  PdfValue trailerCopy() const {
    return trailer ? *trailer : readOnce(*stream, [](const PdfValue& v) { return v; });
  }
  // What the chain of sections needs of the trailer dictionary.
  void take(const PdfValue& dict) {
    const PdfValue* p = dict.get("Prev");
    if (p && p->isNumber()) prev = static_cast<std::int64_t>(p->number());
    const PdfValue* stm = dict.get("XRefStm");
    if (stm && stm->kind() == PdfValue::Kind::integer) xrefStm = stm->integer();
  }
};

// Four phases: the classic sections with the trailer after each; the
// cross-reference streams; all of them in revision order; the newest entry
// of each object number.
void PDFObjecter::collectXrefEntries() {
  XrefSections sections;
  collectClassicSections(sections);
  collectXrefStreams(sections);
  hasXrefData_ = !sections.empty();
  if (sections.empty()) return;
  takeNewestEntries(revisionOrder(sections));
}

void PDFObjecter::collectClassicSections(XrefSections& sections) const {
  const PDFXref* lastXref = nullptr;
  for (const PDFParsedObject* o : index_->structure) {
    if (auto* x = parsedAs<PDFXref>(o)) {
      lastXref = x;
      XrefSection s;
      s.position = x->position - baseOffset_;
      s.entries.reserve(x->inUse.size() + x->free.size());
      for (const auto& e : x->inUse) s.entries.push_back({e.id, {e.position, e.generation, 1}});
      for (const auto& e : x->free) s.entries.push_back({e.id, {e.position, e.generation, 0}});
      sections[s.position] = std::move(s);
    } else if (auto* t = parsedAs<PDFTrailer>(o)) {
      if (lastXref) {
        auto& s = sections[lastXref->position - baseOffset_];
        if (!s.hasTrailer()) {
          s.trailer = &t->dictionary.value();
          s.take(*s.trailer);
        }
      }
    }
  }
}

void PDFObjecter::collectXrefStreams(XrefSections& sections) const {
  // A file may add a cross-reference stream a hundred thousand times.
  for (PDFObject* o : index_->streams) {
    checkStop();
    if (!o->isStreamOfType("/XRef")) continue;
    if (auto s = readXrefStream(*o)) sections[s->position] = std::move(*s);
  }
}

std::optional<PDFObjecter::XrefSection> PDFObjecter::readXrefStream(PDFObject& o) const {
  auto& diag = context_->diagnostics;
  // Its dictionary is read for the section and not kept.
  const bool held = o.holdsValue();
  struct Release {
    const PDFObject& o;
    bool held;
    ~Release() {
      if (!held) o.releaseValue();
    }
  } release{o, held};
  const PdfValue& d = o.value();
  ByteList data;
  try {
    data = o.getData(true);
  } catch (const ReaderError& e) {
    if (e.kind() == ReaderError::Kind::limit) throw;
    diag.message("cross-reference stream " + o.ref() + ": " + e.what());
    return std::nullopt;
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
    diag.message("cross-reference stream " + o.ref() + ": bad /W");
    return std::nullopt;
  }
  const std::vector<XrefRange> ranges =
      xrefRanges(d, data.size() / static_cast<std::size_t>(rowLen));
  XrefSection s;
  s.position = o.position - baseOffset_;
  s.stream = &o;
  s.take(d);
  auto field = [&](std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | data[at + static_cast<std::size_t>(i)];
    return static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX));
  };
  // Each row's entry, or nullopt: a free entry matters only to an object
  // the scan found.
  auto entryOf = [&](std::int32_t num, std::size_t row) -> std::optional<XrefEntry> {
    const std::size_t at = row * static_cast<std::size_t>(rowLen);
    const std::int64_t type = widths[0] == 0 ? 1 : field(at, widths[0]);
    if (type > 2 || (type == 0 && !index_->hasNumber(num))) return std::nullopt;
    const std::int64_t third =
        field(at + static_cast<std::size_t>(widths[0] + widths[1]), widths[2]);
    return XrefEntry{field(at + static_cast<std::size_t>(widths[0]), widths[1]),
                     static_cast<std::int32_t>(std::min<std::int64_t>(third, INT32_MAX)),
                     static_cast<std::int8_t>(type)};
  };
  std::size_t steps = 0;
  auto eachEntry = [&](const auto& take) {
    for (const XrefRange& r : ranges) {
      for (std::size_t j = 0; j < r.count; ++j) {
        checkStopEvery(steps);
        const auto num = static_cast<std::int32_t>(r.first + static_cast<std::int64_t>(j));
        if (const auto e = entryOf(num, r.row + j)) take(num, *e);
      }
    }
  };
  // What the entries take is charged before it is taken.
  std::size_t kept = 0;
  eachEntry([&](std::int32_t, const XrefEntry&) { ++kept; });
  diag.chargeOutput(kept * sizeof(s.entries[0]));
  diag.work.builtBytes += kept * sizeof(s.entries[0]);
  s.entries.reserve(kept);
  eachEntry([&](std::int32_t num, const XrefEntry& e) { s.entries.push_back({num, e}); });
  return s;
}

// The numbers a cross-reference stream's rows stand for: /Index (else
// 0 to /Size), numbers at or past /Size left out, and no more rows than the
// data holds, so that a small stream cannot claim millions of entries.
std::vector<PDFObjecter::XrefRange> PDFObjecter::xrefRanges(const PdfValue& d,
                                                            std::size_t rows) const {
  const PdfValue& sizeValue = context_->get(d, "Size");
  const std::int64_t size = sizeValue.kind() == PdfValue::Kind::integer
                                ? std::clamp<std::int64_t>(sizeValue.integer(), 0, INT32_MAX)
                                : std::int64_t{INT32_MAX} + 1;
  std::vector<std::pair<std::int64_t, std::int64_t>> declared;
  const PdfValue& index = context_->get(d, "Index");
  if (index.isArray()) {
    for (std::size_t i = 0; i + 1 < index.items().size(); i += 2) {
      const PdfValue& a = resolve(index.items()[i]);
      const PdfValue& n = resolve(index.items()[i + 1]);
      if (a.kind() == PdfValue::Kind::integer && n.kind() == PdfValue::Kind::integer) {
        declared.emplace_back(a.integer(), n.integer());
      }
    }
  } else {
    declared.emplace_back(0, size);
  }
  std::vector<XrefRange> out;
  std::size_t row = 0;
  for (const auto& [first, count] : declared) {
    if (row >= rows) break;
    if (first < 0 || first >= size || count <= 0) {
      // Its rows are still read past.
      row += static_cast<std::size_t>(
          std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(rows - row)));
      continue;
    }
    const auto n = static_cast<std::size_t>(
        std::min({count, size - first, static_cast<std::int64_t>(rows - row)}));
    out.push_back({first, row, n});
    row += static_cast<std::size_t>(std::min(count, static_cast<std::int64_t>(rows - row)));
  }
  return out;
}

std::vector<const PDFObjecter::XrefSection*> PDFObjecter::revisionOrder(XrefSections& sections) {
  auto& diag = context_->diagnostics;
  auto sectionAt = [&](std::int64_t offset) -> XrefSection* {
    for (std::int64_t o : {offset, offset + headerShift_}) {
      auto it = sections.find(o);
      if (it != sections.end()) return &it->second;
    }
    return nullptr;
  };
  std::set<std::int64_t> visited;
  std::vector<const XrefSection*> order;
  auto visit = [&](XrefSection* s) {
    if (!s || !visited.insert(s->position).second) return false;
    if (static_cast<int>(visited.size()) > diag.limits().maxXrefSections) {
      diag.message("more than " + std::to_string(diag.limits().maxXrefSections) +
                   " cross-reference sections; the rest ignored");
      return false;
    }
    // A hybrid file's stream entries count before the classic section's.
    if (s->xrefStm) {
      if (XrefSection* x = sectionAt(*s->xrefStm); x && visited.insert(x->position).second) {
        order.push_back(x);
      }
    }
    order.push_back(s);
    return true;
  };
  // Newest first: the chain from the last startxref through /Prev ...
  const PDFStartXref* start = nullptr;
  for (const PDFParsedObject* o : index_->structure) {
    if (auto* sx = parsedAs<PDFStartXref>(o)) start = sx;
  }
  XrefSection* s = start ? sectionAt(start->value) : nullptr;
  if (start && !s) danglingStartXref_ = start->value;
  if (s && s->hasTrailer()) trailer_ = s->trailerCopy();
  while (visit(s)) {
    s = s->prev ? sectionAt(*s->prev) : nullptr;
  }
  // ... then whatever the chain missed, later in the file first.
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    if (static_cast<int>(visited.size()) > diag.limits().maxXrefSections) break;
    visit(&it->second);
  }
  if (!trailer_) {
    for (auto it = sections.rbegin(); it != sections.rend() && !trailer_; ++it) {
      if (it->second.hasTrailer()) trailer_ = it->second.trailerCopy();
    }
  }
  return order;
}

void PDFObjecter::takeNewestEntries(const std::vector<const XrefSection*>& order) {
  std::size_t total = 0;
  std::int64_t highest = -1;
  std::size_t steps = 0;
  for (const XrefSection* sec : order) {
    total += sec->entries.size();
    for (const auto& e : sec->entries) {
      checkStopEvery(steps);
      highest = std::max<std::int64_t>(highest, e.first);
    }
  }
  // The first section in `order` that names a number decides it.
  if (highest < static_cast<std::int64_t>(4 * total + 4096)) {
    context_->diagnostics.chargeOutput(static_cast<std::size_t>(highest + 1) * sizeof(XrefEntry));
    xrefByNumber_.assign(static_cast<std::size_t>(highest + 1), XrefEntry{});
    for (const XrefSection* sec : order) {
      for (const auto& [num, entry] : sec->entries) {
        checkStopEvery(steps);
        XrefEntry& slot = xrefByNumber_[static_cast<std::size_t>(num)];
        context_->diagnostics.work.builtBytes += sizeof(XrefEntry);
        if (slot.type < 0) slot = entry;
      }
    }
  } else {
    // A node of the map: the entry, its key, the link and the bucket.
    constexpr std::size_t kNode = sizeof(XrefEntry) + 32;
    context_->diagnostics.chargeOutput(total * kNode);
    for (const XrefSection* sec : order) {
      for (const auto& [num, entry] : sec->entries) {
        checkStopEvery(steps);
        xrefEntries_.try_emplace(num, entry);
      }
    }
  }
}

bool PDFObjecter::entryLeadsTo(std::int64_t offset, std::int64_t position) const {
  // An offset may point at the white space before the object (an end-of-line
  // counted into the line before): the object is still there.
  constexpr std::int64_t kMaxGap = 64;
  const auto& bytes = *buffer_;
  for (const std::int64_t from : {offset, offset + headerShift_}) {
    if (position == from) return true;
    if (from < 0 || position < from || position - from > kMaxGap ||
        static_cast<std::size_t>(position) > bytes.size()) {
      continue;
    }
    bool blank = true;
    for (std::int64_t p = from; blank && p < position; ++p) {
      blank = isWhitespace(bytes[static_cast<std::size_t>(p)]);
    }
    if (blank) return true;
  }
  return false;
}

void PDFObjecter::checkXrefEntries() {
  // Objects are always found by scanning; a table whose entries do not lead
  // to them was damaged, and the user should know the file was repaired.
  auto& diag = context_->diagnostics;
  const std::string rebuilt = "; the object table was rebuilt by scanning the file";
  if (!hasXrefData_) {
    diag.message("no cross-reference table" + rebuilt);
    return;
  }
  if (danglingStartXref_) {
    diag.message("cross-reference table damaged: startxref points at byte " +
                 std::to_string(*danglingStartXref_) + ", where no cross-reference section is" +
                 rebuilt);
    return;
  }
  std::size_t wrong = 0;
  std::int32_t firstNumber = INT32_MAX;
  std::string first;
  auto check = [&](std::int32_t num, const XrefEntry& e) {
    if (e.type != 1) return;
    const PDFObject* o = index_->front(
        {num, static_cast<std::int32_t>(std::clamp<std::int64_t>(e.field3, 0, INT32_MAX))});
    const std::int64_t pos = o ? o->position - baseOffset_ : -1;
    if (o && entryLeadsTo(e.field2, pos)) return;
    ++wrong;
    if (num <= firstNumber) {
      firstNumber = num;
      first = "object " + std::to_string(num) + " " + std::to_string(e.field3) + " at byte " +
              std::to_string(e.field2) +
              (o ? " is at byte " + std::to_string(pos) : std::string(" is not in the file"));
    }
  };
  std::size_t steps = 0;
  for (std::size_t i = 0; i < xrefByNumber_.size(); ++i) {
    checkStopEvery(steps);
    check(static_cast<std::int32_t>(i), xrefByNumber_[i]);
  }
  for (const auto& [num, e] : xrefEntries_) {
    checkStopEvery(steps);
    check(num, e);
  }
  if (wrong > 0) {
    diag.message("cross-reference table damaged: " + std::to_string(wrong) +
                 (wrong == 1 ? " entry does not lead to its object"
                             : " entries do not lead to their objects") +
                 " (first: " + first + ")" + rebuilt);
  }
}

const PDFObjecter::XrefEntry* PDFObjecter::xrefEntry(std::int32_t number) const {
  if (number >= 0 && static_cast<std::size_t>(number) < xrefByNumber_.size()) {
    const XrefEntry& e = xrefByNumber_[static_cast<std::size_t>(number)];
    return e.type < 0 ? nullptr : &e;
  }
  const auto it = xrefEntries_.find(number);
  return it == xrefEntries_.end() ? nullptr : &it->second;
}

}  // namespace rur_eridu
