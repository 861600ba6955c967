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

// What a decoder tells its caller as it runs (each may throw, each may be
// empty): `take`, the bytes of an output block before the block is taken;
// `give`, those of one it has freed; `checkStop`, every few MB of output or
// input, so that a stop need not wait out the whole stage.
struct DecodeHooks {
  std::function<void(std::size_t)> take;
  std::function<void(std::size_t)> give;
  std::function<void()> checkStop;
};

// zlib stream (raw deflate as a fallback); output capped at maxOutput bytes.
FilterOutcome flateDecode(std::span<const std::uint8_t> in, std::size_t maxOutput,
                          const DecodeHooks& hooks = {});
// The same, in pieces of at most 64 KiB as they are inflated.
ChunkOutcome flateDecodeChunks(std::span<const std::uint8_t> in, std::size_t maxOutput,
                               const ByteSink& take);
FilterOutcome lzwDecode(std::span<const std::uint8_t> in, bool earlyChange, std::size_t maxOutput,
                        const DecodeHooks& hooks = {});
FilterOutcome asciiHexDecode(std::span<const std::uint8_t> in, std::size_t maxOutput,
                             const DecodeHooks& hooks = {});
// A final partial group is padded with 'u'; "z" only at a group start.
FilterOutcome ascii85Decode(std::span<const std::uint8_t> in, std::size_t maxOutput,
                            const DecodeHooks& hooks = {});
FilterOutcome runLengthDecode(std::span<const std::uint8_t> in, std::size_t maxOutput,
                              const DecodeHooks& hooks = {});

struct PredictorParams {
  int predictor = 1;
  int colors = 1;
  int bitsPerComponent = 8;
  int columns = 1;
};
// TIFF (2) and PNG (10-15) predictors, undone in place (a PNG row needs only
// the row before it); a trailing partial row is dropped. Parameters out of
// range leave the data as it is, told; a row longer than the data gives none.
FilterOutcome unpredict(ByteList data, const PredictorParams& params,
                        const DecodeHooks& hooks = {});

}  // namespace rur_eridu
