#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hostile_tables.h"
#include "object_body_scan.h"
#include "pdf_fixture_builder.h"
#include "pdf_fixtures.h"
#include "reader_shapes.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_document.h"
#include "value_parser.h"

namespace rur_eridu {
namespace {

// An object table over fixture bytes, with its messages collected.
struct Table {
  explicit Table(const std::string& pdf)
      : bytes(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()),
        tokenizer(bytes),
        objecter(0, tokenizer, false, options()) {}
  ReaderOptions options() {
    ReaderOptions o;
    o.sink = [this](const std::string& line) { messages.push_back(line); };
    return o;
  }
  bool said(const std::string& part) const {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(part) != std::string::npos; });
  }
  std::string data(const std::string& ref) {
    auto found = objecter.find(ref);
    if (found.empty()) return "<none>";
    ByteList d = found.front()->getData(true);
    return std::string(d.begin(), d.end());
  }
  double mediaWidth(const std::string& ref) {
    auto found = objecter.find(ref);
    if (found.size() != 1) return -1;
    return found.front()->value().get("MediaBox")->items()[2].number();
  }

  std::vector<std::string> messages;
  Byter bytes;
  PDFTokenizer tokenizer;
  PDFObjecter objecter;
};

TEST(PDFObjecter, ClassicFile) {
  Table t(pdf_fixtures::fixture("classic"));
  EXPECT_EQ(t.objecter.getByType("/Catalog").size(), 1u);
  EXPECT_EQ(t.objecter.xrefs().size(), 1u);
  EXPECT_EQ(t.data("4 0 R"), "0 0 m 100 100 l S\n");  // the end-of-line before "endstream" stays
  EXPECT_TRUE(t.objecter.find("9 0 R").empty());
  EXPECT_TRUE(t.objecter.find("4  0 R").empty());
  ASSERT_NE(t.objecter.trailer(), nullptr);
  EXPECT_EQ(t.objecter.trailer()->get("Root")->ref(), (PdfRef{1, 0}));
  EXPECT_TRUE(t.bytes.isEmpty()) << "the file's bytes are dropped after the build";
  // Table sorted by position.
  const auto& objects = t.objecter.objects();
  EXPECT_TRUE(std::is_sorted(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
    return a->position < b->position;
  }));
}

TEST(PDFObjecter, XrefStreamWithObjectStreamAndPredictor) {
  Table t(pdf_fixtures::fixture("xref-stream-objstm"));
  EXPECT_TRUE(t.objecter.getByType("/ObjStm").empty()) << "expanded and removed";
  ASSERT_EQ(t.objecter.find("3 0 R").size(), 1u);
  EXPECT_EQ(t.mediaWidth("3 0 R"), 420);
  EXPECT_EQ(t.objecter.find("3 0 R").front()->fromObjectStream(), 5);
  EXPECT_EQ(t.objecter.trailer()->get("Root")->ref(), (PdfRef{1, 0}));
}

TEST(PDFObjecter, ObjectPositionInsideObjectStream) {
  pdf_fixtures::PdfFixtureBuilder b;
  b.objectStream(5, {{1, "<< /A 1 >>"}, {2, "<< /B 2 >>"}});
  Table t(b.bytes());
  // Header "1 0 2 11 " is 9 bytes: object 2 sits at 9 + 11.
  ASSERT_EQ(t.objecter.find("2 0 R").size(), 1u);
  EXPECT_EQ(t.objecter.find("2 0 R").front()->position, 20);
}

TEST(PDFObjecter, NewestRevisionWins) {
  struct Case {
    const char* fixture;
    double width;
  } cases[] = {
      {"incremental-classic", 595},
      {"incremental-xref-stream", 595},
      {"xref-prefers-earlier", 100},  // the xref names the earlier copy
      {"no-xref", 222},               // nothing decides: the later copy
  };
  for (const auto& c : cases) {
    Table t(pdf_fixtures::fixture(c.fixture));
    EXPECT_EQ(t.mediaWidth("3 0 R"), c.width) << c.fixture;
  }
}

