#pragma once

// Run-length codec in the form of ISO 32000 section 7.4.5: a length byte n
// of 0-127 copies the next n+1 bytes, 129-255 repeats the next byte 257-n
// times, 128 ends the data. Chunked: state carries over between calls.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace rur_eridu {

enum class RleState { expectingLength, expectingData };
std::string toString(RleState state);

struct ChunkResult {
  std::size_t consumed = 0;
  std::size_t produced = 0;
};

class RunLengthDecoderFilter {
 public:
  // Converts as much as fits; returns how much input was used and output written.
  ChunkResult process(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
  bool finished() const { return finished_; }
  RleState state() const { return state_; }

 private:
  RleState state_ = RleState::expectingLength;
  // Literal bytes still to copy (> 0) or copies of `repeat_` still to write (< 0).
  int count_ = 1;
  bool haveRepeat_ = false;
  std::uint8_t repeat_ = 0;
  bool finished_ = false;
};

class RunLengthEncoderFilter {
 public:
  // Runs end at the end of a chunk; needs 129 bytes of output space per run.
  ChunkResult process(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

 private:
  int runCount_ = 1;
};

class RunLengthDecoder {
 public:
  std::vector<std::uint8_t> convert(std::span<const std::uint8_t> in) const;
  // At most maxOutput bytes; *capped tells whether more would have followed.
  // The output is measured first and taken once at its size: `taking` is
  // told that size before it is taken, `every` is called every few MB of
  // output (either may throw).
  static std::vector<std::uint8_t> decodeCapped(std::span<const std::uint8_t> in,
                                                std::size_t maxOutput, bool* capped,
                                                const std::function<void(std::size_t)>& taking = {},
                                                const std::function<void()>& every = {});
  // What the input decodes to, counted up to `limit` (limit when more);
  // `every` is called every few MB of input.
  static std::size_t decodedSize(std::span<const std::uint8_t> in, std::size_t limit,
                                 const std::function<void()>& every = {});
};

class RunLengthEncoder {
 public:
  // Ends with the end-of-data byte 128.
  std::vector<std::uint8_t> convert(std::span<const std::uint8_t> in) const;
};

class RunLengthCodec {
 public:
  RunLengthEncoder encoder;
  RunLengthDecoder decoder;
  std::vector<std::uint8_t> encode(std::span<const std::uint8_t> in) const {
    return encoder.convert(in);
  }
  std::vector<std::uint8_t> decode(std::span<const std::uint8_t> in) const {
    return decoder.convert(in);
  }
};

}  // namespace rur_eridu
