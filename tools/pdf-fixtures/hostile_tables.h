#pragma once

// Documents of a few KB whose object table would cost gigabytes when built
// without charging it: each must be read or refused, told, by readPageInfo.
// The benchmark builds them at full size; tests scale them down (`scale`
// divides the sizes and counts inside them) under limits scaled alike.

#include <string>
#include <vector>

namespace pdf_fixtures {

enum class HostileTable {
  xrefZeros,       // a cross-reference stream /W [1 0 0] over 40 MB of zeros,
                   // /Index [0 40000000], beside a sound table
  xrefZerosSized,  // the same declaring /Size 40000000
  xrefOnes,        // the same over 40 MB of ones (in-use entries leading nowhere)
  privateArray,    // a page in an object stream holding an unused array of 20 M numbers
  blankStreams,    // three object streams, each 256 MB of blanks after its object
  crowdedStreams,  // ten object streams declaring 1,000,000 objects each
  ascii85Zeros,    // an object stream [/FlateDecode /FlateDecode /ASCII85Decode]
                   // of 200 MB of "z" after its page
  keptArrays,      // four object streams, each an unused array of 255 MB of "0 "
  runLengthZeros,  // three object streams [/FlateDecode /FlateDecode /RunLengthDecode]
                   // of 1 GB of "0" each
  predictorRow,    // an object stream under a PNG predictor of one row of 268 MB
                   // (/Colors 32 /BitsPerComponent 16 /Columns 4194000)
  repeatedNumber,  // nine object streams, each declaring object 5000 a million times
};

std::vector<HostileTable> allHostileTables();
const char* hostileTableName(HostileTable which);
// One page (object 3); `scale` (1 or more) divides the sizes.
std::string hostileTableDocument(HostileTable which, int scale = 1);

// The shapes of one matrix: a stream under [/FlateDecode /FlateDecode
// <last>] that decodes to about 255 MB (divided by `scale`), just under the
// stream limit, or to what the last filter's input allows under it.
enum class LastFilter { flate, lzw, runLength, asciiHex, ascii85, predictor };
enum class Holder {
  objectStream,   // one unused object of that size after the page
  contentStream,  // the page's content: one number that long
  xrefStream,     // a cross-reference stream's rows, beside a sound table
};
std::vector<LastFilter> allLastFilters();
std::vector<Holder> allHolders();
const char* lastFilterName(LastFilter last);
const char* holderName(Holder holder);
// One page (object 3).
std::string decoderMatrixDocument(LastFilter last, Holder holder, int scale = 1);

}  // namespace pdf_fixtures