TEST(PDFObjecter, HybridFileTakesObjectStreamEntriesFromXRefStm) {
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.objectStream(5, {{3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"}});
  // A stale copy later in the file: only the cross-reference stream says it is not current.
  b.raw("3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>\nendobj\n");
  const std::int64_t stm = b.xrefStream(6, "/Size 7", true, {3, 5});
  const std::int64_t at = b.size();
  char line[64];
  std::string x = "xref\n0 4\n0000000000 65535 f \n";
  for (std::int64_t off : {b.offsetOf(1), b.offsetOf(2)}) {
    std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(off));
    x += line;
  }
  x += "0000000000 00000 f \n";
  b.raw(x + "trailer\n<< /Size 7 /Root 1 0 R /XRefStm " + std::to_string(stm) + " >>\n");
  b.startxref(at);
  Table t(b.bytes());
  EXPECT_EQ(t.mediaWidth("3 0 R"), 595);
}

TEST(PDFObjecter, HostileCrossReferenceNumbersAreIgnored) {
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(1, "<< /V 1 >>");
  b.object(1, "<< /V 2 >>");
  b.raw(
      "xref\n9223372036854775807 2\n0000000009 00000 n \n0000000009 00000 n \n"
      "-5 1\n0000000009 00000 n \ntrailer\n<< /Size 2 >>\n");
  Table t(b.bytes());
  ASSERT_EQ(t.objecter.find("1 0 R").size(), 1u);
  EXPECT_EQ(t.objecter.find("1 0 R").front()->value().get("V")->integer(), 2);
}

TEST(PDFObjecter, StaleOffsetKeepsNewestCopy) {
  // The section names an offset where no object sits: keep the newest, drop none of both.
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(7, "<< /V 1 >>");
  b.object(7, "<< /V 2 >>");
  b.raw("xref\n7 1\n0000000001 00000 n \ntrailer\n<< /Size 8 >>\n");
  Table t(b.bytes());
  ASSERT_EQ(t.objecter.find("7 0 R").size(), 1u);
  EXPECT_EQ(t.objecter.find("7 0 R").front()->value().get("V")->integer(), 2);
}

TEST(PDFObjecter, RevisionsOfOneNumberAreSettledWhereverTheIndexKeepsThem) {
  struct Object {
    int num, gen, v;
  };
  struct Case {
    const char* name;
    std::vector<Object> objects;
    const char* kept;
    const char* dropped;
  };
  const Case cases[] = {
      // 4096 lies past the table by number at first; the table then grows over it.
      {"number first met past the table",
       {{4096, 0, 1}, {1, 0, 0}, {4000, 0, 0}, {4097, 0, 0}, {4096, 0, 2}},
       "4096 0 R",
       ""},
      {"another generation", {{5, 0, 1}, {5, 1, 2}}, "5 1 R", "5 0 R"},
  };
  for (const Case& c : cases) {
    pdf_fixtures::PdfFixtureBuilder b;
    for (const Object& o : c.objects)
      b.object(o.num, "<< /V " + std::to_string(o.v) + " >>", o.gen);
    Table t(b.bytes());
    ASSERT_EQ(t.objecter.find(c.kept).size(), 1u) << c.name;
    EXPECT_EQ(t.objecter.find(c.kept).front()->value().get("V")->integer(), 2) << c.name;
    if (*c.dropped) {
      EXPECT_TRUE(t.objecter.find(c.dropped).empty()) << c.name;
    }
  }
}

// An object stream's header is read word by word up to /First: comments
// are skipped, anything but a number ends it, and the offsets may come in
// any order or twice.
TEST(PDFObjecter, ObjectStreamHeaders) {
  struct Case {
    const char* header;
    std::vector<std::pair<int, int>> values;  // number, its /V; -1 when absent
  } cases[] = {
      {"7 0 8 11 ", {{7, 1}, {8, 2}}},
      {"8 11 7 0 ", {{7, 1}, {8, 2}}},
      {"7 0 % eight follows\n8 11 ", {{7, 1}, {8, 2}}},
      {"7 0 [8 11] ", {{7, 1}, {8, -1}}},
      {"7 0 8 0 ", {{7, 1}, {8, 1}}},
  };
  const std::string body = "<< /V 1 >> << /V 2 >>";
  for (const Case& c : cases) {
    const std::string header = c.header;
    pdf_fixtures::PdfFixtureBuilder b;
    b.stream(5, "/Type /ObjStm /N 2 /First " + std::to_string(header.size()), header + body);
    Table t(b.bytes());
    for (const auto& [num, v] : c.values) {
      const PDFObject* o = t.objecter.find(PdfRef{num, 0});
      if (v < 0) {
        EXPECT_EQ(o, nullptr) << c.header << num;
        continue;
      }
      ASSERT_NE(o, nullptr) << c.header << num;
      EXPECT_EQ(o->value().get("V")->integer(), v) << c.header << num;
    }
  }
}

// A deflated object stream is read as it is inflated, in pieces of 64 KiB:
// objects, blank runs inside them and the header itself cross the pieces'
// edges. Each object is a string; the blanks around it are dropped, those
// inside it kept byte for byte.
TEST(PDFObjecter, ObjectsOfAnInflatedStreamAcrossPieces) {
  struct Object {
    int number;
    std::string before, content, after;  // blanks around the string
  };
  struct Case {
    const char* name;
    std::vector<Object> objects;
    bool reversed;  // the header lists the objects last first
  };
  const std::string inner = std::string(100000, 'a') + std::string(150000, ' ') + "\t\t " + "b";
  const std::string blanks = std::string(90000, ' ') + "\r\n\t" + std::string(70000, '\n');
  std::vector<Object> many;
  for (int i = 0; i < 20000; ++i) many.push_back({100 + i, "", std::to_string(i), " "});
  const Case cases[] = {
      {"a blank run inside a string", {{7, "", inner, ""}, {8, "", "c", ""}}, false},
      {"blanks around objects", {{7, blanks, "x y", blanks}, {8, "\r\r", inner, blanks}}, false},
      {"a header across pieces", many, false},
      {"offsets out of order", {{7, blanks, inner, blanks}, {8, "", "c", blanks}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> headerPairs;
    std::string body;
    for (const Object& o : c.objects) {
      headerPairs.push_back(std::to_string(o.number) + " " + std::to_string(body.size()) + " ");
      body += o.before + "(" + o.content + ")" + o.after + "\n";
    }
    if (c.reversed) std::reverse(headerPairs.begin(), headerPairs.end());
    std::string header;
    for (const std::string& p : headerPairs) header += p;
    pdf_fixtures::PdfFixtureBuilder b;
    b.stream(5,
             "/Type /ObjStm /N " + std::to_string(c.objects.size()) + " /First " +
                 std::to_string(header.size()) + " /Filter /FlateDecode",
             pdf_fixtures::deflate(header + body));
    Table t(b.bytes());
    EXPECT_FALSE(t.said("object stream"));
    for (const Object& o : c.objects) {
      const PDFObject* found = t.objecter.find(PdfRef{o.number, 0});
      ASSERT_NE(found, nullptr) << o.number;
      EXPECT_EQ(found->value().text(), o.content) << o.number;
    }
  }
}

// Revisions of a number among the objects of object streams and beside
// them, with nothing in the cross-reference data to decide: the later one in
// the file wins (an object stream's objects count at the stream's place).
TEST(PDFObjecter, RevisionsInObjectStreamsAreSettledLikeOthers) {
  struct Case {
    const char* name;
    std::function<void(pdf_fixtures::PdfFixtureBuilder&)> write;
  } cases[] = {
      {"two streams",
       [](auto& b) {
         b.objectStream(5, {{7, "<< /V 1 >>"}});
         b.objectStream(6, {{7, "<< /V 2 >>"}});
       }},
      {"one stream, twice",
       [](auto& b) {
         b.objectStream(5, {{7, "<< /V 1 >>"}, {7, "<< /V 2 >>"}});
       }},
      {"scanned, then a stream",
       [](auto& b) {
         b.object(7, "<< /V 1 >>");
         b.objectStream(5, {{7, "<< /V 2 >>"}});
       }},
      {"a stream, then scanned",
       [](auto& b) {
         b.objectStream(5, {{7, "<< /V 1 >>"}, {8, "<< /V 3 >>"}});
         b.raw("7 0 obj\n<< /V 2 >>\nendobj\n");
       }},
      // The last cross-reference data names stream 5, not the later one.
      {"the stream the cross-reference data names",
       [](auto& b) {
         b.objectStream(5, {{7, "<< /V 2 >>"}});
         b.xrefStream(6, "/Size 9", false, {5, 7});
         b.objectStream(8, {{7, "<< /V 1 >>"}});
       }},
  };
  for (const Case& c : cases) {
    pdf_fixtures::PdfFixtureBuilder b;
    c.write(b);
    Table t(b.bytes());
    ASSERT_EQ(t.objecter.find("7 0 R").size(), 1u) << c.name;
    EXPECT_EQ(t.objecter.find("7 0 R").front()->value().get("V")->integer(), 2) << c.name;
    std::size_t objects = 0;
    t.objecter.forEachObject([&](const PDFObject&) { ++objects; });
    EXPECT_EQ(objects, t.objecter.objectCount()) << c.name;
  }
}

// Nine streams each declaring one number thousands of times: the last one
// stays, settled without a list of them all.
TEST(PDFObjecter, ANumberRepeatedAcrossObjectStreamsKeepsItsLastRecord) {
  Table t(pdf_fixtures::hostileTableDocument(pdf_fixtures::HostileTable::repeatedNumber, 100));
  ASSERT_EQ(t.objecter.find("5000 0 R").size(), 1u);
  const PDFObject* kept = t.objecter.find(PdfRef{5000, 0});
  EXPECT_EQ(kept->fromObjectStream(), 13);
  EXPECT_EQ(kept->value().integer(), 0);
  EXPECT_EQ(t.objecter.objectCount(), 4u);
}

// A file of many incremental sections, each a cross-reference stream: the
// chain is followed from the newest, and the table keeps none of the
// streams' dictionaries, only the newest one as the trailer.
TEST(PDFObjecter, CrossReferenceStreamsKeepNoDictionary) {
  Table t(pdf_fixtures::incrementalXrefDocument(1000));
  EXPECT_TRUE(t.messages.empty()) << t.messages.front();
  ASSERT_NE(t.objecter.trailer(), nullptr);
  EXPECT_EQ(t.objecter.trailer()->get("Size")->integer(), 104);
  EXPECT_NE(t.objecter.trailer()->get("Prev"), nullptr);
  std::size_t streams = 0;
  t.objecter.forEachObject([&](const PDFObject& o) {
    if (!o.hasStream()) return;
    ++streams;
    EXPECT_FALSE(o.holdsValue()) << o.ref();
  });
  EXPECT_EQ(streams, 100u);
  EXPECT_EQ(t.mediaWidth("3 0 R"), 595);
}

// An object stream's objects cost the table a small record each; one made
// into an object when looked at is charged then. A catalog among them is
// found by its type when the trailer names none.
TEST(PDFObjecter, ObjectsOfObjectStreamsAreChargedWhenMade) {
  auto table = [](int count) {
    std::vector<std::pair<int, std::string>> objects;
    objects.emplace_back(1, "<< /Type /Catalog /Pages 2 0 R >>");
    for (int i = 0; i < count; ++i) objects.emplace_back(10 + i, "0");
    pdf_fixtures::PdfFixtureBuilder b;
    b.objectStream(5, objects);
    return b.bytes();
  };
  Table small(table(1000));
  Table large(table(2000));
  const ReaderDiagnostics& diag = large.objecter.diagnostics();
  EXPECT_EQ(large.objecter.objectCount(), 2001u);
  // What 1000 more objects cost: their decoded data ("1009 3999 " and
  // "0\n" each), their kept bytes ("0\n", in room that at most doubles)
  // and a record of at most 24 bytes each.
  const std::size_t more = diag.charged() - small.objecter.diagnostics().charged();
  EXPECT_LE(more, 1000 * (12 + 4 + 24));
  EXPECT_LE(diag.work.builtBytes, diag.charged());

  const std::size_t before = diag.charged();
  const PDFObject* o = large.objecter.find(PdfRef{1500, 0});
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->value().integer(), 0);
  EXPECT_EQ(o->fromObjectStream(), 5);
  EXPECT_GE(diag.charged() - before, sizeof(PDFObject));
  EXPECT_LE(diag.work.builtBytes, diag.charged());

  const std::vector<PDFObject*> catalogs = large.objecter.getByType("/Catalog");
  ASSERT_EQ(catalogs.size(), 1u);
  EXPECT_EQ(catalogs.front()->id(), 1);
  EXPECT_EQ(XExtractor(large.objecter).catalog(), catalogs.front());
}

TEST(PDFObjecter, StreamLengths) {
  const std::string data = "BT (endstream) Tj ET\n0 0 m 10 10 l S";
  struct Case {
    const char* fixture;
    const char* message;  // expected among the messages, or ""
  } cases[] = {
      {"length-exact", ""},
      {"length-too-short", "does not end at \"endstream\""},
      {"length-too-long", "does not end at \"endstream\""},
      {"length-negative", "does not end at \"endstream\""},
      {"length-forward-indirect", ""},
      // Read whole up to its end marker: nothing to report.
      {"length-missing-object", ""},
  };
  for (const auto& c : cases) {
    Table t(pdf_fixtures::fixture(c.fixture));
    // A wrong length falls back to a search that skips an "endstream" not followed by "endobj".
    const bool exact = std::string(c.message).empty();
    EXPECT_EQ(t.data("4 0 R"), data + "\n") << c.fixture;
    if (!exact) {
      EXPECT_TRUE(t.said(c.message)) << c.fixture;
    }
    EXPECT_EQ(t.objecter.find("3 0 R").size(), 1u) << c.fixture << ": objects after the stream";
    EXPECT_FALSE(t.said("no \"endobj\"") && exact) << c.fixture;
  }
}

TEST(PDFObjecter, LengthKeptInAnObjectStreamIsNoRepair) {
  // The /Length object is unpacked only after the scan read the stream.
  const std::string data = "BT (endstream) Tj ET\n0 0 m 10 10 l S";
  pdf_fixtures::PdfFixtureBuilder b("%PDF-1.5\n");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.objectStream(
      5, {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}, {6, std::to_string(data.size())}});
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R >>");
  b.stream(4, "", data, "6 0 R");
  b.xrefStream(7, "/Size 8 /Root 1 0 R");
  Table t(b.bytes());
  EXPECT_TRUE(t.messages.empty()) << t.messages.front();
  EXPECT_EQ(t.data("4 0 R"), data + "\n");
  EXPECT_EQ(t.objecter.find("4 0 R").front()->stream().length, data.size());
}

// An object stream that holds nothing is no damage: the reader notes it and
// says no more. One that declares objects and holds no data lost them, and
// says only that.
TEST(PDFObjecter, AnEmptyObjectStreamIsNotedAndOneThatLostItsObjectsIsARepair) {
  struct Case {
    const char* dictionary;
    std::string data;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"/Type /ObjStm /N 0 /First 0 /Filter /FlateDecode",
       pdf_fixtures::deflate(""),
       {"NO DATA PRESENT"}},
      {"/Type /ObjStm /N 2 /First 8 /Filter /FlateDecode",
       pdf_fixtures::deflate(""),
       {"object stream 5 0 R holds no data for the objects it declares (/N 2)"}},
      {"/Type /ObjStm /N 1 /First 40 /Filter /FlateDecode",
       pdf_fixtures::deflate("6 0 << >>"),
       {"object stream 5 0 R holds no data for the objects it declares (/N 1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    pdf_fixtures::PdfFixtureBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
    b.stream(5, c.dictionary, c.data);
    b.classicXref("/Size 6 /Root 1 0 R");
    Table t(b.bytes());
    EXPECT_EQ(t.messages, c.messages);
    EXPECT_TRUE(t.objecter.getByType("/ObjStm").empty()) << "removed";
    EXPECT_EQ(t.objecter.find("3 0 R").size(), 1u);
  }
}

TEST(PDFObjecter, KeywordsInStringsAndCommentsDoNothing) {
  Table t(pdf_fixtures::fixture("keywords-in-strings"));
  EXPECT_TRUE(t.objecter.find("9 0 R").empty());
  ASSERT_EQ(t.objecter.find("1 0 R").size(), 1u);
  EXPECT_EQ(t.objecter.find("1 0 R").front()->value().get("Note")->text(),
            "a string with endobj and stream ) and (nested xref) << >>");
  EXPECT_EQ(t.objecter.find("2 0 R").front()->value().get("Count")->integer(), 1);
  EXPECT_EQ(t.objecter.find("3 0 R").front()->value().get("Title")->text(), "endobj");
}

TEST(PDFObjecter, EncryptionInBothTrailerKinds) {
  for (const char* name : {"encrypted-classic", "encrypted-xref-stream"}) {
    Table t(pdf_fixtures::fixture(name));
    EXPECT_TRUE(t.objecter.encrypted()) << name;
    EXPECT_TRUE(t.said("File is encrypted")) << name;
  }
  EXPECT_FALSE(Table(pdf_fixtures::fixture("classic")).objecter.encrypted());
}

TEST(PDFObjecter, FilterChains) {
  Table t(pdf_fixtures::fixture("filter-streams"));
  const std::string text = "q 1 0 0 1 0 0 cm 0 0 m 100 100 l S Q % the same text in every stream";
  for (const char* ref : {"4 0 R", "5 0 R", "6 0 R"}) EXPECT_EQ(t.data(ref), text) << ref;
}

TEST(PDFObjecter, GarbageBeforeHeader) {
  Table t(pdf_fixtures::fixture("garbage-before-header"));
  ASSERT_EQ(t.objecter.getByType("/Catalog").size(), 1u);
  EXPECT_EQ(t.mediaWidth("3 0 R"), 200);
}

TEST(PDFObjecter, ObjectStartsAcrossLineBreaksAndStrayReferencesStartNothing) {
  pdf_fixtures::PdfFixtureBuilder b;
  b.raw("1 0 R 2 0 R\n7\n0\nobj\n<< /A 1 >>\nendobj\n");
  Table t(b.bytes());
  EXPECT_TRUE(t.objecter.find("1 0 R").empty());
  EXPECT_TRUE(t.objecter.find("2 0 R").empty());
  ASSERT_EQ(t.objecter.find("7 0 R").size(), 1u);
  EXPECT_EQ(t.objecter.find("7 0 R").front()->value().get("A")->integer(), 1);
}

// Arrays `depth` deep around `inner`.
std::string nested(int depth, const std::string& inner = "") {
  return std::string(static_cast<std::size_t>(depth), '[') + inner +
         std::string(static_cast<std::size_t>(depth), ']');
}

// The innermost value of `depth` arrays nested one in another.
const PdfValue* innermost(const PdfValue* v, int depth) {
  for (int i = 0; i < depth && v; ++i) {
    if (!v->isArray() || v->items().size() != 1) return nullptr;
    v = &v->items().front();
  }
  return v;
}

// A value past the nesting limit reads as null, alone: the object, its other
// entries and the objects after it stay, and one message names where it was.
TEST(PDFObjecter, NestingLimitNullsOnlyTheOverDeepValue) {
  const int limit = ReaderLimits{}.maxDepth;
  std::string dictionaries = "<< /A 1 /D ";
  for (int i = 0; i < 300; ++i) dictionaries += "<< /D ";
  dictionaries += "1 ";
  for (int i = 0; i < 300; ++i) dictionaries += ">> ";
  dictionaries += "/B 2 >>";
  struct Case {
    const char* name;
    std::function<void(pdf_fixtures::PdfFixtureBuilder&)> object1;
    std::string where;  // the keys the message names, or "a value"
    int arraysKept;     // arrays kept above the null, from `entry` (-1: not looked at)
    const char* entry;  // the entry of object 1 that holds them ("" for the object)
  };
  const std::vector<Case> cases = {
      {"bare array", [](auto& b) { b.object(1, nested(5000)); }, "a value", limit, ""},
      {"in an unused entry",
       [](auto& b) {
         b.object(1, "<< /A 1 /PieceInfo << /X " + nested(300, "/Y") + " >> /B 2 >>");
       },
       "/PieceInfo /X holds a value", limit - 2, "PieceInfo"},
      {"dictionaries", [&](auto& b) { b.object(1, dictionaries); }, "/D /D /D /D ... holds a value",
       -1, ""},
      {"unclosed before the next object",
       [](auto& b) { b.raw("1 0 obj\n<< /A 1 /B 2 /Deep " + std::string(400, '[') + "\n"); },
       "/Deep holds a value", -1, ""},
      {"in a stream dictionary",
       [](auto& b) { b.stream(1, "/A 1 /Deep " + nested(250) + " /B 2", "0 0 m 1 1 l S"); },
       "/Deep holds a value", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_fixtures::PdfFixtureBuilder b;
    c.object1(b);
    b.object(2, "<< /Ok true >>");
    Table t(b.bytes());
    ASSERT_EQ(t.objecter.find("1 0 R").size(), 1u);
    const PdfValue& v = t.objecter.find("1 0 R").front()->value();
    if (v.isDict()) {
      EXPECT_EQ(v.get("A")->integer(), 1);
      EXPECT_EQ(v.get("B")->integer(), 2);
    }
    if (c.arraysKept >= 0) {
      const PdfValue* arrays = *c.entry ? v.get(c.entry)->get("X") : &v;
      const PdfValue* bottom = innermost(arrays, c.arraysKept);
      ASSERT_NE(bottom, nullptr);
      EXPECT_TRUE(bottom->isNull());
    }
    const auto deep = std::count_if(t.messages.begin(), t.messages.end(), [](const auto& m) {
      return m.find("nested deeper than") != std::string::npos;
    });
    EXPECT_EQ(deep, 1);
    EXPECT_TRUE(t.said(c.where + " nested deeper than " + std::to_string(limit) +
                       "; that value read as null"));
    ASSERT_EQ(t.objecter.find("2 0 R").size(), 1u);
    EXPECT_TRUE(t.objecter.find("2 0 R").front()->value().get("Ok")->boolean());
  }
}

TEST(PDFObjecter, MessagesAreCapped) {
  pdf_fixtures::PdfFixtureBuilder b;
  for (int i = 1; i < 400; ++i) b.raw(std::to_string(i) + " 0 obj << /A 1 >>\n");  // no endobj
  Table t(b.bytes());
  EXPECT_LE(t.messages.size(), ReaderLimits{}.maxMessages + 1);
  EXPECT_TRUE(t.said("further messages suppressed"));
}

TEST(PDFObjecter, TruncatedInputsNeverThrow) {
  const std::string full = pdf_fixtures::fixture("xref-stream-objstm");
  for (std::size_t cut = 0; cut < full.size(); cut += 7) {
    EXPECT_NO_THROW(Table(full.substr(0, cut))) << cut;
  }
}

// A value over the byte cap is read past on the raw bytes when it comes
// from the file: it must end where reading past it token by token ends, and
// leave the same value and the same next token.
TEST(ValueSkip, RawBytesEndWhereTokensEnd) {
  const char* inputs[] = {
      "[1 [2 3] << /A [4] >> 5] /Next",
      "<< /A (]>>) /B <5D3E3E> /C [ % ] >>\n 6 ] >> /Next",
      "[ 1 2 3 4 5 6 7 8 endobj 9 0 obj",
      "[ 1 2 3 4 5 6 7 8 12 0 obj << >> endobj",
      "[ 1 2 3 4 5 6 7 8 -1 +0 objX",
      "[ 1 2 3 4 5 6 7 8 (a) 0 obj",
      "[ 1 2 3 4 5 6 7 8 stream",
      "[ 1 2 3 4 5 6 7 8 <> <<>> ] /Next",
      "[ 1 2 3 4 5 6 7 8 { } ( ( ) ) ] /Next",
      "[ 1 2 3 4 5 6 7 8 [ [ [",
  };
  for (const char* input : inputs) {
    Byter bytes(reinterpret_cast<const std::uint8_t*>(input), std::strlen(input));
    PDFTokenizer raw(bytes);
    TokenizerSource rawSource(raw);
    ValueParser rawParser(rawSource, 200, 64);
    const auto rawValue = rawParser.parse();
    const auto rawNext = rawSource.next();

    Byter copy(reinterpret_cast<const std::uint8_t*>(input), std::strlen(input));
    PDFTokenizer all(copy);
    std::vector<PDFToken> tokens;
    while (auto t = all.getToken()) tokens.push_back(*t);
    ListSource listSource(tokens);
    ValueParser listParser(listSource, 200, 64);
    const auto listValue = listParser.parse();
    const auto listNext = listSource.next();

    ASSERT_TRUE(rawParser.tooLarge.has_value()) << input;
    EXPECT_EQ(rawValue.has_value(), listValue.has_value()) << input;
    EXPECT_EQ(rawValue && rawValue->isNull(), listValue && listValue->isNull()) << input;
    ASSERT_EQ(rawNext.has_value(), listNext.has_value()) << input;
    if (rawNext) {
      EXPECT_EQ(rawNext->view(), listNext->view()) << input;
      EXPECT_EQ(rawNext->position, listNext->position) << input;
    }
  }
}

// What a large dictionary counts ahead for its room: its own names up to
// where its read would end, none inside strings, comments or nested values,
// none past a keyword that ends the object.
TEST(ValueSkip, NamesAheadAreTheValuesOwn) {
  const struct {
    const char* input;
    std::size_t most, names;
  } cases[] = {
      {"/A 1 /B /C >> /After", 10, 3},        {"/A << /X /Y >> /B [ /Z ] >> /After", 10, 2},
      {"/A (/no) /B <2F> % /no\n >>", 10, 2}, {"/A 1 endobj 5 0 obj << /B /C >>", 10, 1},
      {"/A 1 /B 2 5 0 obj /C", 10, 2},        {"/A /B /C /D", 2, 2},
  };
  for (const auto& c : cases) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.input);
    EXPECT_EQ(countNamesAhead(data, std::strlen(c.input), 0, c.most), c.names) << c.input;
  }
}

}  // namespace
}  // namespace rur_eridu
