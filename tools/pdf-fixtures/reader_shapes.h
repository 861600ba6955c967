#pragma once

// Small documents whose parts cost the reader far more than their size when
// a list, a dictionary or a kept value grows unchecked: each reads its one
// page (object 3). `scale` (1 or more) divides the counts inside them.

#include <string>

namespace pdf_fixtures {

// A page whose /PieceInfo holds one dictionary of a million keys, in a
// deflated object stream.
std::string manyKeyDocument(int scale = 1);
// A page followed by 100,000 incremental sections, each a cross-reference
// stream naming the one before.
std::string incrementalXrefDocument(int scale = 1);

}  // namespace pdf_fixtures
