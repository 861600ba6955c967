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
};

std::vector<HostileTable> allHostileTables();
const char* hostileTableName(HostileTable which);
// One page (object 3); `scale` (1 or more) divides the sizes.
std::string hostileTableDocument(HostileTable which, int scale = 1);

}  // namespace pdf_fixtures
