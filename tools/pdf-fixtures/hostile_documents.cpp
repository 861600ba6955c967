/*
 * Builds PDF files in memory that cost a reader far more work than their structure suggests, and
 * one kind of plain file with large shared resources. In hostileDocument a switch writes the
 * streams and helper objects of one shape and sets the page count, the /Contents value and the
 * resources text; the code after it turns those variables into pages from object 100 on, the page
 * tree and the cross-reference table. Objects name each other by fixed numbers, so a new case must
 * pick numbers that do not collide with its own pages. allHostile and hostileName let a caller
 * walk and label the shapes.
 */
#include "hostile_documents.h"

#include <algorithm>
#include <cstdio>

#include "pdf_fixture_builder.h"

namespace pdf_fixtures {

namespace {

using enum Hostile;

// "0.000001 g" up to `count`, each grey its own.
std::string greys(int count) {
  // Six digits keep the values distinct for any count below 1,000,000; a larger count would widen
  // the fraction and repeat values, as 0.1000000 equals 0.100000.
  std::string out;
  char buf[32];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(buf, sizeof buf, "0.%06d g\n", i);
    out += buf;
  }
  return out;
}

// The one S at the end makes all the pairs subpaths of a single path. At scale 1 that is
// 10,000,000 times 12 bytes, 120 MB, so the reserve of 121 MB avoids regrowing the string. Without
// `coloured` the content sets no stroke colour of its own.
std::string subpathContent(int scale, bool coloured = true) {
  std::string content = coloured ? "0 G " : "";
  content.reserve(121'000'000 / scale);
  for (int i = 0; i < 10'000'000 / scale; ++i) content += "0 0 m 1 1 l ";
  content += "S";
  return content;
}

// Forms 11-19 draw the next ten times; form 20 draws a line.
void fanOutForms(PdfFixtureBuilder& b) {
  // Level 1 is object 11 and names /Fm2, which its own resources map to object 12; level 9 is
  // object 19 and leads to object 20. One Do of form 11 thus multiplies by ten nine times and asks
  // for 1,000,000,000 lines, whatever the scale.
  for (int level = 1; level <= 9; ++level) {
    std::string body;
    for (int i = 0; i < 10; ++i) body += "/Fm" + std::to_string(level + 1) + " Do ";
    b.stream(10 + level,
             "/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Fm" +
                 std::to_string(level + 1) + " " + std::to_string(11 + level) + " 0 R >> >>",
             body);
  }
  b.stream(20, "/Subtype /Form /BBox [0 0 1 1]", "0 G 0 0 m 1 1 l S");
}

// A zlib stream of `count` empty stored blocks, then the last, empty too.
std::string emptyDeflateBlocks(int count) {
  // The lengths are passed explicitly because the bytes include NULs, at which a plain literal
  // would be cut. These two bytes are the zlib header.
  std::string out("\x78\x01", 2);
  // A zero byte marks a stored block that is not the last, then come the length 0 and its
  // complement 0xFFFF. Stored blocks end on a byte boundary, so copies can simply be joined:
  // 12,000 of them are 60,000 bytes that decode to nothing.
  const std::string block("\x00\x00\x00\xff\xff", 5);
  for (int i = 0; i < count; ++i) out += block;
  out += std::string("\x01\x00\x00\xff\xff", 5);
  return out + std::string("\x00\x00\x00\x01", 4);  // Adler-32 of nothing
}

}  // namespace

