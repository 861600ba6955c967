#include "rur_eridu/pdf_filters.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "char_class.h"
#include "fresh_memory.h"
#include "rur_eridu/run_length_codec.h"

namespace rur_eridu {

namespace {

std::string capMessage(const char* filter, std::size_t cap) {
  return std::string(filter) + " output exceeds the stream limit of " + std::to_string(cap) +
         " bytes";
}

ChunkOutcome inflateWith(std::span<const std::uint8_t> in, int windowBits, std::size_t maxOutput,
                         const ByteSink& take) {
  ChunkOutcome out;
  z_stream zs{};
  if (inflateInit2(&zs, windowBits) != Z_OK) {
    out.problem = "inflate could not start";
    return out;
  }
  // The sink may throw (a content error, a document limit).
  struct End {
    z_stream& zs;
    ~End() { inflateEnd(&zs); }
  } end{zs};
  zs.next_in = const_cast<Bytef*>(in.data());
  std::size_t remaining = in.size();
  std::uint8_t chunk[65536];
  int rc = Z_OK;
  for (;;) {
    if (zs.avail_in == 0 && remaining > 0) {
      const std::size_t take = std::min<std::size_t>(remaining, 1u << 30);
      zs.avail_in = static_cast<uInt>(take);
      remaining -= take;
    }
    // No more than one byte past the cap is inflated: that byte tells that
    // there was more.
    const std::size_t room = maxOutput - out.produced;
    const std::size_t window = room < sizeof chunk ? room + 1 : sizeof chunk;
    zs.next_out = chunk;
    zs.avail_out = static_cast<uInt>(window);
    rc = inflate(&zs, Z_NO_FLUSH);
    std::size_t produced = window - zs.avail_out;
    const bool capped = out.produced + produced > maxOutput;
    if (capped) produced = maxOutput - out.produced;
    out.produced += produced;
    if (produced > 0 && !take({chunk, produced})) {
      out.stopped = true;
      break;
    }
    if (capped) {
      out.capped = true;
      out.problem = capMessage("FlateDecode", maxOutput);
      break;
    }
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && remaining == 0) {
      out.problem = "FlateDecode: data ends before the end of the deflate stream";
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      out.problem = std::string("FlateDecode: ") + (zs.msg ? zs.msg : "inflate failed");
      break;
    }
  }
  return out;
}

}  // namespace

ChunkOutcome flateDecodeChunks(std::span<const std::uint8_t> in, std::size_t maxOutput,
                               const ByteSink& take) {
  ChunkOutcome out = inflateWith(in, 15, maxOutput, take);
  if (!out.problem.empty() && out.produced == 0) {
    // Some writers leave out the zlib header.
    ChunkOutcome raw = inflateWith(in, -15, maxOutput, take);
    if (raw.produced > 0) return raw;
  }
  return out;
}

