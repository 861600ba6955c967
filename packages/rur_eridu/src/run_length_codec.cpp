/*
 * Encodes and decodes the run-length format, in which a length byte is followed by literal bytes
 * or by one byte to repeat, and 128 ends the data. The two filters work on chunks: process reports
 * what it consumed and produced, and the decoder keeps its place in a run between calls. The
 * whole-buffer classes drive the filters in a loop. decodeCapped first measures the result with
 * decodedSize, so that function and the decoder filter must agree on how much an input yields.
 */
#include "rur_eridu/run_length_codec.h"

#include <algorithm>
#include <cstdint>

#include "fresh_memory.h"

namespace rur_eridu {

std::string toString(RleState state) {
  return state == RleState::expectingLength ? "RleState.expectingLength" : "RleState.expectingData";
}

ChunkResult RunLengthDecoderFilter::process(std::span<const std::uint8_t> in,
                                            std::span<std::uint8_t> out) {
  ChunkResult r;
  while (!finished_) {
    if (state_ == RleState::expectingLength) {
      if (r.consumed >= in.size()) break;
      const std::uint8_t n = in[r.consumed++];
      if (n == 128) {
        finished_ = true;
        break;
      }
      // The sign carries the kind of run: 5 gives 6 literal bytes to copy, 254 gives -3, three
      // repeats of the byte that follows.
      count_ = n < 128 ? n + 1 : -(257 - n);
      haveRepeat_ = false;
      state_ = RleState::expectingData;
      continue;
    }
    if (count_ > 0) {
      const std::size_t take = std::min(
          {static_cast<std::size_t>(count_), in.size() - r.consumed, out.size() - r.produced});
      // Either the input is used up or the output is full; count_ holds what is left, and the next
      // call goes on from there.
      if (take == 0) break;
      std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(r.consumed), take,
                  out.begin() + static_cast<std::ptrdiff_t>(r.produced));
      r.consumed += take;
      r.produced += take;
      count_ -= static_cast<int>(take);
    } else {
      // The repeated byte may arrive in a later chunk than its length, and its run may outlast the
      // output, so it is stored and read once per run.
      if (!haveRepeat_) {
        if (r.consumed >= in.size()) break;
        repeat_ = in[r.consumed++];
        haveRepeat_ = true;
      }
      const std::size_t take = std::min(static_cast<std::size_t>(-count_), out.size() - r.produced);
      if (take == 0) break;
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(r.produced), take, repeat_);
      r.produced += take;
      count_ += static_cast<int>(take);
    }
    if (count_ == 0) {
      state_ = RleState::expectingLength;
      count_ = 1;
    }
  }
  return r;
}

ChunkResult RunLengthEncoderFilter::process(std::span<const std::uint8_t> in,
                                            std::span<std::uint8_t> out) {
  ChunkResult r;
  // The longest piece is a length byte and 128 literals, 129 bytes. With less room than that
  // nothing is written, so a smaller output span makes no progress.
  while (r.consumed < in.size() && out.size() - r.produced >= 129) {
    const std::size_t start = r.consumed;
    std::size_t run = 1;
    while (start + run < in.size() && run < 128 && in[start + run] == in[start]) ++run;
    if (run >= 2) {
      // Runs of 2 to 128 become 255 down to 129, which keeps clear of 128, the end mark.
      out[r.produced++] = static_cast<std::uint8_t>(257 - run);
      out[r.produced++] = in[start];
      r.consumed += run;
      runCount_ = static_cast<int>(run);
      continue;
    }
    // Literal: up to the next pair of equal bytes.
    std::size_t len = 1;
    // A literal stops before a pair so that the pair can go out as a run: "abcc" is written as 1,
    // a, b, then 255, c.
    while (start + len < in.size() && len < 128 &&
           !(start + len + 1 < in.size() && in[start + len] == in[start + len + 1])) {
      ++len;
    }
    out[r.produced++] = static_cast<std::uint8_t>(len - 1);
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(start), len,
                out.begin() + static_cast<std::ptrdiff_t>(r.produced));
    r.produced += len;
    r.consumed += len;
    runCount_ = static_cast<int>(len);
  }
  return r;
}

std::vector<std::uint8_t> RunLengthDecoder::convert(std::span<const std::uint8_t> in) const {
  return decodeCapped(in, SIZE_MAX, nullptr);
}

std::size_t RunLengthDecoder::decodedSize(std::span<const std::uint8_t> in, std::size_t limit,
                                          const std::function<void()>& every) {
  constexpr std::size_t kEvery = std::size_t{4} << 20;
  std::size_t size = 0;
  std::size_t next = kEvery;
  for (std::size_t i = 0; i < in.size() && size < limit;) {
    if (i >= next) {
      next = i + kEvery;
      if (every) every();
    }
    const std::uint8_t n = in[i++];
    if (n == 128) break;
    if (n < 128) {
      // A literal cut short by the input's end gives what is there.
      const std::size_t take = std::min<std::size_t>(n + 1u, in.size() - i);
      size += take;
      i += take;
    } else if (i < in.size()) {
      // Reached when the byte to repeat is there; a bare length at the end adds nothing, as in the
      // filter.
      size += 257u - n;
      ++i;
    }
  }
  return std::min(size, limit);
}

std::vector<std::uint8_t> RunLengthDecoder::decodeCapped(
    std::span<const std::uint8_t> in, std::size_t maxOutput, bool* capped,
    const std::function<void(std::size_t)>& taking, const std::function<void()>& every) {
  // RunLength makes up to 64 bytes of two: grown as it is decoded, the output
  // would hold two blocks at once near its end.
  const std::size_t whole = decodedSize(in, maxOutput < SIZE_MAX ? maxOutput + 1 : SIZE_MAX, every);
  // Measuring goes one byte past the cap so that an overrun shows: with maxOutput 100 and data
  // that decodes to 300 bytes, whole is 101, size 100 and capped true.
  const std::size_t size = std::min(whole, maxOutput);
  if (capped) *capped = whole > maxOutput;
  // Told before the room is reserved, so a callback that throws stops the decode before it holds
  // the memory.
  if (taking) taking(size);
  std::vector<std::uint8_t> out;
  reserveExact(out, size);
  RunLengthDecoderFilter filter;
  constexpr std::size_t kStep = std::size_t{4} << 20;
  std::size_t used = 0;
  for (std::size_t produced = 0; produced < size;) {
    // Opened a step at a time: the room is touched as it is written.
    out.resize(std::min(size, produced + kStep));
    const std::span<std::uint8_t> window(out.data() + produced, out.size() - produced);
    const ChunkResult r = filter.process(in.subspan(used), window);
    used += r.consumed;
    produced += r.produced;
    if (r.produced == 0) break;
    if (every) every();
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> RunLengthEncoder::convert(std::span<const std::uint8_t> in) const {
  RunLengthEncoderFilter filter;
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[4096];
  std::size_t used = 0;
  while (used < in.size()) {
    const ChunkResult r = filter.process(in.subspan(used), chunk);
    used += r.consumed;
    out.insert(out.end(), chunk, chunk + r.produced);
  }
  // The filter writes no end mark, so it is added once here; empty input gives the single byte
  // 128.
  out.push_back(128);
  return out;
}

}  // namespace rur_eridu
