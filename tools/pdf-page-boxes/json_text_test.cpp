#include "json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace pdf_page_boxes {
namespace {

TEST(JsonText, Utf8StaysOtherBytesAreEscapedDistinctly) {
  struct Case {
    std::string name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"plain.pdf", "plain.pdf"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x84.pdf",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x84.pdf"},
      {"latin1 caf\xE9.pdf", "latin1 caf\\xE9.pdf"},
      {"cut \xE2\x82.pdf", "cut \\xE2\\x82.pdf"},
      {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
      {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
      {"back\\xE9", "back\\\\xE9"},
  };
  for (const Case& c : cases) {
    const std::string text = jsonText(c.name);
    EXPECT_EQ(text, c.text) << c.name;
    // Valid JSON: dumping does not throw.
    EXPECT_NO_THROW((void)nlohmann::ordered_json(text).dump()) << c.name;
  }
  // A byte and the text that spells its escape stay apart.
  EXPECT_NE(jsonText("a\xE9"), jsonText("a\\xE9"));
}

}  // namespace
}  // namespace pdf_page_boxes
