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
      {en->pagesNotMade("/in/a.pdf", "2, 5",
                        en->pageImageReason({PageImageProblemKind::helperCrashed, {11}})),
       "/in/a.pdf, page 2, 5: no page image, the page renderer crashed (signal 11)"},
      {nl->pagesNotMade("/in/a.pdf", "2",
                        nl->pageImageReason({PageImageProblemKind::helperTimeout, {60000}})),
       "/in/a.pdf, pagina 2: geen paginabeeld, de paginarenderer had langer nodig dan 60 s"},
      {en->pagesMadeHere({PageImageProblemKind::fewCores, {2}}),
       "Page images are made in the program itself (2 cores)"},
      {nl->pagesMadeHere({PageImageProblemKind::fewCores, {2}}),
       "Paginabeelden worden in het programma zelf gemaakt (2 kernen)"},
      {en->pagesMadeHere({PageImageProblemKind::fewCores, {1}}),
       "Page images are made in the program itself (1 core)"},
      {nl->pagesMadeHere({PageImageProblemKind::fewCores, {1}}),
       "Paginabeelden worden in het programma zelf gemaakt (1 kern)"},
      {nl->pagesMadeHere({PageImageProblemKind::helperNotStarted, {}, "Permission denied", "/x"}),
       "Paginabeelden worden in het programma zelf gemaakt: de paginarenderer /x kon niet worden "
       "gestart: Permission denied"},
      {en->needsPassword("a.pdf"), "a.pdf: needs a password"},
      {nl->needsPassword("a.pdf"), "a.pdf: heeft een wachtwoord nodig"},
      {en->unsupportedSecurity("a.pdf"), "a.pdf: unsupported security scheme"},
      {nl->unsupportedSecurity("a.pdf"), "a.pdf: niet-ondersteunde beveiligingsmethode"},
      {en->openedWithoutPassword("a.pdf"), "a.pdf: opened without a password (permissions only)"},
      {nl->openedWithoutPassword("a.pdf"), "a.pdf: geopend zonder wachtwoord (alleen beperkingen)"},
      // A failed write names the output once, and claims an earlier file
      // only when one was kept.
      {en->writeFailed("/o/a_vantor.pdf",
                       en->cannotWrite(pkg_core::FileOutputStep::write, "No space left on device")),
       "Not written: /o/a_vantor.pdf (cannot write: No space left on device); an earlier file of "
       "that name is kept"},
      {en->writeFailedNoneKept("/o/a_vantor.pdf", en->cannotWrite(pkg_core::FileOutputStep::replace,
                                                                  "Operation not permitted")),
       "Not written: /o/a_vantor.pdf (cannot put it in place: Operation not permitted)"},
      {nl->writeFailedNoneKept("/o/a_vantor.pdf", nl->cannotWrite(pkg_core::FileOutputStep::create,
                                                                  "Permission denied")),
       "Niet geschreven: /o/a_vantor.pdf (kan er geen bestand naast maken: Permission denied)"},
      {nl->cannotWrite(pkg_core::FileOutputStep::write, "x"), "kan niet schrijven: x"},
      {nl->cannotWrite(pkg_core::FileOutputStep::replace, "x"),
       "kan het niet op zijn plaats zetten: x"},
      {en->cannotWrite(pkg_core::FileOutputStep::create, "x"), "cannot create a file beside it: x"},
      {en->keptFile("/in/a.pdf"), "Stays: /in/a.pdf"},
      {nl->keptFile("/in/a.pdf"), "Blijft staan: /in/a.pdf"},
      {nl->nothingTaken(0, 1), "Er is geen bestand toegevoegd (1 overgeslagen)"},
      {nl->nothingTaken(1, 2),
       "Er is geen bestand toegevoegd (2 overgeslagen); het eerder toegevoegde bestand blijft "
       "staan"},
      {nl->nothingTaken(20, 2),
       "Er is geen bestand toegevoegd (2 overgeslagen); de 20 eerder toegevoegde bestanden "
       "blijven staan"},
      {en->nothingTaken(20, 2), "No file was taken (2 left out); the 20 files taken before stay"},
      {en->someLeftOut(20, 22), "20 of 22 files taken; 2 left out"},
      {nl->someLeftOut(20, 22), "20 van 22 bestanden toegevoegd; 2 overgeslagen"},
      {en->changedSinceTaken("/in/a.pdf"), "Changed since it was taken: /in/a.pdf"},
      {nl->changedSinceTaken("/in/a.pdf"), "Gewijzigd sinds het is toegevoegd: /in/a.pdf"},
      {nl->madeAgain("/in/a.pdf"),
       "Gewijzigd sinds het is toegevoegd, paginabeelden opnieuw gemaakt: /in/a.pdf"},
      {en->dropHeldNoFile(), "The drop held no file; nothing was taken"},
      {nl->dropHeldNoFile(), "Het slepen leverde geen bestand op; er is niets toegevoegd"},
      {nl->stopRunQuestion(),
       "Er loopt nog een verwerking. Stoppen en het venster sluiten? Volledige uitvoer blijft; "
       "het bestand dat nu geschreven wordt, wordt niet bewaard."},
      // The reader's words for what it repaired, in a Dutch line in Dutch.
      {nl->repaired("/in/a.pdf",
                    "cross-reference table damaged: 2 entries do not lead to their objects (first: "
                    "object 3 0 at byte 15 is not in the file); the object table was rebuilt by "
                    "scanning the file; +1"),
       "Hersteld bij het lezen, controleer de pagina's: /in/a.pdf (kruisverwijzingstabel "
       "beschadigd: 2 verwijzingen leiden niet naar hun object (eerste: object 3 0 op byte 15 "
       "staat niet in het bestand); de objecttabel is opnieuw opgebouwd door het bestand te "
       "doorzoeken; +1)"},
      {nl->repaired("/in/a.pdf",
                    "no cross-reference table; the object table was rebuilt by scanning the file"),
       "Hersteld bij het lezen, controleer de pagina's: /in/a.pdf (geen kruisverwijzingstabel; de "
       "objecttabel is opnieuw opgebouwd door het bestand te doorzoeken)"},
      {nl->repaired("/in/a.pdf", "page 4 0 R: /Rotate 45 is no multiple of 90; read as 0"),
       "Hersteld bij het lezen, controleer de pagina's: /in/a.pdf (pagina 4 0 R: /Rotate 45 is "
       "geen veelvoud van 90, gelezen als 0)"},
  };
  for (const auto& [actual, expected] : pairs) EXPECT_EQ(actual, expected);
}

