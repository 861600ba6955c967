#include "object_stream_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "char_class.h"
#include "fresh_memory.h"
#include "value_parser.h"

namespace rur_eridu {

namespace {

using Pair = ObjectStreamText::Pair;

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

// Each object's bytes, from its offset to the next object's, without the
// blanks around them: what the objects' values are read from later. They
// are moved to the front of the decoded stream itself, which becomes the
// kept bytes: a stream held whole is never held twice. Blanks or bytes no
// object covers are left behind in room already taken.
ObjectStreamText::Spans keptSpansOf(ByteList& bytes, std::int64_t first,
                                    const std::vector<std::pair<std::int64_t, std::int64_t>>& pairs,
                                    const DecodeHooks& memory) {
  std::vector<std::int64_t> offsets;
  offsets.reserve(pairs.size());
  for (const auto& p : pairs) offsets.push_back(p.second);
  // Most streams list their objects in order, each once: then the i-th pair
  // is the i-th object, and nothing needs sorting or searching.
  const bool inOrder =
      std::adjacent_find(offsets.begin(), offsets.end(), std::greater_equal<>()) == offsets.end();
  if (!inOrder) {
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  }
  const std::uint8_t* data = bytes.data();
  const std::size_t size = bytes.size();
  // Each object's bytes without the blanks around them, measured first so
  // that the kept bytes are taken once at their size: one object may be
  // most of a large stream.
  std::vector<std::pair<std::size_t, std::size_t>> spans(offsets.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    std::size_t from = static_cast<std::size_t>(first + offsets[i]);
    const std::size_t end =
        i + 1 < offsets.size() ? static_cast<std::size_t>(first + offsets[i + 1]) : size;
    while (from < end && blank(data[from])) ++from;
    spans[i] = {from, trimmedEnd(data, from, end)};
    total += spans[i].second - from + 1;
  }
  std::vector<std::size_t> keptAt(offsets.size());
  // Each object moves to where the ones before it end, one end-of-line
  // apart (so that neither a token nor a comment of one object joins the
  // next): in place unless that would pass bytes not yet moved (objects
  // packed with no blank between them), else into a block of their size.
  bool inPlace = true;
  for (std::size_t i = 0, at = 0; i < spans.size(); ++i) {
    keptAt[i] = at;
    inPlace = inPlace && at <= spans[i].first;
    at += spans[i].second - spans[i].first + 1;
  }
  inPlace = inPlace && total <= size;
  ByteList kept;
  if (inPlace) {
    kept = std::move(bytes);
  } else {
    if (memory.take) memory.take(total);
    reserveExact(kept, total);
    kept.resize(total);
  }
  std::uint8_t* to = kept.data();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const std::size_t length = spans[i].second - spans[i].first;
    std::memmove(to + keptAt[i], data + spans[i].first, length);
    to[keptAt[i] + length] = '\n';
  }
  if (inPlace) {
    kept.resize(total);
  } else {
    const std::size_t freed = bytes.capacity();
    ByteList().swap(bytes);
    if (memory.give) memory.give(freed);
  }
  ObjectStreamText::Spans out;
  if (inOrder) {
    out.start = std::move(keptAt);
  } else {
    out.start.reserve(pairs.size());
    for (const auto& p : pairs) {
      const auto at = std::lower_bound(offsets.begin(), offsets.end(), p.second) - offsets.begin();
      out.start.push_back(keptAt[static_cast<std::size_t>(at)]);
    }
  }
  out.kept = std::make_shared<const ByteStore>(std::move(kept));
  return out;
}

// Moves `at` past white space and comments.
void skipBlanksAndComments(std::span<const std::uint8_t> data, std::size_t& at) {
  for (;;) {
    while (at < data.size() && isWhitespace(data[at])) ++at;
    if (at >= data.size() || data[at] != '%') return;
    while (at < data.size() && data[at] != '\r' && data[at] != '\n') ++at;
  }
}

// The word from `at`, cut as the tokenizer cuts a token; empty where no
// regular run starts (a delimiter, the end).
std::string_view regularRun(std::span<const std::uint8_t> data, std::size_t& at) {
  const std::size_t from = at;
  while (at < data.size() && isRegular(data[at])) ++at;
  return {reinterpret_cast<const char*>(data.data()) + from, at - from};
}

// An object stream's header: pairs of numbers up to /First (millions of
// words: read in place, no token made). `complete` when `data` is all the
// stream's; else a word or a gap that reaches its end leaves it unknown.
ObjectStreamText::Header readHeader(std::span<const std::uint8_t> data, std::int64_t first,
                                    std::size_t maxPairs, bool complete) {
  ObjectStreamText::Header h;
  // A pair takes at least four bytes of the header.
  h.pairs.reserve(std::min(static_cast<std::size_t>(first) / 4 + 1, maxPairs));
  auto open = [&](std::size_t at) { return !complete && at == data.size(); };
  for (std::size_t at = 0;;) {
    skipBlanksAndComments(data, at);
    if (static_cast<std::int64_t>(at) >= first) break;
    if (open(at)) return h;
    const std::string_view a = regularRun(data, at);
    if (open(at)) return h;
    if (a.empty()) break;
    skipBlanksAndComments(data, at);
    if (open(at)) return h;
    const std::string_view b = regularRun(data, at);
    if (open(at)) return h;
    auto num = parseInteger(a);
    auto off = parseInteger(b);
    if (!num || !off) break;
    if (h.pairs.size() >= maxPairs) {
      h.cut = true;
      break;
    }
    h.pairs.emplace_back(*num, *off);
  }
  h.known = true;
  return h;
}

// The end of the run of `c` from `from` in data[from, to), eight bytes at a
// time: a stream may hold hundreds of MB of one blank byte.
std::size_t runEnd(const std::uint8_t* data, std::size_t from, std::size_t to, std::uint8_t c) {
  const std::uint64_t run = c * std::uint64_t{0x0101010101010101};
  std::uint64_t word = 0;
  while (to - from >= 8 && (std::memcpy(&word, data + from, 8), word == run)) from += 8;
  while (from < to && data[from] == c) ++from;
  return from;
}

}  // namespace