namespace {

// The whole output of a decoder that hands it on in pieces (`run` runs it
// into a sink), grown charged up to the cap. The room past what was
// written is given back: it was never touched.
FilterOutcome wholeOutput(const std::function<ChunkOutcome(const ByteSink&)>& run,
                          std::size_t maxOutput, const DecodeHooks& hooks) {
  FilterOutcome out;
  StopEvery stop(hooks.checkStop);
  const ChunkOutcome ran = run([&](std::span<const std::uint8_t> piece) {
    reserveCharged(out.data, out.data.size() + piece.size(), maxOutput, hooks);
    out.data.insert(out.data.end(), piece.begin(), piece.end());
    stop.at(out.data.size());
    return true;
  });
  if (hooks.give) hooks.give(out.data.capacity() - out.data.size());
  out.problem = ran.problem;
  out.capped = ran.capped;
  return out;
}

// LZW in pieces of at most 64 KiB, as flateDecodeChunks inflates.
ChunkOutcome lzwDecodeChunks(std::span<const std::uint8_t> in, bool earlyChange,
                             std::size_t maxOutput, const ByteSink& take) {
  ChunkOutcome out;
  // Table entries as (prefix code, last byte, length); strings rebuilt backwards.
  struct Entry {
    std::int32_t prefix;
    std::uint8_t byte;
    std::uint32_t length;
  };
  std::vector<Entry> table;
  table.reserve(4096);
  auto reset = [&] {
    table.clear();
    for (int i = 0; i < 256; ++i) table.push_back({-1, static_cast<std::uint8_t>(i), 1});
    table.push_back({-1, 0, 0});  // 256 clear
    table.push_back({-1, 0, 0});  // 257 end
  };
  reset();
  int codeBits = 9;
  std::uint32_t buffer = 0;
  int bits = 0;
  std::size_t pos = 0;
  std::int32_t previous = -1;
  // A string is at most 4096 bytes: the chunk is handed on before it could overflow.
  std::vector<std::uint8_t> chunk(65536 + 4096);
  std::size_t used = 0;
  bool stopped = false;
  auto flush = [&] {
    if (used > 0 && !take({chunk.data(), used})) stopped = true;
    used = 0;
  };
  auto emit = [&](std::int32_t code) -> std::uint8_t {
    const std::uint32_t len = table[static_cast<std::size_t>(code)].length;
    std::int32_t c = code;
    for (std::uint32_t i = len; i > 0; --i) {
      chunk[used + i - 1] = table[static_cast<std::size_t>(c)].byte;
      c = table[static_cast<std::size_t>(c)].prefix;
    }
    const std::uint8_t first = chunk[used];
    // Past the cap: only what fits is handed on.
    const std::size_t fits = std::min<std::size_t>(len, maxOutput - out.produced);
    used += fits;
    out.produced += fits;
    if (fits < len) {
      out.capped = true;
      out.problem = capMessage("LZWDecode", maxOutput);
    }
    if (used >= 65536 || out.capped) flush();
    return first;
  };
  for (; !stopped && !out.capped;) {
    while (bits < codeBits && pos < in.size()) {
      buffer = (buffer << 8) | in[pos++];
      bits += 8;
    }
    if (bits < codeBits) break;
    const std::int32_t code =
        static_cast<std::int32_t>((buffer >> (bits - codeBits)) & ((1u << codeBits) - 1));
    bits -= codeBits;
    if (code == 256) {
      reset();
      codeBits = 9;
      previous = -1;
      continue;
    }
    if (code == 257) break;
    const auto size = static_cast<std::int32_t>(table.size());
    if (previous < 0) {
      if (code >= 256) {
        out.problem = "LZWDecode: invalid first code " + std::to_string(code);
        break;
      }
      emit(code);
    } else if (code < size) {
      const std::uint8_t firstByte = emit(code);
      if (table.size() < 4096) {
        table.push_back(
            {previous, firstByte, table[static_cast<std::size_t>(previous)].length + 1});
      }
    } else if (code == size && table.size() < 4096) {
      // The code being defined right now: previous string plus its first byte.
      std::int32_t c = previous;
      while (table[static_cast<std::size_t>(c)].prefix >= 0)
        c = table[static_cast<std::size_t>(c)].prefix;
      table.push_back({previous, table[static_cast<std::size_t>(c)].byte,
                       table[static_cast<std::size_t>(previous)].length + 1});
      emit(code);
    } else {
      out.problem = "LZWDecode: invalid code " + std::to_string(code);
      break;
    }
    previous = code;
    const std::size_t next = table.size() + (earlyChange ? 1 : 0);
    if (next >= 4096) {
      codeBits = 12;
    } else if (next >= 2048) {
      codeBits = 12;
    } else if (next >= 1024) {
      codeBits = 11;
    } else if (next >= 512) {
      codeBits = 10;
    }
  }
  if (!stopped) flush();
  out.stopped = stopped;
  return out;
}

}  // namespace

FilterOutcome flateDecode(std::span<const std::uint8_t> in, std::size_t maxOutput,
                          const DecodeHooks& hooks) {
  return wholeOutput([&](const ByteSink& sink) { return flateDecodeChunks(in, maxOutput, sink); },
                     maxOutput, hooks);
}

FilterOutcome lzwDecode(std::span<const std::uint8_t> in, bool earlyChange, std::size_t maxOutput,
                        const DecodeHooks& hooks) {
  return wholeOutput(
      [&](const ByteSink& sink) { return lzwDecodeChunks(in, earlyChange, maxOutput, sink); },
      maxOutput, hooks);
}

