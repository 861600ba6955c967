/*
 * Pins the contents and order of the shipped colour tables and the rules for looking up,
 * normalising and comparing their rows. Most tests read the process-wide tables through the public
 * accessors and check fixed positions, names and hex codes, then properties that hold across the
 * whole registry. Where the shipped data has no suitable case, such as lower-case hex or a
 * repeated key, small local tables stand in. Adding, renaming or removing a row shifts positions
 * and counts, so several expectations have to change together.
 */
#include "pkg_colors/color_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pkg_core/string_extension.h"

namespace pkg_colors {
namespace {

// Folds ASCII letters only; RegistryInvariants uses it to find display names that differ just in
// case.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c += 0x20;
  return s;
}

TEST(Registry, TablesInLookupOrder) {
  const auto& tables = aCOLORS();
  ASSERT_EQ(tables.size(), 6u);
  const ColorTable* want[] = {&p_named(),       &p_guide_coated(),  &p_guide_uncoated(),
                              &p_cmyk_coated(), &p_cmyk_uncoated(), &p_ral()};
  // The counts equal the array bounds declared in color_rows.h. Comparing name2hex.size() with the
  // same number shows that no key repeats within a table, since a repeat would leave the map
  // smaller.
  const std::size_t rows[] = {501, 2140, 2140, 2864, 2864, 213};
  for (std::size_t i = 0; i < 6; ++i) {
    // Compares addresses: aCOLORS must hold the very objects the accessors return, not copies.
    EXPECT_EQ(tables[i], want[i]) << i;
    EXPECT_EQ(tables[i]->colors.size(), rows[i]) << i;
    EXPECT_EQ(tables[i]->name2hex.size(), rows[i]) << i;
  }
}

TEST(Registry, FirstUseFromManyThreadsBuildsOnce) {
  // Sized before the threads start, so the vector never reallocates and each thread writes only
  // its own element. The joins order those writes before the reads below.
  std::vector<const ColorTable*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = name2table(i % 2 ? "P 1-1 U" : "100 C"); });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], i % 2 ? &p_cmyk_uncoated() : &p_guide_coated());
}