bool ObjectStreamText::entryInRange(const Pair& p, std::int64_t first, std::int64_t size) {
  const auto [num, off] = p;
  return num >= 0 && num <= INT32_MAX && off >= 0 &&
         off <= std::min<std::int64_t>(size - first, INT32_MAX);
}

ObjectStreamText::ObjectStreamText(std::int64_t first, std::size_t maxPairs,
                                   std::function<void(const Header&)> headerRead,
                                   DecodeHooks memory, std::size_t maxBytes)
    : first_(first),
      maxPairs_(maxPairs),
      headerRead_(std::move(headerRead)),
      memory_(std::move(memory)),
      maxBytes_(maxBytes),
      stage_(first < 0 ? Stage::none : Stage::header) {}

ObjectStreamText::~ObjectStreamText() {
  if (memory_.give) memory_.give(held_.capacity() + kept_.capacity() + blanks_.capacity());
}

void ObjectStreamText::takeWhole(ByteList all) {
  if (memory_.take) memory_.take(all.capacity());
  held_ = std::move(all);
  size_ = held_.size();
  if (stage_ != Stage::header || static_cast<std::int64_t>(size_) <= first_) return;
  header_ = readHeader(held_, first_, maxPairs_, true);
  headerRead_(header_);
  // Cut in place once the entries in range are known (spansOf).
  stage_ = Stage::whole;
}

void ObjectStreamText::take(std::span<const std::uint8_t> piece) {
  const std::size_t at = size_;
  size_ += piece.size();
  if (stage_ == Stage::objects) return keep(piece, at);
  if (stage_ == Stage::none) return;
  // A stream given whole (not inflated last) is read in place.
  if (stage_ == Stage::header && at == 0 && static_cast<std::int64_t>(size_) > first_) {
    Header h = readHeader(piece, first_, maxPairs_, false);
    if (h.known) return startObjects(std::move(h), piece);
  }
  reserveCharged(held_, held_.size() + piece.size(), maxBytes_, memory_);
  held_.insert(held_.end(), piece.begin(), piece.end());
  // Most headers are read whole at the first try; one that is not is
  // read again only once the bytes held have doubled.
  if (stage_ == Stage::header && static_cast<std::int64_t>(size_) > first_ && size_ >= nextTry_) {
    Header h = readHeader(held_, first_, maxPairs_, false);
    if (h.known) return startObjects(std::move(h), held_);
    nextTry_ = 2 * size_;
  }
}

void ObjectStreamText::finish() {
  if (stage_ == Stage::header && static_cast<std::int64_t>(size_) > first_) {
    startObjects(readHeader(held_, first_, maxPairs_, true), held_);
  }
  if (stage_ != Stage::objects) return;
  // An object may start at the very end: it is empty.
  while (next_ < starts_.size() && starts_[next_] <= size_) open();
  close();
}

