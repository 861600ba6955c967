// Every stream filter and predictor on arbitrary bytes; the first byte picks
// the filter and its parameters.
#include <cstddef>
#include <cstdint>
#include <span>

#include "rur_eridu/pdf_filters.h"
#include "rur_eridu/run_length_codec.h"

// Uses the first two bytes to choose a decoder and its parameters and feeds it the rest. The
// general decoders share a 4 MiB output cap that is checked once after the switch, while the
// run-length codec must also reproduce its input after encoding and decoding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rur_eridu;
  if (size < 2) return 0;
  const std::uint8_t pick = data[0];
  const std::uint8_t param = data[1];
  const std::span<const std::uint8_t> in(data + 2, size - 2);
  constexpr std::size_t cap = 1 << 22;
  FilterOutcome out;
  switch (pick % 7) {
    case 0:
      out = flateDecode(in, cap);
      break;
    case 1:
      out = lzwDecode(in, param & 1, cap);
      break;
    case 2:
      out = asciiHexDecode(in, cap);
      break;
    case 3:
      out = ascii85Decode(in, cap);
      break;
    case 4:
      out = runLengthDecode(in, cap);
      break;
    case 5: {
      PredictorParams p;
      // An odd param selects 2; an even one gives 10, 12 or 14, so param 8 gives 12.
      p.predictor = (param & 1) ? 2 : 10 + param % 6;
      p.colors = 1 + (param >> 1) % 4;
      p.bitsPerComponent = (param & 0x40) ? 16 : 8;
      // The bits above the low three give 1 to 32 columns: pick 250 reaches this case and yields 1
      // + 31.
      p.columns = 1 + (pick >> 3);
      out = unpredict(ByteList(in.begin(), in.end()), p);
      break;
    }
    case 6: {
      RunLengthCodec codec;
      const auto encoded = codec.encode(in);
      if (codec.decode(encoded) != ByteList(in.begin(), in.end())) __builtin_trap();
      (void)codec.decode(in);
      break;
    }
  }
  if (out.data.size() > cap) __builtin_trap();
  return 0;
}