// An empty hex stands for a name that no table has. The misses cover wrong letter case,
// zero-padded display names such as "P 001-01 C" whose key is "P 1-1 C", a missing suffix, and
// numbers just outside the range, such as page 180 or row 17.
TEST(Name2Hex, FindsKeysExactly) {
  const struct {
    const char* name;
    const char* hex;
  } cases[] = {
      {"AliceBlue", "F0F8FF"},
      {"aliceblue", ""},
      {"light", "EEDD82"},
      {"gold1", "FFD702"},
      {"gray30", "4D4D4E"},
      {"gray", "BEBEBE"},
      {"grey", ""},
      {"cyan", ""},
      {"gray41", ""},
      {"RAL 9010", "FFFFFE"},
      {"RAL9010", ""},
      {"RAL 1000", "BEBD7F"},
      {"RAL 3020", "CC0605"},
      {"RAL 5015", "2271B3"},
      {"RAL 9005", "0A0A0B"},
      {"RAL 9016", "F6F6F6"},
      {"RAL 9023", "828283"},
      {"P 1-1 C", "F8F7F2"},
      {"P 001-01 C", ""},
      {"P 1-16 C", "DFCB00"},
      {"P 2-1 C", "F1EBC9"},
      {"P 10-16 C", "D4A516"},
      {"P 90-9 C", "CDC0CF"},
      {"P 100-1 C", "E1E0E9"},
      {"P 100-10 C", "B7B7CF"},
      {"P 179-16 C", "2D2A29"},
      {"P 1-1 U", "FCFAF1"},
      {"P 1-16 U", "D1BC36"},
      {"P 2-1 U", "F1EABE"},
      {"P 90-9 U", "C8B8C6"},
      {"P 100-1 U", "DFDCE6"},
      {"P 100-10 U", "B1ACC3"},
      {"P 179-16 U", "544F4B"},
      {"P 001-01 U", ""},
      {"P 098-1 C", ""},
      {"P 0-1 C", ""},
      {"P 180-1 C", ""},
      {"P 1-0 C", ""},
      {"P 1-17 C", ""},
      {"P 01-1 C", ""},
      {"P 1-01 C", ""},
      {"p 1-1 c", ""},
      {"P 1-1 c", ""},
      {"100 C", "F6EB61"},
      {"0100 C", ""},
      {"485 C", "DA291C"},
      {"1205 C", "F8E08E"},
      {"7401 C", "F5E1A4"},
      {"7771 C", "4E4934"},
      {"Black 2 C", "332F21"},
      {"Black C", "2D2926"},
      {"Blue 072 C", "10069F"},
      {"Blue 72 C", ""},
      {"Cool Gray 1 C", "D9D9D6"},
      {"Cool Gray 10 C", "63666A"},
      {"Reflex Blue C", "001489"},
      {"Warm Gray 1 C", "D7D2CB"},
      {"Warm Gray 01 C", ""},
      {"Warm Gray 11 C", "6E6259"},
      {"Yellow 012 C", "FFD700"},
      {"Yellow 12 C", ""},
      {"Orange 21 C", ""},
      {"Red 32 C", ""},
      {"yellow 012 c", ""},
      {"Yellow C", "FEDD00"},
      {"100 U", "FEF380"},
      {"0100 U", ""},
      {"100 u", ""},
      {"100", ""},
      {"7401 U", "FEE5A5"},
      {"7771 U", "67655A"},
      {"Black 2 U", "646052"},
      {"Black U", "615D59"},
      {"Blue 072 U", "3F43AD"},
      {"Cool Gray 9 U", "898B8E"},
      {"Cool Gray 09 U", ""},
      {"Cool Gray 10 U", "818387"},
      {"Reflex Blue U", "3A499C"},
      {"Warm Gray 1 U", "DBD5CD"},
      {"Warm Gray 01 U", ""},
      {"Warm Gray 10 U", "827C78"},
      {"Yellow 012 U", "FFE000"},
      {"Yellow U", "FFE800"},
      {"", ""},
  };
  // The quotes in the message keep the empty name visible when it fails.
  for (const auto& c : cases) EXPECT_EQ(name2hex(c.name), c.hex) << '"' << c.name << '"';
}

TEST(Name2Table, FirstTableWithTheKey) {
  EXPECT_EQ(name2table("light"), &p_named());
  EXPECT_EQ(name2table("100 C"), &p_guide_coated());
  EXPECT_EQ(name2table("Warm Gray 1 U"), &p_guide_uncoated());
  EXPECT_EQ(name2table("P 100-10 C"), &p_cmyk_coated());
  EXPECT_EQ(name2table("P 1-1 U"), &p_cmyk_uncoated());
  EXPECT_EQ(name2table("RAL 9023"), &p_ral());
  EXPECT_EQ(name2table(""), nullptr);
  // A trailing space is not trimmed, so the name misses.
  EXPECT_EQ(name2table("AliceBlue "), nullptr);
}

// One expected row at a fixed index of a sorted table. A null hex means that only the position and
// the names are checked.
struct Telling {
  std::size_t position;
  const char* display;
  const char* key;
  const char* hex;
};

void expectRows(const ColorTable& table, std::initializer_list<Telling> rows) {
  for (const Telling& t : rows) {
    SCOPED_TRACE(t.display);
    // A failed ASSERT returns from this helper only, before the index is used; the calling test
    // goes on with its next table.
    ASSERT_LT(t.position, table.colors.size());
    const ColorEntry& e = table.colors[t.position];
    EXPECT_EQ(e.display, t.display);
    EXPECT_EQ(e.key, t.key);
    if (t.hex) {
      EXPECT_EQ(e.hex, t.hex);
    }
  }
}

