#pragma once

// An object stream's decoded bytes taken as they are inflated: the header
// of (number, offset) pairs is collected first, then each object's bytes are
// kept as they pass, without the blanks around them, so the decoded stream
// is never held whole. A stream whose objects are not listed in order (rare)
// is held whole and cut once read.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "rur_eridu/byter.h"
#include "rur_eridu/pdf_filters.h"

namespace rur_eridu {

class ObjectStreamText {
 public:
  using Pair = std::pair<std::int64_t, std::int64_t>;  // number, offset

  struct Header {
    std::vector<Pair> pairs;
    bool cut = false;    // more pairs than allowed; the rest ignored
    bool known = false;  // false: more bytes could change what was read
  };

  struct Spans {
    std::shared_ptr<const ByteStore> kept;
    std::vector<std::size_t> start;  // of each pair's object in `kept`
  };

  // Whether an entry can name an object: a record keeps its offsets in 32
  // bits, so an entry past 2 GB of data is out of range too. `size` is the
  // decoded stream's.
  static bool entryInRange(const Pair& p, std::int64_t first, std::int64_t size);

  // `headerRead` is told the header once it is known, before any object's
  // bytes are kept (it may throw). `memory` is told each block the bytes
  // held take and free (its checkStop is not used); `maxBytes`, the most a
  // decoded stream may be (the stream limit), bounds the room they grow to.
  ObjectStreamText(std::int64_t first, std::size_t maxPairs,
                   std::function<void(const Header&)> headerRead, DecodeHooks memory,
                   std::size_t maxBytes);
  ObjectStreamText(const ObjectStreamText&) = delete;
  ObjectStreamText& operator=(const ObjectStreamText&) = delete;
  ~ObjectStreamText();

  // The next piece of the decoded stream.
  void take(std::span<const std::uint8_t> piece);
  // The whole decoded stream at once, instead of pieces: its objects are
  // cut out of it in place.
  void takeWhole(ByteList all);
  // After the last piece: whatever was held is read as all there is.
  void finish();

  std::size_t size() const { return size_; }
  std::vector<Pair>& pairs() { return header_.pairs; }
  bool cut() const { return header_.cut; }

  // The kept bytes for `pairs`, the entries in range.
  Spans spansOf(const std::vector<Pair>& pairs);

 private:
  enum class Stage { none, header, objects, whole };

  // `head`: the bytes taken so far, from the stream's start.
  void startObjects(Header h, std::span<const std::uint8_t> head);
  // Piece bytes from stream position `at` on, cut at the objects' starts.
  void keep(std::span<const std::uint8_t> piece, std::size_t at);
  void open();
  // An end-of-line apart, so that neither a token nor a comment of one
  // object joins the next. The blanks that end the object are dropped.
  void close();
  void keepInObject(const std::uint8_t* data, std::size_t size);
  // A trailing run of blanks, held as bytes and a last run of one byte
  // counted: written out only when more of the same object follows.
  void holdBlanks(const std::uint8_t* data, std::size_t size);
  void flushBlanks();
  void append(const std::uint8_t* data, std::size_t size);

  std::int64_t first_;
  std::size_t maxPairs_;
  std::function<void(const Header&)> headerRead_;
  DecodeHooks memory_;
  std::size_t maxBytes_;
  Stage stage_;
  std::size_t size_ = 0;     // bytes taken
  std::size_t nextTry_ = 0;  // held bytes before the header is read again
  ByteList held_;            // the header's bytes; all of them for a stream held whole
  Header header_;
  std::vector<std::size_t> starts_;  // each object's stream position, increasing
  std::size_t next_ = 0;             // the next object to start
  ByteList kept_;
  std::vector<std::size_t> keptAt_;  // each started object's start in kept_
  bool leading_ = true;              // the object's leading blanks are being skipped
  ByteList blanks_;
  std::uint8_t blankByte_ = 0;
  std::size_t blankCount_ = 0;
};

}  // namespace rur_eridu