std::string hostileDocument(Hostile which, int scale) {
  // The sizes below are divided by scale, so zero or a negative value is raised to 1 first.
  scale = std::max(scale, 1);
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  int pages = 1;
  std::string contents = "4 0 R", resources;
  int firstPageContents = -1;  // pages without content but the last (lastPageString)
  switch (which) {
    case subpaths:
    case sharedSubpaths:
      // Only the page count differs: with eight pages each one names the same object 4, so the
      // file holds the long stream once.
      pages = which == subpaths ? 1 : 8;
      b.stream(4, "/Filter /FlateDecode", deflate(subpathContent(scale)));
      break;
    case uncoloured:
      b.stream(4, "/Filter /FlateDecode", deflate(subpathContent(scale, false)));
      break;
    case formFanOut:
    case fanOutPages:
      pages = which == formFanOut ? 1 : 20;
      resources = "/XObject << /Fm1 11 0 R >>";
      fanOutForms(b);
      b.stream(4, "", "/Fm1 Do");
      break;
    case colours: {
      std::string content;
      // The S comes after the loop, so every colour change but the first falls inside a path still
      // under construction.
      for (int i = 0; i < 100'000 / scale; ++i) {
        content += "0 0 0." + std::to_string(i) + " RG 0 0 m 1 1 l ";
      }
      b.stream(4, "/Filter /FlateDecode", deflate(content + "S"));
      break;
    }
    case blanks: {
      // Objects 4 and 5 hold the same bytes under two numbers, and only object 6 draws, at its
      // very end. A reader passes all three runs of blanks, 750 MB at scale 1, before it meets the
      // line.
      const std::string deflated = deflate(std::string(250'000'000 / scale, ' '));
      b.stream(4, "/Filter /FlateDecode", deflated);
      b.stream(5, "/Filter /FlateDecode", deflated);
      b.stream(6, "/Filter /FlateDecode",
               deflate(std::string(250'000'000 / scale, ' ') + "0 G 0 0 m 1 1 l S"));
      contents = "[4 0 R 5 0 R 6 0 R]";
      break;
    }
    case manyStates: {
      std::string states;
      // At least 50 states are kept because the content below cycles through the last 50 names;
      // with fewer, count - 1 - i % 50 would go negative.
      const int count = std::max(50, 20'000 / scale);
      for (int i = 0; i < count; ++i) {
        states += "/GS" + std::to_string(i) + " " + std::to_string(1000 + i) + " 0 R ";
        b.object(1000 + i, "<< /Type /ExtGState /LW " + std::to_string(i % 7) + " >>");
      }
      b.object(7, "<< " + states + ">>");
      resources = "/ExtGState 7 0 R";
      std::string content;
      // The names run from the end of the dictionary: with 20,000 states they go from /GS19999
      // down to /GS19950 and start over. Neighbouring gs operators therefore name different
      // states.
      for (int i = 0; i < 1'000'000 / scale; ++i)
        content += "/GS" + std::to_string(count - 1 - i % 50) + " gs ";
      b.stream(4, "/Filter /FlateDecode", deflate(content));
      break;
    }
    case sharedGreys:
    case sharedGreys3k:
      pages = which == sharedGreys ? 1'000 : 3'000;
      b.stream(4, "/Filter /FlateDecode", deflate(greys(10'000 / scale)));
      break;
    case sharedSaves: {
      pages = 5'000;
      std::string content;
      // Each q is closed at once, so the nesting stays at one level and the cost lies in the
      // number of operators alone.
      for (int i = 0; i < 10'000 / scale; ++i) content += "q Q ";
      b.stream(4, "/Filter /FlateDecode", deflate(content));
      break;
    }
    case lastPageString:
      pages = 4'000;
      // With 4,000 pages this is 3999, so the page loop gives /Contents to object 4099 alone; a
      // reader that stops early never meets the string.
      firstPageContents = pages - 1;
      contents = "[4 0 R 4 0 R 4 0 R 4 0 R 4 0 R]";
      b.stream(4, "/Filter /FlateDecode", deflate("(" + std::string(250'000'000 / scale, 'a')));
      break;
    case blanksFanOut:
      resources = "/XObject << /Fm1 11 0 R >>";
      fanOutForms(b);
      b.stream(4, "/Filter /FlateDecode",
               deflate(std::string(128'000'000 / scale, ' ') + "/Fm1 Do"));
      break;
    case openString:
    case openImage:
      // No closing parenthesis and no EI follows, so the string or the image data runs on to the
      // end of the stream.
      b.stream(4, "/Filter /FlateDecode",
               deflate((which == openString ? "0 G (" : "0 G BI /W 1 /H 1 ID ") +
                       std::string(250'000'000 / scale, 'a')));
      break;
    case sharedSpaces:
    case sharedStates: {
      pages = 100;
      std::string names;
      // Each colour space is an array of its own with its own colorant name, sharing the tint
      // function in object 8, while the state names all point to object 9. The page uses name 1
      // only, so the cost is in reading the dictionary; that name exists while 50,000 / scale is
      // at least 2.
      for (int i = 0; i < 50'000 / scale; ++i) {
        names +=
            (which == sharedSpaces ? "/CS" : "/GS") + std::to_string(i) +
            (which == sharedSpaces ? " [/Separation /S" + std::to_string(i) + " /DeviceCMYK 8 0 R] "
                                   : " 9 0 R ");
      }
      b.object(7, "<< " + names + ">>");
      b.object(8, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>");
      b.object(9, "<< /Type /ExtGState /LW 2 >>");
      resources = which == sharedSpaces ? "/ColorSpace 7 0 R" : "/ExtGState 7 0 R";
      b.stream(4, "", which == sharedSpaces ? "/CS1 CS 0 0 m 1 1 l S" : "/GS1 gs");
      break;
    }
    case greyPaths: {
      std::string content;
      content.reserve(30'000'000 / scale);
      char buf[64];
      for (int i = 0; i < 800'000 / scale; ++i) {
        // i + 1 reaches 800,000 at most, which fits the six digits, so no two greys are alike. A
        // line takes up to 29 bytes, about 23 MB in all and within the reserve.
        std::snprintf(buf, sizeof buf, "0.%06d G %d 0 m %d 1 l S\n", i + 1, i % 500, i % 500);
        content += buf;
      }
      b.stream(4, "/Filter /FlateDecode", deflate(content));
      break;
    }
    case chainTenTimes:
    case chainRefs:
    case chainPages:
    case chainForms: {
      // The filters are undone from left to right: two inflations restore the blanks, then the hex
      // stage skips white space and gives no bytes. A limit on the final output alone would not
      // notice the 100 MB in between.
      b.stream(5, "/Filter [/FlateDecode /FlateDecode /ASCIIHexDecode]",
               deflate(deflate(std::string(100'000'000 / scale, ' '))));
      b.stream(4, "", "0 G 0 0 m 1 1 l S");
      std::string list;
      const int count = which == chainTenTimes ? 10 : which == chainRefs ? 2'000 : 1;
      for (int i = 0; i < count; ++i) list += "5 0 R ";
      contents = "[" + list + "4 0 R]";
      if (which == chainPages) pages = 4'000;
      // Here the costly chain sits in form 8 rather than in /Contents. The page's own stream draws
      // that form, which is empty once decoded, and then the line.
      if (which == chainForms) {
        pages = 1'000;
        b.stream(8,
                 "/Subtype /Form /BBox [0 0 1 1] /Filter [/FlateDecode /FlateDecode "
                 "/ASCIIHexDecode]",
                 deflate(deflate(std::string(100'000'000 / scale, ' '))));
        b.stream(6, "", "/Fm Do 0 G 0 0 m 1 1 l S");
        contents = "6 0 R";
        resources = "/XObject << /Fm 8 0 R >>";
      }
      break;
    }
    case curveForm:
    case movesForm:
    case curvesPage: {
      std::string ones;
      // Six numbers are the least kept, since c takes six operands; at scale 1 this is 500,000
      // numbers, 1 MB of text before each operator.
      for (int i = 0; i < std::max(6, 500'000 / scale); ++i) ones += "1 ";
      const char* op = which == movesForm ? "m\n" : "c\n";
      std::string drawing = "0 G 0 0 m ";
      for (int i = 0; i < (which == curvesPage ? 120 : 40); ++i) drawing += ones + op;
      drawing += "S";
      // This case puts the drawing in the page itself and leaves the switch here, so no form is
      // written. At scale 1 the drawing is about 120 MB.
      if (which == curvesPage) {
        b.stream(4, "/Filter [/FlateDecode /FlateDecode]", deflate(deflate(drawing)));
        break;
      }
      b.stream(8, "/Subtype /Form /BBox [0 0 1 1] /Filter [/FlateDecode /FlateDecode]",
               deflate(deflate(drawing)));
      std::string draws;
      // The number of draws is not scaled: movesForm runs 50,000 times 40, or 2,000,000 m
      // operators, at any scale.
      for (int i = 0; i < (which == curveForm ? 10 : 50'000); ++i) draws += "/Fm Do ";
      b.stream(4, "/Filter /FlateDecode", deflate(draws));
      resources = "/XObject << /Fm 8 0 R >>";
      break;
    }
    case refArray:
    case hexRefs:
    case emptyBlocks: {
      // For hexRefs and emptyBlocks both the references and the stream shrink, so the work falls
      // with the square of scale: at scale 10, hexRefs has 2,000 references to 6,000 blanks
      // instead of 20,000 to 60,000.
      const int count = (which == refArray ? 200'000 : which == hexRefs ? 20'000 : 100'000) / scale;
      if (which == refArray) b.stream(5, "", "");
      if (which == hexRefs)
        b.stream(5, "/Filter /ASCIIHexDecode", std::string(60'000 / scale, ' ') + ">");
      if (which == emptyBlocks)
        b.stream(5, "/Filter /FlateDecode", emptyDeflateBlocks(12'000 / scale));
      std::string list;
      for (int i = 0; i < count; ++i) list += "5 0 R ";
      b.object(8, "[" + list + "]");
      contents = "8 0 R";
      pages = which == refArray ? 2'000 : which == hexRefs ? 100 : 1;
      break;
    }
    case indexedNames: {
      std::string names;
      for (int i = 0; i < 50'000 / scale; ++i) names += "/CS" + std::to_string(i) + " 8 0 R ";
      b.object(7, "<< " + names + ">>");
      // Two hex digits make one byte, so 8,000,000 digits are a table of 4,000,000 bytes. All
      // names refer to this one object, so a reader that resolves each name anew without keeping
      // the result repeats the work 50,000 times.
      b.object(8, "[/Indexed /DeviceRGB 255 <" + std::string(8'000'000 / scale, '7') + ">]");
      resources = "/ColorSpace 7 0 R";
      b.stream(4, "", "/CS1 cs 0 G 0 0 m 1 1 l S");
      break;
    }
    case nestedStates: {
      constexpr int kForms = 31;
      // Forms 11 to 40 each draw the next once, so a draw of form 11 goes 31 deep and ends in form
      // 41.
      for (int i = 1; i < kForms; ++i) {
        b.stream(10 + i,
                 "/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Fm " +
                     std::to_string(11 + i) + " 0 R >> >>",
                 "/Fm Do");
      }
      const std::string name = "/" + std::string(std::max(8, 500'000 / scale), 'N');
      std::string states;
      for (int i = 0; i < 40; ++i) states += name + " gs\n";
      // The last form has resources of its own without an /ExtGState, so the long name is not
      // found there. Ten draws of the chain run 40 gs each, 400 lookups of a 500,000-byte name at
      // scale 1.
      b.stream(10 + kForms,
               "/Subtype /Form /BBox [0 0 1 1] /Resources << /ProcSet [/PDF] >> "
               "/Filter [/FlateDecode /FlateDecode]",
               deflate(deflate(states)));
      std::string draws;
      for (int i = 0; i < 10; ++i) draws += "/Fm Do ";
      b.stream(4, "", draws);
      resources = "/XObject << /Fm 11 0 R >>";
      break;
    }
  }
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    kids += std::to_string(100 + i) + " 0 R ";
    // firstPageContents stays -1 in all cases but lastPageString, which makes this true for every
    // page.
    const std::string own = i >= firstPageContents ? " /Contents " + contents : "";
    b.object(100 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842]" + own +
                          " /Resources << " + resources + " >> >>");
  }
  b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  // /Size is one more than the highest object number: 100 + pages as a rule, but the states of
  // manyStates reach object 20,999 at scale 1.
  b.classicXref("/Size " + std::to_string(which == manyStates ? 21'000 : 100 + pages) +
                " /Root 1 0 R");
  return b.bytes();
}

// Object numbers are split into ranges: dictionaries at 3 to 6, the tint function at 7, then
// fonts, images, states and separations from 10,000, 20,000, 30,000 and 40,000, and pages from
// 50,000. A category may therefore hold 10,000 entries at most before it runs into the next range.
std::string sharedResourcesDocument(const SharedResourceSizes& sizes) {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(7, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.5 1 0] /N 1 >>");
  // Each category's entries are objects of their own, numbered from `first`.
  const auto category = [&](int at, const char* prefix, int first, int count,
                            const auto& body) -> std::string {
    // The empty result tells the page loop to leave the category out, which also keeps its p %
    // count from dividing by zero.
    if (count == 0) return "";
    std::string names;
    for (int i = 0; i < count; ++i) {
      names +=
          "/" + std::string(prefix) + std::to_string(i) + " " + std::to_string(first + i) + " 0 R ";
      body(first + i, i);
    }
    b.object(at, "<< " + names + ">>");
    return std::to_string(at) + " 0 R";
  };
  const std::string fonts = category(3, "F", 10'000, sizes.fonts, [&](int n, int i) {
    b.object(n, "<< /Type /Font /Subtype /Type1 /BaseFont /Face" + std::to_string(i) + " >>");
  });
  const std::string images = category(4, "Im", 20'000, sizes.images, [&](int n, int) {
    b.stream(n,
             "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
             "/ColorSpace /DeviceGray",
             "x");
  });
  const std::string states = category(5, "GS", 30'000, sizes.states, [&](int n, int i) {
    b.object(n, "<< /Type /ExtGState /LW " + std::to_string(i % 5 + 1) + " /CA 1 /ca 1 >>");
  });
  const std::string spaces = category(6, "CS", 40'000, sizes.separations, [&](int n, int i) {
    b.object(n, "[/Separation /Spot" + std::to_string(i) + " /DeviceCMYK 7 0 R]");
  });
  std::string kids;
  for (int p = 0; p < sizes.pages; ++p) {
    // Each page takes two numbers, itself and its content stream: page 3 is object 50,006 and its
    // content 50,007.
    const int at = 50'000 + 2 * p;
    kids += std::to_string(at) + " 0 R ";
    std::string resources, content = "q ";
    if (!fonts.empty()) {
      resources += " /Font " + fonts;
      // The index wraps round, so each page draws with one existing name: page 12 of a file with 5
      // fonts uses /F2.
      content += "BT /F" + std::to_string(p % sizes.fonts) + " 12 Tf 72 700 Td (page) Tj ET ";
    }
    if (!images.empty()) {
      resources += " /XObject " + images;
      content += "q 10 0 0 10 20 20 cm /Im" + std::to_string(p % sizes.images) + " Do Q ";
    }
    if (!states.empty()) {
      resources += " /ExtGState " + states;
      content += "/GS" + std::to_string(p % sizes.states) + " gs ";
    }
    if (!spaces.empty()) {
      resources += " /ColorSpace " + spaces;
      content += "/CS" + std::to_string(p % sizes.separations) + " CS 1 SCN ";
    } else {
      content += "0 G ";
    }
    // The end height runs from 10 to 709 and repeats after 700 pages, which keeps the line inside
    // the media box.
    content += "10 10 m 200 " + std::to_string(10 + p % 700) + " l S Q";
    b.object(at, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                     std::to_string(at + 1) + " 0 R /Resources <<" + resources + " >> >>");
    b.stream(at + 1, "/Filter /FlateDecode", deflate(content));
  }
  b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(sizes.pages) + " >>");
  b.classicXref("/Size " + std::to_string(50'000 + 2 * sizes.pages) + " /Root 1 0 R");
  return b.bytes();
}

std::vector<Hostile> allHostile() {
  std::vector<Hostile> out;
  // Relies on the enumerators being numbered from 0 without gaps and on nestedStates being the
  // last; a shape declared after it would be left out until this bound is changed.
  for (int i = 0; i <= static_cast<int>(nestedStates); ++i) out.push_back(static_cast<Hostile>(i));
  return out;
}

const char* hostileName(Hostile which) {
  // Indexed by the enumerator's value, so the order must be that of the enum in the header.
  static const char* const names[] = {
      "subpaths",     "formFanOut",     "colours",      "fanOutPages",   "sharedSubpaths",
      "blanks",       "manyStates",     "uncoloured",   "sharedGreys",   "sharedGreys3k",
      "sharedSaves",  "lastPageString", "blanksFanOut", "openString",    "openImage",
      "sharedSpaces", "sharedStates",   "greyPaths",    "chainTenTimes", "chainRefs",
      "chainPages",   "chainForms",     "curveForm",    "movesForm",     "curvesPage",
      "refArray",     "hexRefs",        "emptyBlocks",  "indexedNames",  "nestedStates"};
  return names[static_cast<int>(which)];
}

}  // namespace pdf_fixtures