namespace {
bool isPdfWhitespace(std::uint8_t c) {
  return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

// Output written in place, a byte or four at a time, into memory reserved
// once for what the input can give (at most the cap) and opened a block at a
// time, so that only what is written is touched.
class CappedOutput {
 public:
  CappedOutput(std::size_t expected, std::size_t cap, const char* filter, const DecodeHooks& hooks)
      : cap_(cap), filter_(filter), hooks_(hooks), stop_(hooks.checkStop) {
    reserveCharged(out_.data, std::min(expected, cap), cap, hooks_);
  }

  // Writes what fits under the cap; false, with the cap told, once it is passed.
  bool put(const std::uint8_t* bytes, std::size_t n) {
    if (n > out_.data.size() - size_) grow(size_ + n);
    const std::size_t fits = std::min(n, out_.data.size() - size_);
    std::copy(bytes, bytes + fits, out_.data.data() + size_);
    size_ += fits;
    if (fits == n) return true;
    out_.capped = true;
    out_.problem = capMessage(filter_, cap_);
    return false;
  }
  // What was written, and the problem that ended it (if any). The room
  // past it is given back.
  FilterOutcome take(std::string problem = {}) {
    out_.data.resize(size_);
    if (hooks_.give) hooks_.give(out_.data.capacity() - size_);
    if (!problem.empty()) out_.problem = std::move(problem);
    return std::move(out_);
  }

 private:
  void grow(std::size_t size) {
    constexpr std::size_t kBlock = 65536;
    size = std::min(size, cap_);
    if (size <= out_.data.size()) return;
    reserveCharged(out_.data, size, cap_, hooks_);
    out_.data.resize(std::min(std::max(size, out_.data.size() + kBlock), out_.data.capacity()));
    stop_.at(size_);
  }

  FilterOutcome out_;
  std::size_t cap_;
  const char* filter_;
  const DecodeHooks& hooks_;
  StopEvery stop_;
  std::size_t size_ = 0;
};

// The first `n` bytes of a base-85 group, high byte first.
bool putGroup(CappedOutput& out, std::uint64_t v, int n) {
  std::uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  return out.put(bytes, static_cast<std::size_t>(n));
}
}  // namespace

FilterOutcome asciiHexDecode(std::span<const std::uint8_t> in, std::size_t maxOutput,
                             const DecodeHooks& hooks) {
  CappedOutput output(in.size() / 2 + 1, maxOutput, "ASCIIHexDecode", hooks);
  StopEvery stop(hooks.checkStop);
  // Bytes are gathered a few KB at a time: a byte at a time, the output's
  // bookkeeping would cost more than the decoding.
  std::uint8_t gathered[4096];
  std::size_t count = 0;
  const auto hand = [&] {
    const bool fits = output.put(gathered, count);
    count = 0;
    return fits;
  };
  int high = -1;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::uint8_t c = in[i];
    if (c == '>') break;
    // Blanks make no output: asked by the input.
    stop.at(i);
    if (isPdfWhitespace(c)) continue;
    const int d = hexDigit(c);
    if (d < 0) {
      hand();
      return output.take("ASCIIHexDecode: illegal character " + std::to_string(c));
    }
    if (high < 0) {
      high = d;
      continue;
    }
    gathered[count++] = static_cast<std::uint8_t>(high * 16 + d);
    high = -1;
    if (count == sizeof gathered && !hand()) return output.take();
  }
  if (high >= 0) gathered[count++] = static_cast<std::uint8_t>(high * 16);
  hand();
  return output.take();
}

FilterOutcome ascii85Decode(std::span<const std::uint8_t> in, std::size_t maxOutput,
                            const DecodeHooks& hooks) {
  // "z" makes four bytes of one: counted, so the room is made once rather
  // than doubled past the cap while it grows.
  StopEvery counting(hooks.checkStop);
  std::size_t zeros = 0;
  constexpr std::size_t kCountStep = std::size_t{4} << 20;
  for (std::size_t at = 0; at < in.size(); at += kCountStep) {
    const auto from = in.begin() + static_cast<std::ptrdiff_t>(at);
    const auto to = in.begin() + static_cast<std::ptrdiff_t>(std::min(in.size(), at + kCountStep));
    zeros += static_cast<std::size_t>(std::count(from, to, 'z'));
    counting.at(at + kCountStep);
  }
  CappedOutput output((in.size() - zeros) * 4 / 5 + zeros * 4 + 4, maxOutput, "ASCII85Decode",
                      hooks);
  StopEvery stop(hooks.checkStop);
  std::uint32_t digits[5];
  int count = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::uint8_t c = in[i];
    if (c == '~') break;
    stop.at(i);
    if (isPdfWhitespace(c)) continue;
    if (c == 'z' && count == 0) {
      static constexpr std::uint8_t kZeros[4] = {};
      if (!output.put(kZeros, 4)) return output.take();
      continue;
    }
    if (c < '!' || c > 'u') {
      return output.take("Illegal character `" + std::to_string(c) + "` in ASCII85DecodeFile");
    }
    digits[count++] = c - 33u;
    if (count == 5) {
      std::uint64_t v = 0;
      for (std::uint32_t d : digits) v = v * 85 + d;
      if (v > 0xFFFFFFFFull) return output.take("ASCII85Decode: group out of range");
      if (!putGroup(output, v, 4)) return output.take();
      count = 0;
    }
  }
  if (count >= 2) {
    std::uint64_t v = 0;
    for (int i = 0; i < 5; ++i) v = v * 85 + (i < count ? digits[i] : 84u);
    putGroup(output, v, count - 1);
  }
  return output.take();
}

