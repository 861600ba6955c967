#pragma once

// Documents whose content would cost without bounds when read without
// budgets: each must end at a limit, told. The benchmark reads them at full
// size; tests read them scaled down (`scale` divides the sizes of the
// content, not the counts of pages or forms) under limits scaled alike.

#include <string>
#include <vector>

namespace pdf_fixtures {

enum class Hostile {
  subpaths,        // one page of 10 M subpaths in one open path
  formFanOut,      // one page drawing nine levels of forms, each drawing the next ten times
  colours,         // one page of 100,000 open paths, each in a colour of its own
  fanOutPages,     // 20 pages, each drawing the form fan-out
  sharedSubpaths,  // 8 pages sharing the stream of 10 M subpaths
  blanks,          // one page whose /Contents are three streams of 250 MB of blanks
  manyStates,      // 20,000 graphics states and 1 M gs
  uncoloured,      // one page of 10 M subpaths in no colour: nothing kept, every operator run
  sharedGreys,     // 1,000 pages sharing one stream of 10,000 distinct greys
  sharedGreys3k,   // the same with 3,000 pages
  sharedSaves,     // 5,000 pages sharing one stream of 10,000 "q Q"
  lastPageString,  // 4,000 pages, the last drawing five times a stream that opens a 250 MB string
  blanksFanOut,    // one page: 128 MB of blanks, then the form fan-out
  openString,      // one page: a 250 MB unclosed string
  openImage,       // one page: a 250 MB unclosed inline image
  sharedSpaces,    // 100 pages sharing a /ColorSpace dictionary of 50,000 names
  sharedStates,    // 100 pages sharing an /ExtGState dictionary of 50,000 names
  greyPaths,       // 800,000 two-point paths, each in a grey of its own
  // A stream of 100 MB of blanks under [/FlateDecode /FlateDecode
  // /ASCIIHexDecode] (a few hundred bytes in the file; the last stage gives
  // nothing), then a stream drawing a line:
  chainTenTimes,  // one page listing the stream 10 times
  chainRefs,      // one page listing it 2,000 times
  chainPages,     // 4,000 pages sharing it
  chainForms,     // 1,000 pages each drawing a form over that chain
  // Operators whose operand text is long (500,000 numbers, 1 MB):
  curveForm,   // one page drawing ten times a form (deflated twice) of 40 such c
  movesForm,   // a form of 40 such m drawn 50,000 times
  curvesPage,  // one page of 120 such c (deflated twice)
  // References in /Contents, each read again:
  refArray,  // 2,000 pages sharing an indirect array of 200,000 refs to a zero-length stream
  hexRefs,   // 100 pages sharing an array of 20,000 refs to 60 KB of blanks under /ASCIIHexDecode
  emptyBlocks,   // one page, 100,000 refs to a stream of 12,000 empty deflate blocks
  indexedNames,  // a /ColorSpace of 50,000 names for one [/Indexed /DeviceRGB 255 <4 MB>]
  // One page drawing ten times a chain of 31 forms, each with resources of
  // its own, the last (deflated twice) of 40 gs of a 500,000-byte name.
  nestedStates,
};

// Every shape, in order.
std::vector<Hostile> allHostile();
const char* hostileName(Hostile which);
// Pages from object 100 on; `scale` (1 or more) divides the content sizes
// (and the counts of references and names).
std::string hostileDocument(Hostile which, int scale = 1);

// Pages sharing large resource dictionaries, as a layout program exports
// them: each page has its own /Resources naming one shared /Font, /XObject
// (images), /ExtGState and /ColorSpace (separations by reference)
// dictionary of the sizes given (0 leaves it out), and draws with a few of
// their names. Read whole.
struct SharedResourceSizes {
  int pages;
  int fonts;
  int images;
  int states;
  int separations;
};
std::string sharedResourcesDocument(const SharedResourceSizes& sizes);

}  // namespace pdf_fixtures
