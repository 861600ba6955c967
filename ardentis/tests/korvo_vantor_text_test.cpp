#include "texts/korvo_vantor_text.h"

#include <gtest/gtest.h>

namespace ardentis {
namespace {

TEST(KorvoVantorText, BothLanguages) {
  const auto en = lookupKorvoVantorText("en_US");
  const auto nl = lookupKorvoVantorText("nl_NL");
  EXPECT_EQ(en->localeName, "en");
  EXPECT_EQ(nl->localeName, "nl");
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {en->outputFolder(), "Output folder"},
      {nl->outputFolder(), "Uitvoer map"},
      {en->selectOutputFolder(), "Select output folder"},
      {nl->selectOutputFolder(), "Selecteer uitvoer map"},
      {en->openOutputFolder(), "Open output folder"},
      {nl->openOutputFolder(), "Open uitvoer map"},
      {en->options(), "Options"},
      {nl->options(), "Opties"},
      {en->duplicatePerPage(), "Duplicate per page"},
      {nl->duplicatePerPage(), "Verdubbelen per pagina"},
      {en->outputPerFile(), "Output per file"},
      {nl->outputPerFile(), "Uitvoer per bestand"},
      {en->pagePreviewsCreated(),
       "Page previews created. Press 'START PROCESSING' to generate the printable PDF files"},
      {nl->pagePreviewsCreated(),
       "Paginavoorbeelden aangemaakt. Druk op 'START VERWERKING' om de afdrukbare PDF-bestanden "
       "te genereren"},
      {en->dropFileHere(0), "Do not drop files here"},
      {en->dropFileHere(1), "Drop file here"},
      {en->dropFileHere(2), "Drop files here, or click to select"},
      {en->dropFileHere(7), "Drop files here, or click to select"},
      {nl->dropFileHere(0), "Sleep hier geen bestanden naar toe"},
      {nl->dropFileHere(1), "Sleep hier een bestand naar toe"},
      {nl->dropFileHere(2), "Sleep hier bestanden naar toe, of klik om te selecteren"},
      {en->pagesNotMade("/in/a.pdf", "2, 5", "the page renderer crashed (signal 11)"),
       "/in/a.pdf, page 2, 5: no page image, the page renderer crashed (signal 11)"},
      {nl->pagesNotMade("/in/a.pdf", "2", "the page renderer took longer than 60 s"),
       "/in/a.pdf, pagina 2: geen paginabeeld, the page renderer took longer than 60 s"},
      {en->pagesMadeHere(true, "2"), "Page images are made in the program itself (2 cores)"},
      {nl->pagesMadeHere(false, "x: not found"),
       "Paginabeelden worden in het programma zelf gemaakt: x: not found"},
      {en->needsPassword("a.pdf"), "a.pdf: needs a password"},
      {nl->needsPassword("a.pdf"), "a.pdf: heeft een wachtwoord nodig"},
      {en->openedWithoutPassword("a.pdf"), "a.pdf: opened without a password (permissions only)"},
      {nl->openedWithoutPassword("a.pdf"), "a.pdf: geopend zonder wachtwoord (alleen beperkingen)"},
  };
  for (const auto& [actual, expected] : pairs) EXPECT_EQ(actual, expected);
}

TEST(KorvoVantorText, CountryIsIgnoredAndOtherLanguagesFail) {
  EXPECT_EQ(lookupKorvoVantorText("nl_BE")->localeName, "nl");
  EXPECT_EQ(lookupKorvoVantorText("en")->localeName, "en");
  try {
    lookupKorvoVantorText("fr_FR");
    FAIL() << "French is not supported";
  } catch (const std::invalid_argument& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with(
        "KorvoVantorText.delegate failed to load unsupported locale \"fr_FR\"."));
  }
}

}  // namespace
}  // namespace ardentis
