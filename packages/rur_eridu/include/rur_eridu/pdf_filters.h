#pragma once

// Stream filters of ISO 32000 (section 7.4), each a function from bytes to
// bytes. Problems are reported through `problem` and decoding keeps what it
// produced up to that point. Every decoder takes an output cap (the predictors
// never grow their input): past it the output is cut there, `capped` set and
// the cap named in `problem`.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace rur_eridu {

using ByteList = std::vector<std::uint8_t>;

struct FilterOutcome {
  ByteList data;
  std::string problem;  // empty when the filter ran clean
  bool capped = false;  // output reached the cap (also named in `problem`)
};

// Takes one piece of decoded bytes; false stops the decoding.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;

struct ChunkOutcome {
  std::size_t produced = 0;  // bytes handed to the sink
  std::size_t staged = 0;    // given by the filter stages before these (a view's read)
  bool stopped = false;      // the sink asked to stop
  bool capped = false;       // output reached the cap
  std::string problem;       // empty when the filter ran clean (or was stopped)
};

// zlib stream (raw deflate as a fallback); output capped at maxOutput bytes.
FilterOutcome flateDecode(std::span<const std::uint8_t> in, std::size_t maxOutput);
// The same, in pieces of at most 64 KiB as they are inflated.
ChunkOutcome flateDecodeChunks(std::span<const std::uint8_t> in, std::size_t maxOutput,
                               const ByteSink& take);
FilterOutcome lzwDecode(std::span<const std::uint8_t> in, bool earlyChange, std::size_t maxOutput);
FilterOutcome asciiHexDecode(std::span<const std::uint8_t> in, std::size_t maxOutput);
// A final partial group is padded with 'u'; "z" only at a group start.
FilterOutcome ascii85Decode(std::span<const std::uint8_t> in, std::size_t maxOutput);
FilterOutcome runLengthDecode(std::span<const std::uint8_t> in, std::size_t maxOutput);

struct PredictorParams {
  int predictor = 1;
  int colors = 1;
  int bitsPerComponent = 8;
  int columns = 1;
};
// TIFF (2) and PNG (10-15) predictors; a trailing partial row is dropped.
FilterOutcome unpredict(ByteList data, const PredictorParams& params);

}  // namespace rur_eridu