FilterOutcome runLengthDecode(std::span<const std::uint8_t> in, std::size_t maxOutput,
                              const DecodeHooks& hooks) {
  // The one run-length decoder of the reader is the codec's.
  FilterOutcome out;
  bool capped = false;
  out.data = RunLengthDecoder::decodeCapped(in, maxOutput, &capped, hooks.take, hooks.checkStop);
  out.capped = capped;
  if (capped) out.problem = capMessage("RunLengthDecode", maxOutput);
  return out;
}

FilterOutcome unpredict(ByteList data, const PredictorParams& p, const DecodeHooks& hooks) {
  FilterOutcome out;
  if (p.predictor <= 1) {
    out.data = std::move(data);
    return out;
  }
  if (p.colors < 1 || p.colors > 32 || p.columns < 1 || p.columns > (1 << 24) ||
      (p.bitsPerComponent != 1 && p.bitsPerComponent != 2 && p.bitsPerComponent != 4 &&
       p.bitsPerComponent != 8 && p.bitsPerComponent != 16)) {
    out.problem = "predictor parameters out of range";
    out.data = std::move(data);
    return out;
  }
  StopEvery stop(hooks.checkStop);
  const std::size_t bitsPerPixel = static_cast<std::size_t>(p.colors) * p.bitsPerComponent;
  const std::size_t bpp = std::max<std::size_t>(1, (bitsPerPixel + 7) / 8);
  const std::size_t rowLen = (bitsPerPixel * static_cast<std::size_t>(p.columns) + 7) / 8;
  if (p.predictor == 2) {
    if (p.bitsPerComponent != 8) {
      out.problem = "TIFF predictor with " + std::to_string(p.bitsPerComponent) +
                    " bits per component is not supported";
      out.data = std::move(data);
      return out;
    }
    for (std::size_t row = 0; row + rowLen <= data.size(); row += rowLen) {
      for (std::size_t i = bpp; i < rowLen; ++i) data[row + i] += data[row + i - bpp];
      stop.at(row);
    }
    out.data = std::move(data);
    return out;
  }
  constexpr std::size_t kRowStopMask = (std::size_t{1} << 20) - 1;
  // PNG: each row starts with its filter type. A row longer than the data
  // is refused before anything is taken.
  const std::size_t stride = rowLen + 1;
  if (stride > data.size()) {
    out.problem = data.empty() ? "" : "predictor row longer than the data";
    return out;  // not one whole row
  }
  // Undone in place: row r is written at r * rowLen, behind its own bytes
  // (at r * stride + 1), and the row before it stays as it was written.
  const std::size_t rows = data.size() / stride;
  std::uint8_t* const bytes = data.data();
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t type = bytes[r * stride];
    const std::uint8_t* src = bytes + r * stride + 1;
    std::uint8_t* cur = bytes + r * rowLen;
    const std::uint8_t* prior = r > 0 ? bytes + (r - 1) * rowLen : nullptr;
    if (type > 4 && out.problem.empty())
      out.problem = "unknown PNG row filter " + std::to_string(type);
    for (std::size_t i = 0; i < rowLen; ++i) {
      const int left = i >= bpp ? cur[i - bpp] : 0;
      const int up = prior ? prior[i] : 0;
      const int upLeft = prior && i >= bpp ? prior[i - bpp] : 0;
      int v = src[i];
      switch (type) {
        case 1:
          v += left;
          break;
        case 2:
          v += up;
          break;
        case 3:
          v += (left + up) / 2;
          break;
        case 4: {
          const int base = left + up - upLeft;
          const int pa = std::abs(base - left), pb = std::abs(base - up),
                    pc = std::abs(base - upLeft);
          v += (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upLeft);
          break;
        }
        default:
          break;
      }
      cur[i] = static_cast<std::uint8_t>(v);
      // One row may be the whole stream: asked inside it too.
      if ((i & kRowStopMask) == kRowStopMask) stop.at(r * stride + i);
    }
    stop.at(r * stride);
  }
  data.resize(rows * rowLen);
  out.data = std::move(data);
  return out;
}

}  // namespace rur_eridu