// Every reason a page image can be missing for reads in both languages, and
// the Dutch one holds none of the English words.
TEST(KorvoVantorText, EveryPageImageProblemHasAnEnglishAndADutchReason) {
  const auto en = lookupKorvoVantorText("en");
  const auto nl = lookupKorvoVantorText("nl");
  for (const PageImageProblemCode& entry : kPageImageProblemCodes) {
    SCOPED_TRACE(std::string(entry.code));
    EXPECT_EQ(kindOfCode(entry.code), entry.kind);
    EXPECT_EQ(codeOf(entry.kind), entry.code);
    PageImageProblem problem(entry.kind, {7, 8, 9, 10}, "DETAIL", "/PATH");
    problem.cause = std::make_shared<const PageImageProblem>(PageImageProblemKind::noSuchPage);
    const std::string english = en->pageImageReason(problem);
    const std::string dutch = nl->pageImageReason(problem);
    EXPECT_FALSE(english.empty());
    EXPECT_NE(dutch, english);
    for (const char* word : {"the ", "page ", "file", "could", "cannot", "not ", "no ", "such"}) {
      EXPECT_EQ(dutch.find(word), std::string::npos) << dutch;
    }
  }
  EXPECT_EQ(kindOfCode("noSuchKind"), std::nullopt);
}