TEST(Rows, FirstLastAndTellingRowsOfEachTable) {
  expectRows(p_named(), {{0, "AliceBlue", "AliceBlue", "F0F8FF"},
                         {500, "YellowGreen", "YellowGreen", "9ACD32"}});
  expectRows(p_ral(),
             {{0, "RAL 1000", "RAL 1000", "BEBD7F"}, {212, "RAL 9023", "RAL 9023", "828283"}});
  // Padding to four digits puts "0485 C" ahead of "1205 C". The greys here are not padded, so the
  // comparison by character places "Cool Gray 10 C" and "Cool Gray 11 C" before "Cool Gray 2 C".
  expectRows(p_guide_coated(), {{0, "0100 C", "100 C", "F6EB61"},
                                {385, "0485 C", "485 C", "DA291C"},
                                {621, "1205 C", "1205 C", "F8E08E"},
                                {1723, "7401 C", "7401 C", "F5E1A4"},
                                {2093, "7771 C", "7771 C", "4E4934"},
                                {2094, "Black 2 C", "Black 2 C", "332F21"},
                                {2099, "Black 7 C", "Black 7 C", nullptr},
                                {2100, "Black C", "Black C", "2D2926"},
                                {2101, "Blue 072 C", "Blue 072 C", "10069F"},
                                {2103, "Cool Gray 1 C", "Cool Gray 1 C", "D9D9D6"},
                                {2104, "Cool Gray 10 C", "Cool Gray 10 C", "63666A"},
                                {2105, "Cool Gray 11 C", "Cool Gray 11 C", nullptr},
                                {2106, "Cool Gray 2 C", "Cool Gray 2 C", nullptr},
                                {2122, "Reflex Blue C", "Reflex Blue C", "001489"},
                                {2126, "Warm Gray 1 C", "Warm Gray 1 C", "D7D2CB"},
                                {2128, "Warm Gray 11 C", "Warm Gray 11 C", "6E6259"},
                                {2129, "Warm Gray 2 C", "Warm Gray 2 C", nullptr},
                                {2138, "Yellow 012 C", "Yellow 012 C", "FFD700"},
                                {2139, "Yellow C", "Yellow C", "FEDD00"}});
  // Here the greys are padded in the display name but not in the key, so "Cool Gray 09 U" comes
  // directly before "Cool Gray 10 U" and is looked up as "Cool Gray 9 U".
  expectRows(p_guide_uncoated(), {{0, "0100 U", "100 U", "FEF380"},
                                  {1723, "7401 U", "7401 U", "FEE5A5"},
                                  {2093, "7771 U", "7771 U", "67655A"},
                                  {2094, "Black 2 U", "Black 2 U", "646052"},
                                  {2099, "Black 7 U", "Black 7 U", nullptr},
                                  {2100, "Black U", "Black U", "615D59"},
                                  {2101, "Blue 072 U", "Blue 072 U", "3F43AD"},
                                  {2111, "Cool Gray 09 U", "Cool Gray 9 U", "898B8E"},
                                  {2112, "Cool Gray 10 U", "Cool Gray 10 U", "818387"},
                                  {2122, "Reflex Blue U", "Reflex Blue U", "3A499C"},
                                  {2126, "Warm Gray 01 U", "Warm Gray 1 U", "DBD5CD"},
                                  {2134, "Warm Gray 09 U", "Warm Gray 9 U", nullptr},
                                  {2135, "Warm Gray 10 U", "Warm Gray 10 U", "827C78"},
                                  {2138, "Yellow 012 U", "Yellow 012 U", "FFE000"},
                                  {2139, "Yellow U", "Yellow U", "FFE800"}});
  // With 16 rows to a page, the index is (page - 1) * 16 + row - 1: page 90, row 9 gives 89 * 16 +
  // 8 = 1432.
  expectRows(p_cmyk_coated(), {{0, "P 001-01 C", "P 1-1 C", "F8F7F2"},
                               {15, "P 001-16 C", "P 1-16 C", "DFCB00"},
                               {16, "P 002-01 C", "P 2-1 C", "F1EBC9"},
                               {159, "P 010-16 C", "P 10-16 C", "D4A516"},
                               {1432, "P 090-09 C", "P 90-9 C", "CDC0CF"},
                               {1552, "P 098-01 C", "P 98-1 C", nullptr},
                               {1584, "P 100-01 C", "P 100-1 C", "E1E0E9"},
                               {1593, "P 100-10 C", "P 100-10 C", "B7B7CF"},
                               {2863, "P 179-16 C", "P 179-16 C", "2D2A29"}});
  expectRows(p_cmyk_uncoated(), {{0, "P 001-01 U", "P 1-1 U", "FCFAF1"},
                                 {15, "P 001-16 U", "P 1-16 U", "D1BC36"},
                                 {16, "P 002-01 U", "P 2-1 U", "F1EABE"},
                                 {1432, "P 090-09 U", "P 90-9 U", "C8B8C6"},
                                 {1584, "P 100-01 U", "P 100-1 U", "DFDCE6"},
                                 {1593, "P 100-10 U", "P 100-10 U", "B1ACC3"},
                                 {2863, "P 179-16 U", "P 179-16 U", "544F4B"}});
}