ObjectStreamText::Spans ObjectStreamText::spansOf(const std::vector<Pair>& pairs) {
  if (stage_ != Stage::objects) return keptSpansOf(held_, first_, pairs, memory_);
  Spans out;
  // The pairs are some of those the objects were cut for, in the same
  // order: most often all of them.
  if (pairs.size() == starts_.size()) {
    out.start = std::move(keptAt_);
  } else {
    out.start.reserve(pairs.size());
    std::size_t at = 0;
    for (const auto& p : pairs) {
      while (starts_[at] < static_cast<std::size_t>(first_ + p.second)) ++at;
      out.start.push_back(keptAt_[at]);
    }
  }
  // The room past its end stays (shrinking would copy it), but it was never
  // touched: it holds nothing of the document's.
  if (memory_.give) memory_.give(kept_.capacity() - kept_.size());
  out.kept = std::make_shared<const ByteStore>(std::move(kept_));
  return out;
}

void ObjectStreamText::startObjects(Header h, std::span<const std::uint8_t> head) {
  header_ = std::move(h);
  headerRead_(header_);
  // The objects start where the entries that can be in range say: those
  // past the stream's end are the last ones when they are in order.
  starts_.reserve(header_.pairs.size());
  for (const auto& p : header_.pairs) {
    if (entryInRange(p, first_, INT64_MAX)) starts_.push_back(first_ + p.second);
  }
  if (std::adjacent_find(starts_.begin(), starts_.end(), std::greater_equal<>()) != starts_.end()) {
    stage_ = Stage::whole;
    if (held_.empty()) {
      reserveCharged(held_, head.size(), maxBytes_, memory_);
      held_.assign(head.begin(), head.end());
    }
    return;
  }
  stage_ = Stage::objects;
  keptAt_.resize(starts_.size());
  keep(head, 0);
  const std::size_t freed = held_.capacity();
  ByteList().swap(held_);
  if (memory_.give) memory_.give(freed);
}

void ObjectStreamText::keep(std::span<const std::uint8_t> piece, std::size_t at) {
  for (std::size_t i = 0; i < piece.size();) {
    if (next_ < starts_.size() && at + i == starts_[next_]) {
      open();
      // An object that ends in this piece (most do) is kept at once.
      if (next_ < starts_.size() && starts_[next_] - at <= piece.size()) {
        const std::size_t end = starts_[next_] - at;
        while (i < end && blank(piece[i])) ++i;
        append(piece.data() + i, trimmedEnd(piece.data(), i, end) - i);
        i = end;
      }
      continue;
    }
    std::size_t end = piece.size();
    if (next_ < starts_.size()) end = std::min(end, starts_[next_] - at);
    // Bytes before the first object are the header's.
    if (next_ > 0) keepInObject(piece.data() + i, end - i);
    i = end;
  }
}

void ObjectStreamText::open() {
  close();
  keptAt_[next_++] = kept_.size();
  leading_ = true;
}

void ObjectStreamText::close() {
  if (next_ == 0) return;
  kept_.push_back('\n');
  blanks_.clear();
  blankCount_ = 0;
}

void ObjectStreamText::keepInObject(const std::uint8_t* data, std::size_t size) {
  std::size_t from = 0;
  if (leading_) {
    while (from < size && blank(data[from])) from = runEnd(data, from, size, data[from]);
    if (from == size) return;
    leading_ = false;
  }
  const std::size_t end = trimmedEnd(data, from, size);
  if (end > from) {
    // Blanks inside the object, followed by more of it: kept.
    flushBlanks();
    append(data + from, end - from);
  }
  holdBlanks(data + end, size - end);
}

void ObjectStreamText::holdBlanks(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size;) {
    if (blankCount_ > 0 && data[i] != blankByte_) {
      reserveCharged(blanks_, blanks_.size() + blankCount_, SIZE_MAX, memory_);
      blanks_.insert(blanks_.end(), blankCount_, blankByte_);
      blankCount_ = 0;
    }
    blankByte_ = data[i];
    const std::size_t end = runEnd(data, i, size, blankByte_);
    blankCount_ += end - i;
    i = end;
  }
}

void ObjectStreamText::flushBlanks() {
  if (blankCount_ == 0) return;
  append(blanks_.data(), blanks_.size());
  blanks_.clear();
  reserveCharged(kept_, kept_.size() + blankCount_, maxBytes_, memory_);
  kept_.insert(kept_.end(), blankCount_, blankByte_);
  blankCount_ = 0;
}

void ObjectStreamText::append(const std::uint8_t* data, std::size_t size) {
  reserveCharged(kept_, kept_.size() + size, maxBytes_, memory_);
  kept_.insert(kept_.end(), data, data + size);
}

}  // namespace rur_eridu