// A reason whose figures, detail or path did not come (a helper may send
// too few) is still a sentence: no made-up zero, no empty "()" or ": ".
TEST(KorvoVantorText, APageImageProblemWithoutItsFiguresStillReads) {
  for (const char* language : {"en", "nl"}) {
    const auto texts = lookupKorvoVantorText(language);
    for (const PageImageProblemCode& entry : kPageImageProblemCodes) {
      const std::string reason = texts->pageImageReason(PageImageProblem(entry.kind));
      SCOPED_TRACE(std::string(language) + " " + std::string(entry.code) + ": " + reason);
      ASSERT_FALSE(reason.empty());
      EXPECT_EQ(reason.find_first_of("0123456789"), std::string::npos);
      EXPECT_EQ(reason.find("()"), std::string::npos);
      EXPECT_EQ(reason.find("  "), std::string::npos);
      EXPECT_NE(reason.front(), ' ');
      EXPECT_NE(reason.back(), ' ');
      EXPECT_NE(reason.back(), ':');
    }
  }
  const auto en = lookupKorvoVantorText("en");
  EXPECT_EQ(en->pageImageReason({PageImageProblemKind::helperCrashed}),
            "the page renderer crashed");
  EXPECT_EQ(en->pageImageReason({PageImageProblemKind::pageCountMismatch}),
            "the reader and the rasteriser find different pages");
}

TEST(KorvoVantorText, PageImageReasonsCarryTheirFigures) {
  const auto en = lookupKorvoVantorText("en");
  const auto nl = lookupKorvoVantorText("nl");
  using Kind = PageImageProblemKind;
  PageImageProblem noHelper(Kind::noHelperLeft);
  noHelper.cause = std::make_shared<const PageImageProblem>(
      PageImageProblem(Kind::helperCrashed, {11}, "Segmentation fault"));
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {en->pageImageReason({Kind::tooLarge, {28346, 28346, 100000000, 30000}}),
       "the page image would be 28346 x 28346 pixels, more than the writer takes (100000000 "
       "pixels, 30000 per side)"},
      {nl->pageImageReason({Kind::tooLarge, {28346, 28346, 100000000, 30000}}),
       "het paginabeeld zou 28346 x 28346 pixels worden, meer dan het programma kan opslaan "
       "(100000000 "
       "pixels, 30000 per zijde)"},
      // The image that would be made, not the page it is cut from.
      {en->pageImageReason({Kind::pageTooLargeToDraw, {200, 200, 2147483647}}),
       "the page image would be 200 x 200 pixels, cut from a page larger than the rasteriser "
       "draws (2147483647 pixels per side)"},
      {nl->pageImageReason({Kind::pageTooLargeToDraw, {200, 200, 2147483647}}),
       "het paginabeeld zou 200 x 200 pixels worden, uit een pagina groter dan de rasteraar "
       "tekent (2147483647 pixels per zijde)"},
      // Sizes in the largest unit that still tells them apart.
      {en->pageImageReason({Kind::tooLargeForHelpers, {100 << 20, 80 << 20}, "", "/in/a.pdf"}),
       "/in/a.pdf has 100 MB, more than the page renderers take (80 MB)"},
      {en->pageImageReason(
           {Kind::tooLargeForHelpers, {(1024 << 20) + (400 << 10), 1024 << 20}, "", "/in/a.pdf"}),
       "/in/a.pdf has 1048976 KB, more than the page renderers take (1048576 KB)"},
      {nl->pageImageReason({Kind::tooLargeForHelpers, {(1 << 30) + 1, 1 << 30}, "", "/in/a.pdf"}),
       "/in/a.pdf is 1073741825 bytes, meer dan de paginarenderers aannemen (1073741824 bytes)"},
      {en->pageImageReason({Kind::pageCountMismatch, {3, 4}}),
       "the reader finds 3 pages, the rasteriser 4"},
      {nl->pageImageReason({Kind::pageCountMismatch, {3, 4}}),
       "de lezer vindt 3 pagina's, de rasteraar 4"},
      {en->pageImageReason({Kind::helperStartTimeout, {1500}}),
       "the page renderer did not start within 1500 ms"},
      {en->pageImageReason({Kind::helperExited, {3}}), "the page renderer ended (exit code 3)"},
      {nl->pageImageReason({Kind::helperExited, {3}}),
       "de paginarenderer is gestopt (afsluitcode 3)"},
      {en->pageImageReason(noHelper),
       "no page renderer could be started (the page renderer crashed (signal 11, Segmentation "
       "fault))"},
      {nl->pageImageReason(noHelper),
       "er kon geen paginarenderer worden gestart (de paginarenderer is gecrasht (signaal 11, "
       "Segmentation fault))"},
      {en->pageImageReason({Kind::imageNotWritten, {}, "File too large", "/tmp/a_1.png"}),
       "the page image could not be written (/tmp/a_1.png): File too large"},
      {nl->pageImageReason({Kind::imageNotWritten}), "het paginabeeld kon niet worden geschreven"},
      // The reader's message stays as the reader gave it.
      {en->pageImageReason({Kind::readerRefused, {}, "no trailer"}), "unreadable: no trailer"},
      {nl->pageImageReason({Kind::readerRefused, {}, "no trailer"}), "onleesbaar: no trailer"},
      {nl->pageImageReason({Kind::needsPassword}), nl->encrypted()},
      {en->leftOut("/in/x.pdf", en->pageImageReason({Kind::notRegularFile})),
       "Left out: /in/x.pdf (not a regular file)"},
      {en->pageImagesFailed(
           en->pageImageReason({Kind::folderNotCreated, {}, "Permission denied", "/run/x"})),
       "No page images were made: cannot create /run/x: Permission denied"},
      {nl->pageImagesFailed(
           nl->pageImageReason({Kind::folderNotCreated, {}, "Permission denied", "/run/x"})),
       "Er zijn geen paginabeelden gemaakt: kan /run/x niet aanmaken: Permission denied"},
  };
  for (const auto& [actual, expected] : pairs) EXPECT_EQ(actual, expected);
}