TEST(Rows, ProcessColourListsKeepPageThenRowOrder) {
  for (const auto& [table, stock] :
       {std::pair{&p_cmyk_coated(), 'C'}, std::pair{&p_cmyk_uncoated(), 'U'}}) {
    // 179 pages of 16 rows make up the 2864 rows of each table, so every index is visited once.
    for (int p = 1; p <= 179; ++p)
      for (int r = 1; r <= 16; ++r) {
        // The longest text, such as "P 179-16 C", needs 10 characters and the terminator, so 16
        // bytes suffice.
        char display[16], key[16];
        std::snprintf(display, sizeof display, "P %03d-%02d %c", p, r, stock);
        std::snprintf(key, sizeof key, "P %d-%d %c", p, r, stock);
        const ColorEntry& e = table->colors[static_cast<std::size_t>((p - 1) * 16 + r - 1)];
        // ASSERT stops at the first mismatch, because one misplaced row would make the rows after
        // it fail too.
        ASSERT_EQ(e.display, display);
        ASSERT_EQ(e.key, key);
      }
  }
}

// Invariants over all 10,722 rows of the registry.
TEST(Rows, RegistryInvariants) {
  // Declared outside the loop, so keys and hex codes must be unique across all six tables;
  // displays is created anew for each table and checks only within it.
  std::set<std::string> keys, hexes;
  std::size_t rows = 0;
  // Rows whose key differs from the display name, by table. For the process colours, pages 1 to 99
  // differ in all 16 rows (1584) and pages 100 to 179 in rows 1 to 9 (720), which makes 2304.
  const std::size_t differing[] = {0, 621, 639, 2304, 2304, 0};
  for (std::size_t t = 0; t < 6; ++t) {
    const ColorTable& table = *aCOLORS()[t];
    std::set<std::string> displays;
    std::size_t keyDiffers = 0;
    for (std::size_t i = 0; i < table.colors.size(); ++i) {
      const ColorEntry& e = table.colors[i];
      SCOPED_TRACE(e.display);
      ++rows;
      EXPECT_EQ(e.hex.size(), 6u);
      // Lower-case digits fail here as well, so the shipped rows must already be in the form
      // colorsInit produces.
      EXPECT_EQ(e.hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
      EXPECT_TRUE(keys.insert(e.key).second) << "key repeated";
      EXPECT_TRUE(hexes.insert(e.hex).second) << "hex repeated";
      EXPECT_TRUE(displays.insert(lower(e.display)).second) << "display repeated";
      if (i > 0) {
        // Strictly less, not less or equal: equal neighbours would leave their order to std::sort,
        // and the fixed positions checked elsewhere could then vary.
        EXPECT_LT(
            pkg_core::StringExtension::compareToIgnoreCase(table.colors[i - 1].display, e.display),
            0);
      }
      if (e.key != e.display) ++keyDiffers;
      // The lookup stops at the first table with the key, so this also fails if an earlier table
      // has the same one.
      EXPECT_EQ(name2table(e.key), &table);
      EXPECT_EQ(name2hex(e.key), e.hex);
    }
    EXPECT_EQ(keyDiffers, differing[t]) << t;
  }
  EXPECT_EQ(rows, 10722u);
  // A display name that differs from its key is never a key.
  for (const ColorTable* table : aCOLORS())
    for (const ColorEntry& e : table->colors)
      if (e.key != e.display) {
        // Needs a second pass, since keys must first hold the rows of all six tables. A hit would
        // mean that one row's display name looks up another row.
        EXPECT_EQ(keys.count(e.display), 0u) << e.display;
      }
}

TEST(ColorsInit, LeavesShippedDataAndNormalisesLowerCaseRows) {
  // Holds copies of the texts, because colorsInit edits the rows in place.
  std::vector<std::string> before;
  for (const ColorTable* table : aCOLORS())
    for (const ColorEntry& e : table->colors) before.push_back(e.hex);
  colorsInit();
  // The second call does nothing, as the function runs its work once per process.
  colorsInit();
  std::vector<std::string> after;
  for (const ColorTable* table : aCOLORS())
    for (const ColorEntry& e : table->colors) after.push_back(e.hex);
  EXPECT_TRUE(before == after);

  // The shipped rows are already in upper case, so a local table with a lower-case row shows the
  // conversion. It goes through the span overload, which has no once-only guard.
  ColorTable table({ColorEntry("0a0b0c", "Mine", "mine"), ColorEntry("FFFFFF", "Other", "o")});
  ColorTable* tables[] = {&table};
  colorsInit(tables);
  EXPECT_EQ(table.colors[0].hex, "0A0B0C");
  EXPECT_EQ(table.colors[0].key, "mine");
  EXPECT_EQ(table.colors[0].display, "Mine");
  // The map was filled at construction and keeps the original text; only the row changes.
  EXPECT_EQ(table.name2hex.at("mine"), "0a0b0c");
}

TEST(ColorTable, LaterRowWithTheSameKeyWins) {
  const ColorTable table({ColorEntry("111111", "A", "k"), ColorEntry("222222", "B", "k")});
  // Both rows stay, in the order given, because the constructor does not sort; only the map drops
  // the earlier value.
  EXPECT_EQ(table.colors.size(), 2u);
  EXPECT_EQ(table.colors[0].display, "A");
  EXPECT_EQ(table.name2hex.size(), 1u);
  EXPECT_EQ(table.name2hex.at("k"), "222222");
}

TEST(CompareByDisplay, IgnoresCaseAndComparesByCodeUnit) {
  // The keys always differ and the hex codes never do, so a result of 0 shows that only the
  // display name counts.
  auto cmp = [](const char* a, const char* b) {
    return compareByDisplay(ColorEntry("000000", a, "a"), ColorEntry("000000", b, "b"));
  };
  // Digits are compared as characters, so "P 098-16 C" precedes "P 098-2 C", and a text precedes
  // its own extension. U+00D7 and U+00F7 lie 0x20 apart like a letter pair but are not letters, so
  // they must stay different. U+1F600 starts with the surrogate 0xD83D, which is below 0xFFFD.
  const struct {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"P 001-01 U", "P 001-01 U", 0},
      {"P 001-01 U", "p 001-01 u", 0},
      {"P 001-01 U", "P 001-02 U", -1},
      {"P 001-02 U", "P 001-01 U", 1},
      {"P 098-1 C", "P 098-10 C", -1},
      {"P 098-16 C", "P 098-2 C", -1},
      {"P 1", "P 1-", -1},
      {"P -", "P 0", -1},
      {"\u00C9t\u00C9", "\u00E9t\u00E9", 0},
      {"\u00D7", "\u00F7", -1},
      {"\u00DF", "\u00FF", -1},
      {"\uFFFD", "\U0001F600", 1},  // by UTF-16 code unit: a surrogate sorts below U+FFFD
  };
  // Checks the exact values -1, 0 and 1, not merely the sign.
  for (const auto& c : cases) EXPECT_EQ(cmp(c.a, c.b), c.want) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace pkg_colors