// A file left out at an open or drop keeps its reason unworded until a line
// names it, in that line's language; the system's or a library's message
// stays as it came.
TEST(KorvoVantorText, LeftOutReasonsAreWordedInTheLanguageAsked) {
  const auto en = lookupKorvoVantorText("en");
  const auto nl = lookupKorvoVantorText("nl");
  using Kind = LeftOutKind;
  struct Case {
    LeftOutReason why;
    std::string english;
    std::string dutch;
  };
  const std::vector<Case> cases = {
      {{Kind::noFilePath}, "no file path", "geen bestandspad"},
      {{Kind::noLongerExists}, "no longer exists", "bestaat niet meer"},
      {{Kind::unreadable, "Permission denied"},
       "unreadable: Permission denied",
       "onleesbaar: Permission denied"},
      {{Kind::aFolder}, "a folder, not a file", "een map, geen bestand"},
      {{Kind::notRegularFile}, "not a regular file", "geen gewoon bestand"},
      {{Kind::notAPdfFile}, "not a PDF file", "geen PDF-bestand"},
      {{Kind::noPages}, "no pages", "geen pagina's"},
      {PageImageProblem(PageImageProblemKind::needsPassword), "needs a password",
       "heeft een wachtwoord nodig"},
      {PageImageProblem(PageImageProblemKind::readerRefused, {}, "no trailer"),
       "unreadable: no trailer", "onleesbaar: no trailer"},
      {{Kind::notALocalFile}, "not a local file", "geen lokaal bestand"},
      {{Kind::notAFile}, "not a file", "geen bestand"},
      {{Kind::contentNotDelivered}, "its content was not delivered", "de inhoud is niet geleverd"},
      {{Kind::contentUnreadable},
       "its content could not be read",
       "de inhoud kon niet worden gelezen"},
      {{Kind::dropFailed, "bad_alloc"}, "bad_alloc", "bad_alloc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(en->leftOut("/in/x", en->leftOutReason(c.why)),
              "Left out: /in/x (" + c.english + ")");
    EXPECT_EQ(nl->leftOut("/in/x", nl->leftOutReason(c.why)),
              "Overgeslagen: /in/x (" + c.dutch + ")");
  }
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
