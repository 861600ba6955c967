/*
 * Pins the program's visible sentences, in English and Dutch, to exact text, and checks that the
 * PDF reader's English messages can be put into Dutch. The first group of tests asks
 * lookupKorvoVantorText for a language and compares what its methods return for counts, paths,
 * error numbers and page image problems. The second group works on the table behind
 * readerWordings: a line is matched to a row by readerWordingOf, translated by readerLineInDutch
 * and classed as damage or not by readerLineNamesRepair. Those functions meet the table's own
 * rows, lines from PDFs damaged in memory, and string literals scanned out of the reader's source
 * files. The tests share no changing state, so they can run in any order.
 */
#include "texts/korvo_vantor_text.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <sstream>

#include "rur_eridu/page_info.h"
#include "texts/reader_wordings.h"

namespace ardentis {
namespace {

// Compares whole sentences, so a changed comma or a renamed term fails here. Arguments are chosen
// on both sides of a change in wording: 0, 1 and 2 files for a drop, 1 and 2 cores, 0, 1 and 20
// files taken before.
TEST(KorvoVantorText, BothLanguages) {
  // The full locale name goes in and the bare language comes out: "en_US" gives a text object
  // whose localeName is "en".
  const auto en = lookupKorvoVantorText("en_US");
  const auto nl = lookupKorvoVantorText("nl_NL");
  EXPECT_EQ(en->localeName, "en");
  EXPECT_EQ(nl->localeName, "nl");
  // The initializer list calls the text methods while the vector is built, so a method that throws
  // ends the test before the first comparison. Figures go in raw and come out worded: a timeout of
  // {60000} milliseconds reads "60 s", and someLeftOut(20, 22) takes the number kept and the
  // total, then works out "2 left out" as the difference.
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
      // A refusal reads as every other one.
      {en->needsPassword("a.pdf"), "Left out: a.pdf (needs a password)"},
      {nl->needsPassword("a.pdf"), "Overgeslagen: a.pdf (heeft een wachtwoord nodig)"},
      {en->unsupportedSecurity("a.pdf"), "Left out: a.pdf (unsupported security scheme)"},
      {nl->unsupportedSecurity("a.pdf"),
       "Overgeslagen: a.pdf (niet-ondersteunde beveiligingsmethode)"},
      {en->stoppedRun(false), "Stopped before the end: no output was completed"},
      {nl->stoppedRun(false), "Gestopt v\u00f3\u00f3r het einde: er is geen uitvoer voltooid"},
      {nl->stoppedRun(true),
       "Gestopt v\u00f3\u00f3r het einde: de uitvoer hieronder is volledig, andere uitvoer is "
       "niet geschreven"},
      {en->completeOutput("/o/a_vantor.pdf"), "Complete: /o/a_vantor.pdf"},
      {nl->completeOutput("/o/a_vantor.pdf"), "Voltooid: /o/a_vantor.pdf"},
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
      // Left out before, whole at last: it was never taken, so it did not change.
      {en->takenNow("/in/a.pdf"), "Left out before, taken now: /in/a.pdf"},
      {nl->takenNow("/in/a.pdf"), "Eerder overgeslagen, nu toegevoegd: /in/a.pdf"},
      // The output folder gone during a run: one line, the outputs only named.
      {en->outputFolderGone("/o"),
       "The output folder no longer exists, no further output is written: /o"},
      {nl->outputFolderGone("/o"),
       "De uitvoer map bestaat niet meer, er wordt geen uitvoer meer geschreven: /o"},
      {en->notWritten("/o/a_vantor.pdf"), "Not written: /o/a_vantor.pdf"},
      {nl->notWritten("/o/a_vantor.pdf"), "Niet geschreven: /o/a_vantor.pdf"},
      {nl->writeFailedNoneKept("/o/a_vantor.pdf", nl->cannotWrite(pkg_core::FileOutputStep::write,
                                                                  nl->systemReason(ENOSPC))),
       "Niet geschreven: /o/a_vantor.pdf (kan niet schrijven: geen ruimte meer op het apparaat)"},
      {en->dropHeldNoFile(), "The drop held no file; nothing was taken"},
      {nl->dropHeldNoFile(), "Het slepen leverde geen bestand op; er is niets toegevoegd"},
      {nl->stopRunQuestion(),
       "Er loopt nog een verwerking. Stoppen en het venster sluiten? Voltooide uitvoer blijft "
       "bewaard; het bestand dat nu geschreven wordt, wordt niet bewaard."},
      // One word for the output folder in the field, the refusal and the tooltips.
      {nl->chooseOutputFolderFirst(), "Niet gestart: kies eerst de uitvoer map"},
      {nl->startNeedsFolder(), "Kies eerst de uitvoer map"},
      {nl->startNeedsFolderAndFiles(), "Kies eerst de uitvoer map en open of sleep PDF-bestanden"},
      {nl->failedToOpenFolder("/o", "x"), "Kan map /o niet openen: x"},
      // One word for a page's image in neighbouring lines.
      {nl->leftOut("/in/a.pdf", nl->noPageImages()),
       "Overgeslagen: /in/a.pdf (geen paginabeelden)"},
      {nl->pageWithoutImage("/in/a.pdf", 2),
       "/in/a.pdf, pagina 2: geen paginabeeld, de plaats blijft leeg"},
      {nl->notWrittenNoImages("/o/a_vantor.pdf"),
       "Niet geschreven, geen pagina heeft een paginabeeld: /o/a_vantor.pdf"},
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
      // A run that wrote nothing says so.
      {en->noOutputWritten(), "No output was written"},
      {nl->noOutputWritten(), "Er is geen uitvoer geschreven"},
      // A name already taken says which input goes to the other name.
      {en->renamedWritten("/o/a_vantor.pdf", "/o/a_vantor (2).pdf", "/in/x/a.pdf"),
       "/o/a_vantor.pdf was already written by this run, so /in/x/a.pdf goes to: "
       "/o/a_vantor (2).pdf"},
      {nl->renamedInput("/o/a_vantor.pdf", "/o/a_vantor (2).pdf", "/o/a.pdf"),
       "/o/a_vantor.pdf is een invoerbestand van deze verwerking, daarom gaat /o/a.pdf naar: "
       "/o/a_vantor (2).pdf"},
      // The drop's "cannot be read" in the window's language, from the
      // program's own table of reasons, not the process's.
      {en->leftOutReason(LeftOutReason::unreadableFor(EACCES)),
       "the file cannot be read: Permission denied"},
      {nl->leftOutReason(LeftOutReason::unreadableFor(EACCES)),
       "het bestand kan niet worden gelezen: toegang geweigerd"},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run shows the wrong
  // sentences together. No trace is needed, because the failure prints both strings.
  for (const auto& [actual, expected] : pairs) EXPECT_EQ(actual, expected);
}

// Every reason a page image can be missing for reads in both languages, and
// the Dutch one holds none of the English words.
TEST(KorvoVantorText, EveryPageImageProblemHasAnEnglishAndADutchReason) {
  const auto en = lookupKorvoVantorText("en");
  const auto nl = lookupKorvoVantorText("nl");
  // Going through the table rather than a list written here means that a new problem kind is
  // tested as soon as it has a row.
  for (const PageImageProblemCode& entry : kPageImageProblemCodes) {
    SCOPED_TRACE(std::string(entry.code));
    // The two lookups must be each other's inverse on each row. Two rows with the same code but
    // different kinds could not both pass, nor could two rows with the same kind but different
    // codes.
    EXPECT_EQ(kindOfCode(entry.code), entry.kind);
    EXPECT_EQ(codeOf(entry.kind), entry.code);
    // Four different figures, a detail and a path are supplied, so a wording has something to fill
    // its places with. The detail and path are in capitals because the word search below is
    // case-sensitive and must not trip over text that is passed through untranslated.
    PageImageProblem problem(entry.kind, {7, 8, 9, 10}, "DETAIL", "/PATH");
    // A wording that quotes an underlying problem, as the one for noHelperLeft does, gets one to
    // quote, so the search for English words covers the nested sentence too.
    problem.cause = std::make_shared<const PageImageProblem>(PageImageProblemKind::noSuchPage);
    const std::string english = en->pageImageReason(problem);
    const std::string dutch = nl->pageImageReason(problem);
    EXPECT_FALSE(english.empty());
    EXPECT_NE(dutch, english);
    // These are substring searches, and the blank after a short word is part of the match. "not "
    // would still be found at the end of a Dutch word such as "genot", so a correct new sentence
    // may fail here and need other words or a narrower list.
    for (const char* word : {"the ", "page ", "file", "could", "cannot", "not ", "no ", "such"}) {
      EXPECT_EQ(dutch.find(word), std::string::npos) << dutch;
    }
  }
  // An unknown code gives an empty optional instead of falling back on some kind, so a caller can
  // tell it from a known one.
  EXPECT_EQ(kindOfCode("noSuchKind"), std::nullopt);
}

// A reason whose figures, detail or path did not come (a helper may send
// too few) is still a sentence: no made-up zero, no empty "()" or ": ".
TEST(KorvoVantorText, APageImageProblemWithoutItsFiguresStillReads) {
  for (const char* language : {"en", "nl"}) {
    const auto texts = lookupKorvoVantorText(language);
    for (const PageImageProblemCode& entry : kPageImageProblemCodes) {
      // Only the kind is given, which leaves the figures, detail, path and cause at their
      // defaults. The wording has to drop the phrase around a missing value, not just the value.
      const std::string reason = texts->pageImageReason(PageImageProblem(entry.kind));
      // The reason is built before the trace so that the trace can hold it; a failed character
      // check below then shows the sentence it came from.
      SCOPED_TRACE(std::string(language) + " " + std::string(entry.code) + ": " + reason);
      // This has to be an ASSERT, since front() and back() are undefined on an empty string. It
      // leaves the test function, so the remaining kinds and languages are not tried after such a
      // failure.
      ASSERT_FALSE(reason.empty());
      // No figure was supplied, so a digit in the sentence can only have come from the wording
      // itself, for example a default of 0 printed as if it had been reported.
      EXPECT_EQ(reason.find_first_of("0123456789"), std::string::npos);
      EXPECT_EQ(reason.find("()"), std::string::npos);
      // Two blanks in a row are what remains when a value between two words is left out but the
      // blanks on both sides of it stay.
      EXPECT_EQ(reason.find("  "), std::string::npos);
      EXPECT_NE(reason.front(), ' ');
      EXPECT_NE(reason.back(), ' ');
      EXPECT_NE(reason.back(), ':');
    }
  }
  const auto en = lookupKorvoVantorText("en");
  // With {11} the same kind reads "the page renderer crashed (signal 11)"; without figures the
  // whole parenthesis goes. The page count sentence cannot simply be shortened, so it changes to a
  // general statement.
  EXPECT_EQ(en->pageImageReason({PageImageProblemKind::helperCrashed}),
            "the page renderer crashed");
  EXPECT_EQ(en->pageImageReason({PageImageProblemKind::pageCountMismatch}),
            "not every page of the file was found");
}

// Checks where each figure lands in the sentence, which unit it is shown in and when singular and
// plural change. The order within the figures is part of the contract: a page count mismatch takes
// the number found first and the number named second, so {3, 4} reads "the file names 4 pages, 3
// were found".
TEST(KorvoVantorText, PageImageReasonsCarryTheirFigures) {
  const auto en = lookupKorvoVantorText("en");
  const auto nl = lookupKorvoVantorText("nl");
  using Kind = PageImageProblemKind;
  // A problem can carry another as its cause through a shared pointer to const. The outer sentence
  // puts the cause's full sentence in parentheses, and as that one has a parenthesis of its own,
  // the expected text ends in "))".
  PageImageProblem noHelper(Kind::noHelperLeft);
  noHelper.cause = std::make_shared<const PageImageProblem>(
      PageImageProblem(Kind::helperCrashed, {11}, "Segmentation fault"));
  // File sizes step down a unit until the two numbers differ. 100 << 20 against 80 << 20 is 100 MB
  // against 80 MB. 1024 MB plus 400 KB against 1024 MB would show 1024 twice in whole MB, so KB
  // are used: 1048976 against 1048576. One byte over 1 << 30 is still equal in whole KB, which
  // leaves bytes: 1073741825 against 1073741824. Times behave alike: 1500 stays "1500 ms", as it
  // is no whole number of seconds.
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
      // The pages the file names (the rasteriser's count) against those found.
      {en->pageImageReason({Kind::pageCountMismatch, {3, 4}}),
       "the file names 4 pages, 3 were found"},
      {nl->pageImageReason({Kind::pageCountMismatch, {3, 4}}),
       "het bestand noemt 4 pagina's, er zijn er 3 gevonden"},
      {en->pageImageReason({Kind::pageCountMismatch, {1, 3}}),
       "the file names 3 pages, 1 was found"},
      {nl->pageImageReason({Kind::pageCountMismatch, {1, 3}}),
       "het bestand noemt 3 pagina's, er is er 1 gevonden"},
      {en->pageImageReason({Kind::pageCountMismatch, {0, 1}}),
       "the file names 1 page, 0 were found"},
      {nl->pageImageReason({Kind::pageCountMismatch, {0, 1}}),
       "het bestand noemt 1 pagina, er zijn er 0 gevonden"},
      {en->pageImageReason({Kind::helperStartTimeout, {1500}}),
       "the page renderer did not start within 1500 ms"},
      // The system's reason in the window's language, from the program's table.
      {en->pageImageReason(
           {Kind::folderNotCreated, {ENOSPC}, "No space left on device", "/tmp/ardentis-0/42-7"}),
       "cannot create /tmp/ardentis-0/42-7: No space left on device"},
      {nl->pageImageReason(
           {Kind::folderNotCreated, {ENOSPC}, "No space left on device", "/tmp/ardentis-0/42-7"}),
       "kan /tmp/ardentis-0/42-7 niet aanmaken: geen ruimte meer op het apparaat"},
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
      // The reader's message in the line's language; one it does not word
      // stays as the reader gave it.
      {en->pageImageReason({Kind::readerRefused, {}, "no trailer"}), "unreadable: no trailer"},
      {nl->pageImageReason({Kind::readerRefused, {}, "no trailer"}), "onleesbaar: no trailer"},
      {nl->pageImageReason({Kind::readerRefused,
                            {},
                            "the file could not be parsed: page tree "
                            "meets 4 0 R twice (cycle or shared node)"}),
       "onleesbaar: het bestand kon niet worden ontleed: de paginaboom komt 4 0 R twee keer tegen "
       "(kringloop of gedeelde knoop)"},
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
  // The reason is stored as a LeftOutReason, not as text, so the same value can be worded twice,
  // once for each language. It can be made from a LeftOutKind with an optional detail or from a
  // PageImageProblem, and both ways occur in the cases.
  struct Case {
    LeftOutReason why;
    std::string english;
    std::string dutch;
  };
  // A detail such as "Permission denied" is expected unchanged within the Dutch sentence, because
  // it arrives as finished text. The error number that would allow a translation is not part of
  // these cases; the EACCES pairs in BothLanguages cover that road. For dropFailed the detail is
  // the whole reason, the same in both languages.
  const std::vector<Case> cases = {
      {{Kind::noFilePath}, "no file path", "geen bestandspad"},
      {{Kind::noLongerExists}, "no longer exists", "bestaat niet meer"},
      {{Kind::danglingLink},
       "a link whose target is missing",
       "een koppeling waarvan het doel ontbreekt"},
      // What the system refused reads the same from every road; what the
      // reader could not make of the content, below, is another fact.
      {{Kind::unreadable, "Permission denied"},
       "the file cannot be read: Permission denied",
       "het bestand kan niet worden gelezen: Permission denied"},
      {{Kind::unreadable}, "the file cannot be read", "het bestand kan niet worden gelezen"},
      {PageImageProblem(PageImageProblemKind::fileUnreadable), "the file cannot be read",
       "het bestand kan niet worden gelezen"},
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
    // The reason is checked inside the line that shows it, so the frame "Left out: path (reason)"
    // and the reason's own wording are tested together, without doubled or missing parentheses.
    EXPECT_EQ(en->leftOut("/in/x", en->leftOutReason(c.why)),
              "Left out: /in/x (" + c.english + ")");
    EXPECT_EQ(nl->leftOut("/in/x", nl->leftOutReason(c.why)),
              "Overgeslagen: /in/x (" + c.dutch + ")");
  }
}

// The system's reasons for a failed write in the language of the run: the
// common ones in words of our own, others as the system words them.
TEST(KorvoVantorText, SystemReasonsAreWordedInTheLanguageAsked) {
  const auto en = lookupKorvoVantorText("en");
  const auto nl = lookupKorvoVantorText("nl");
  struct Case {
    int error;
    std::string english;
    std::string dutch;
  };
  // The English column matches the C library's own English messages, while the Dutch column is the
  // program's. These Dutch texts must therefore come out even on a machine without a Dutch locale
  // installed.
  const std::vector<Case> cases = {
      {ENOENT, "No such file or directory", "bestand of map bestaat niet"},
      {ENOSPC, "No space left on device", "geen ruimte meer op het apparaat"},
      {EACCES, "Permission denied", "toegang geweigerd"},
      {EROFS, "Read-only file system", "alleen-lezen bestandssysteem"},
      {EDQUOT, "Disk quota exceeded", "schijfquotum overschreden"},
      {EIO, "Input/output error", "invoer-/uitvoerfout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(en->systemReason(c.error), c.english);
    EXPECT_EQ(nl->systemReason(c.error), c.dutch);
  }
  // One the program has no words for: the system's, in English where it has
  // no Dutch.
  EXPECT_EQ(en->systemReason(EXDEV), "Invalid cross-device link");
  // What the Dutch object returns for an error outside its table depends on the machine.
  // LC_MESSAGES_MASK selects the language of system messages, and newlocale gives a null handle if
  // nl_NL.UTF-8 is not installed.
  const locale_t dutch = ::newlocale(LC_MESSAGES_MASK, "nl_NL.UTF-8", static_cast<locale_t>(0));
  if (dutch == static_cast<locale_t>(0)) {
    // Without the Dutch locale the English system message is the expected answer, not an empty
    // string or a bare number.
    EXPECT_EQ(nl->systemReason(EXDEV), "Invalid cross-device link");
  } else {
    // The expected text is taken from the system, since its Dutch may differ between C library
    // releases. The comparison has to be finished before freelocale, because strerror_l needs a
    // live locale object.
    EXPECT_EQ(nl->systemReason(EXDEV), ::strerror_l(EXDEV, dutch));
    ::freelocale(dutch);
  }
}

// ---- the reader's own wordings ----

// English words that no Dutch line of the reader holds.
bool holdsEnglish(const std::string& dutch) {
  // ("object" is a Dutch word too.)
  for (const char* word : {" the ", "the ", " not ", " no ", "found", " read", "ignored", "skipped",
                           "more than", "does ", " entry", "entries", "table", "stream ", "page ",
                           "pages", "closed", "expected", "file"}) {
    // The match is on substrings, and the blanks in the list are deliberate: " no " does not match
    // the start of "noemt" in "de paginaboom noemt". A word that is spelled alike in Dutch has to
    // stay out of the list, or correct lines would fail.
    if (dutch.find(word) != std::string::npos) return true;
  }
  return false;
}

// A line of each wording, its placeholders filled: whole numbers, a
// reference, a text, and a nested line of the reader's own.
std::string sampleOf(std::string_view english) {
  // Works on a copy and turns a table row into a line the reader could have given. A row "page
  // {r}: {d}" would become "page 4 0 R: no page boxes found".
  std::string out(english);
  for (const auto& [placeholder, text] : {std::pair<std::string, std::string>{"{n}", "17"},
                                          {"{r}", "4 0 R"},
                                          {"{t}", "XYZ"},
                                          {"{d}", "no page boxes found"}}) {
    // The search starts from the beginning after each replacement, so a placeholder that occurs
    // twice is filled twice. The loop ends because none of the filled-in texts contains a brace; a
    // sample text holding its own placeholder would make it run forever.
    for (auto at = out.find(placeholder); at != std::string::npos; at = out.find(placeholder)) {
      out.replace(at, placeholder.size(), text);
    }
  }
  return out;
}

TEST(ReaderWordings, EveryWordingHasItsDutch) {
  // The result must refer to the table's own rows, not to copies of them, because the loop
  // compares the address of a row with the pointer that readerWordingOf returns.
  const auto wordings = readerWordings();
  // A loop over an empty or cut-down table would pass without checking much, so a minimum size is
  // required first.
  ASSERT_GT(wordings.size(), 50u);
  // Taken by reference for the address comparison. Rows are tried in table order, so a general row
  // placed above a more specific one would catch its line, and the pointer would then be that of
  // the wrong row.
  for (const ReaderWording& w : wordings) {
    const std::string line = sampleOf(w.english);
    SCOPED_TRACE(line);
    // No row before it takes its lines.
    EXPECT_EQ(readerWordingOf(line), &w);
    const auto dutch = readerLineInDutch(line);
    // An ASSERT, because the optional is dereferenced in the checks that follow.
    ASSERT_TRUE(dutch.has_value());
    // A brace left in the Dutch line means that the Dutch text has a placeholder that was not
    // filled from the English one, for instance because the two sides name different placeholders.
    EXPECT_EQ(dutch->find('{'), std::string::npos) << *dutch;
    EXPECT_FALSE(holdsEnglish(*dutch)) << *dutch;
    // The file's own texts come through.
    for (const char* kept : {"17", "4 0 R", "XYZ"}) {
      // A row need not use each kind of placeholder, so a sample text is looked for in the Dutch
      // only if the English line holds it.
      if (line.find(kept) != std::string::npos) {
        EXPECT_NE(dutch->find(kept), std::string::npos) << *dutch;
      }
    }
    // The nested text is itself a line of the reader, so it must be translated too and not copied
    // like a number or a reference. Finding its Dutch form proves that the translation goes down
    // into the inner line.
    if (w.english.find("{d}") != std::string::npos) {
      EXPECT_NE(dutch->find("geen paginakaders gevonden"), std::string::npos) << *dutch;
    }
    // The flag is read from the filled line, so this also shows that the values put in do not
    // change whether the line counts as a repair.
    EXPECT_EQ(readerLineNamesRepair(line), w.repair);
  }
}

TEST(ReaderWordings, LinesAreWordedWholeOrNotAtAll) {
  struct Case {
    const char* line;
    // An empty optional stands for a line that could not be worded, which is different from a
    // translation that is an empty string.
    std::optional<std::string> dutch;
    bool repair;
  };
  // The Dutch follows the number, not its last digit: 1 page gives "er is er 1 gevonden", 11 pages
  // give "er zijn er 11 gevonden". Translation is all or nothing across nesting: "object 7 0 R: "
  // is a known start, yet with the unknown remainder "something new" the whole line has no Dutch,
  // which avoids a line half in each language.
  const Case cases[] = {
      // Among the commonest repairs in real files.
      {"12 0 obj at 3456: /Length 80 does not end at \"endstream\"; searching for it",
       "12 0 obj op byte 3456: /Length 80 eindigt niet bij \"endstream\"; het einde van de stroom "
       "wordt gezocht",
       true},
      {"cross-reference table damaged: startxref points at byte -1, where no cross-reference "
       "section is; the object table was rebuilt by scanning the file",
       "kruisverwijzingstabel beschadigd: startxref wijst naar byte -1, waar geen "
       "kruisverwijzingssectie staat; de objecttabel is opnieuw opgebouwd door het bestand te "
       "doorzoeken",
       true},
      {"page tree declares 3 pages (/Count) but 1 were found",
       "de paginaboom noemt 3 pagina's (/Count), maar er is er 1 gevonden", true},
      {"page tree declares 12 pages (/Count) but 11 were found",
       "de paginaboom noemt 12 pagina's (/Count), maar er zijn er 11 gevonden", true},
      // Nested lines: each level in Dutch.
      {"object stream 5 0 R: Unsupported filter:/JBIG9",
       "objectstroom 5 0 R: Niet-ondersteund filter:/JBIG9", true},
      {"object 7 0 R: FlateDecode: incorrect header check",
       "object 7 0 R: FlateDecode: beschadigde gegevens (incorrect header check)", true},
      {"3 0 obj at 40: stray ']' in a dictionary at 77",
       "3 0 obj op byte 40: losse ']' in een woordenboek op 77", true},
      {"page 4 0 R: malformed /MediaBox [0 0 a 1] ignored",
       "pagina 4 0 R: ongeldige /MediaBox [0 0 a 1] genegeerd", true},
      // No damage.
      {"NO DATA PRESENT", "GEEN GEGEVENS AANWEZIG", false},
      {"further messages suppressed (limit 100)", "verdere meldingen weggelaten (limiet 100)",
       false},
      // Not a wording: nothing in Dutch, and a repair all the same.
      {"object 7 0 R: something new", std::nullopt, true},
      {"page tree declares three pages", std::nullopt, true},
      {"", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(readerLineInDutch(c.line), c.dutch);
    // A line that matches no row counts as a repair. An unfamiliar message from the reader thus
    // leads to a warning to check the pages instead of being passed over as harmless.
    EXPECT_EQ(readerLineNamesRepair(c.line), c.repair);
  }
  // In the repaired line, with the count of more repairs the run adds.
  const auto nl = lookupKorvoVantorText("nl");
  // The "; +12" at the end is not part of the reader's line. It has to be set aside before the
  // line is matched and put back after the translation, or no row would fit.
  EXPECT_EQ(nl->repaired("/in/a.pdf", "no page boxes found; +12"),
            "Hersteld bij het lezen, controleer de pagina's: /in/a.pdf (geen paginakaders "
            "gevonden; +12)");
  // If the line has no Dutch, the reader's English is kept whole, count included, inside the Dutch
  // sentence, so the information still reaches the user.
  EXPECT_EQ(nl->repaired("/in/a.pdf", "object 7 0 R: something new; +1"),
            "Hersteld bij het lezen, controleer de pagina's: /in/a.pdf (object 7 0 R: something "
            "new; +1)");
}

// A small PDF of numbered objects with a correct cross-reference table,
// which each case below damages in one way.
struct PdfParts {
  std::vector<std::string> objects;  // bodies of objects 1, 2, ...
  std::string between;               // bytes after the objects, before the table
};

// Offsets are recorded while the text grows, so the table is right for whatever objects it is
// given. A change made to the parts beforehand stays the sole damage, while damage to the table
// itself has to be done to the finished string.
std::string pdfOf(const PdfParts& parts) {
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < parts.objects.size(); ++i) {
    // Taken before the object is appended, so it points at the first digit of "1 0 obj". The
    // header line is 9 bytes long, which makes 9 the offset of object 1.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + parts.objects[i] + "\nendobj\n";
  }
  out += parts.between;
  // Measured after the extra bytes in between, so startxref stays correct even when those bytes
  // are garbage.
  const std::size_t xref = out.size();
  // The table has one entry more than there are objects, as entry 0 is the head of the free list.
  // With four objects the section starts "0 5", and /Size in the trailer is 5 as well.
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    std::string number = std::to_string(offset);
    // An entry must be exactly 20 bytes, because readers find entries by multiplication. The
    // offset is padded to 10 digits, so 9 becomes "0000000009", and the blank before the line
    // break makes up the last byte. The subtraction relies on offsets of at most 10 digits.
    out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  // The root is fixed as object 1, so the first body passed in must be the catalog.
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// /Length counts just the data, not the line break after "stream" or the one before "endstream":
// the 15 bytes of "0 0 m 10 10 l S" give /Length 15. The data may contain zero bytes, since the
// size comes from the std::string and not from a terminator.
std::string streamObject(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// zlib's deflate of nothing.
const std::string deflatedNothing("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);

// The order of the bodies fixes their numbers: catalog 1, page tree 2, page 3, content stream 4.
// The cases below depend on it: objects[3] is object 4, and a body pushed at the end becomes
// object 5, which nothing refers to.
PdfParts onePage() {
  return {{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 595] /Contents 4 0 R >>",
           streamObject("", "0 0 m 10 10 l S")},
          ""};
}

// The span is a view of the string's bytes without a copy, so the string has to stay alive during
// the read.
rur_eridu::PageInfoResult readBytes(const std::string& bytes) {
  return rur_eridu::readPageInfo(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Damaged files read by the reader: every line it gives has its wording and
// its Dutch, and only damage is called a repair.
TEST(ReaderWordings, TheReadersLinesOnDamagedFilesAreAllWorded) {
  struct Case {
    const char* name;
    std::string bytes;
    // Says whether at least one of the lines for this file must count as a repair. The file must
    // give some line in either case.
    bool repaired;
  };
  std::vector<Case> cases;
  // Starts from a fresh sound page for each case, so damage does not add up from one case to the
  // next. The change is applied before pdfOf computes the offsets, which keeps the cross-reference
  // table correct around the damaged object.
  auto damaged = [&](const char* name, auto change, bool repaired = true) {
    PdfParts parts = onePage();
    change(parts);
    cases.push_back({name, pdfOf(parts), repaired});
  };
  // The stream announces 0 objects and inflates to nothing, so no content is lost. It is the one
  // case here that must produce a line without that line being called a repair.
  damaged(
      "unused empty object stream",
      [](PdfParts& p) {
        p.objects.push_back(
            streamObject("/Type /ObjStm /N 0 /First 0 /Filter /FlateDecode", deflatedNothing));
      },
      false);
  // The same empty data as before, but now /N promises 2 objects, so there is something missing
  // and the line counts as a repair.
  damaged("object stream without its objects", [](PdfParts& p) {
    p.objects.push_back(
        streamObject("/Type /ObjStm /N 2 /First 8 /Filter /FlateDecode", deflatedNothing));
  });
  damaged("object stream that does not inflate", [](PdfParts& p) {
    p.objects.push_back(streamObject("/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", "junk"));
  });
  // The data is 15 bytes long and /Length says 3, so "endstream" is not where the length leads and
  // has to be searched for.
  damaged("wrong /Length", [](PdfParts& p) {
    p.objects[3] = "<< /Length 3 >>\nstream\n0 0 m 10 10 l S\nendstream";
  });
  // A length of 999 reaches beyond the end of this file of a few hundred bytes, and with
  // "endstream" gone as well there is no other mark for the end of the data.
  damaged("no endstream",
          [](PdfParts& p) { p.objects[3] = "<< /Length 999 >>\nstream\n0 0 m 10 10 l S"; });
  // /Count promises 3 pages, while /Kids holds one real page and a bare 7, which is not a
  // reference.
  damaged("page tree declares more",
          [](PdfParts& p) { p.objects[1] = "<< /Type /Pages /Kids [3 0 R 7] /Count 3 >>"; });
  // Several defects share one page object so that their lines come from a single read: a letter in
  // /MediaBox, a /TrimBox of two numbers, a rotation that is no multiple of 90 and a stray
  // bracket. The /CropBox is well formed.
  damaged("odd page", [](PdfParts& p) {
    p.objects[2] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 a 595] /TrimBox [1 2] /Rotate 45 "
        "/CropBox [0 0 420 595] ] >>";
  });
  // /MediaBox can be inherited, but the page tree node has none either, so the page is left
  // without a box.
  damaged("no page box", [](PdfParts& p) { p.objects[2] = "<< /Type /Page /Parent 2 0 R >>"; });
  damaged("stray delimiters", [](PdfParts& p) { p.between = ") ] >>\n"; });
  damaged("unsupported filter", [](PdfParts& p) {
    p.objects.push_back(streamObject("/Type /ObjStm /N 1 /First 4 /Filter /JBIG9", "1 0 0"));
  });
  // Damage to the cross-reference data.
  const std::string sound = pdfOf(onePage());
  // The added 10 is the length of "startxref" with its line break, which leads to the first digit
  // of the offset. Searching from the end finds the closing section of the file.
  const std::size_t startxref = sound.rfind("startxref\n") + 10;
  const std::size_t xrefAt = std::stoul(sound.substr(startxref));
  // Takes the bytes by value, so the sound file remains available for the next case. Whatever
  // stands between "startxref" and the end of that line is replaced, which lets the new value be
  // longer or shorter than the old one.
  auto withStartxref = [&](std::string bytes, const std::string& value) {
    const std::size_t at = bytes.rfind("startxref\n") + 10;
    return bytes.replace(at, bytes.find('\n', at) - at, value);
  };
  std::string noTable = sound;
  // Removes the bytes from "xref" up to "trailer". The trailer with its /Root stays, so the
  // catalog can still be named although no table leads to it.
  noTable.erase(xrefAt, noTable.find("trailer") - xrefAt);
  cases.push_back({"no cross-reference table", withStartxref(noTable, "0"), true});
  cases.push_back({"startxref elsewhere", withStartxref(sound, "-1"), true});
  const std::string comment = "% a comment that moves every later object\n";
  std::string shifted = sound;
  // Object 1 stays in place while objects 2, 3 and 4 move by the 42 bytes of the comment, so three
  // of the table's entries point too early. Raising startxref by the same 42 keeps the table
  // itself findable, which limits the damage to the entries.
  shifted.insert(shifted.find("2 0 obj"), comment);
  cases.push_back(
      {"entries that miss", withStartxref(shifted, std::to_string(xrefAt + comment.size())), true});
  std::string noEndobj = sound;
  // Cuts the 7 bytes of "endobj" and its line break at the end of object 2. The table is not
  // adjusted, so the entries for objects 3 and 4 and the startxref value now point 7 bytes too far
  // as well.
  noEndobj.erase(noEndobj.find("endobj\n3 0 obj"), 7);
  cases.push_back({"no endobj", noEndobj, true});

  std::set<const ReaderWording*> met;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rur_eridu::PageInfoResult info = readBytes(c.bytes);
    std::vector<std::string> lines = info.warnings;
    // The result's message joins the warnings, so it has to meet the same demands: a row in the
    // table and no English in its Dutch.
    if (!info.message.empty()) lines.push_back(info.message);
    EXPECT_FALSE(lines.empty());
    bool repair = false;
    for (const std::string& line : lines) {
      const ReaderWording* wording = readerWordingOf(line);
      EXPECT_NE(wording, nullptr) << "no wording: " << line;
      // Skipping here keeps a null pointer out of the set, where it would count as one more
      // wording met.
      if (!wording) continue;
      met.insert(wording);
      const std::string dutch = readerLineInDutch(line).value_or("");
      EXPECT_FALSE(holdsEnglish(dutch)) << line << "\n" << dutch;
      // One repair line is enough to class the file as repaired; harmless notices beside it do not
      // undo that.
      repair = repair || readerLineNamesRepair(line);
    }
    EXPECT_EQ(repair, c.repaired);
  }
  // The set holds distinct rows, so files that trigger the same message over and over do not help.
  // This keeps the damage cases varied enough to exercise different wordings.
  EXPECT_GE(met.size(), 15u);
}

// Every piece of text the reader's sources hand to a message (warnings,
// notices, value and filter problems, errors) is part of a wording in the
// table: a new wording of the reader fails here until its row is added.
TEST(ReaderWordings, EveryTextInTheReadersSourcesHasARow) {
  // ARDENTIS_SOURCE_DIR has to be defined by the build, and the source tree must be present where
  // the test runs, since the files are read at run time.
  const std::filesystem::path sources =
      std::filesystem::path(ARDENTIS_SOURCE_DIR) / "packages/rur_eridu/src";
  // Stops with the path in the failure text; the directory iterator further down would throw on a
  // missing folder.
  ASSERT_TRUE(std::filesystem::is_directory(sources)) << sources;
  // The rows are joined into one string so that a fragment can be found anywhere inside a wording.
  // The line break after each row prevents a fragment without one from matching across the end of
  // one row and the start of the next.
  std::string known;
  for (const ReaderWording& w : readerWordings()) known += std::string(w.english) + "\n";
  // These are plain text patterns, spacing included: "problem = " finds an assignment written with
  // one blank on each side of the sign. A new function in the reader that takes message text must
  // be added here, or its literals go unchecked.
  const std::vector<std::string> calls = {"message(", "notice(",      "warn(",      "note(",
                                          "spend(",   "ReaderError(", "problem = ", "message = "};
  std::size_t texts = 0;
  // Looks at .cpp files directly in the folder, not at headers or subfolders.
  for (const auto& entry : std::filesystem::directory_iterator(sources)) {
    if (entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string code = buffer.str();
    for (const std::string& call : calls) {
      for (std::size_t at = code.find(call); at != std::string::npos;
           at = code.find(call, at + 1)) {
        // A whole name only: "warn(", not "prewarn(".
        if (at > 0 &&
            (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_')) {
          continue;
        }
        // The string literals up to the end of the statement.
        std::size_t i = at + call.size();
        // The scan ends at the semicolon of the statement or at an opening brace; the brace keeps
        // the body of a function definition from being read as arguments. Comments, character
        // literals and strings are stepped over whole inside the loop, so a semicolon within one
        // of them does not end it early.
        while (i < code.size() && code[i] != ';' && code[i] != '{') {
          // A quote or apostrophe in a comment would otherwise be taken for the start of a
          // literal. If the comment is the last line without a line break, find returns npos,
          // which is past the size and ends the loop.
          if (code.compare(i, 2, "//") == 0) {
            i = code.find('\n', i);
            continue;
          }
          // An apostrophe after a digit is a separator, as in 1'000, and not the start of a
          // character literal. Real character literals have to be skipped because '"' would look
          // like an opening string and ';' like the end of the statement.
          if (code[i] == '\'' &&
              !(i > 0 && std::isdigit(static_cast<unsigned char>(code[i - 1])))) {
            for (++i; i < code.size() && code[i] != '\''; ++i) {
              // Steps over the escaped character, so the middle apostrophe in '\'' does not close
              // the literal.
              if (code[i] == '\\') ++i;
            }
            ++i;
            continue;
          }
          if (code[i] != '"') {
            ++i;
            continue;
          }
          // Adjacent literals are collected one at a time. A long message split over two lines of
          // source is therefore looked up in two pieces, and both are found within the joined
          // wording.
          std::string text;
          for (++i; i < code.size() && code[i] != '"'; ++i) {
            // Escapes are decoded because the table's strings are already decoded in memory: a
            // written \" has to be compared as a plain quote. Besides tab and line break, the
            // character after the backslash is taken as it stands.
            if (code[i] == '\\' && i + 1 < code.size()) {
              ++i;
              text += code[i] == 't' ? '\t' : code[i] == 'n' ? '\n' : code[i];
            } else {
              text += code[i];
            }
          }
          ++i;
          // Pieces without a letter, such as ": " or ")", are glue between values and say nothing
          // about a wording. The cast is needed because isalpha is undefined for negative char
          // values.
          const bool words = std::any_of(text.begin(), text.end(), [](char ch) {
            return std::isalpha(static_cast<unsigned char>(ch));
          });
          if (!words) continue;
          // Counts places, not distinct texts: a literal inside two nested calls from the list is
          // reached from both and counted twice.
          ++texts;
          EXPECT_NE(known.find(text), std::string::npos)
              << entry.path().filename().string() << ": \"" << text
              << "\" is in no wording of ardentis/src/texts/reader_wordings.cpp";
        }
      }
    }
  }
  // If the reader's functions were renamed, the search would find nothing and pass. The minimum
  // turns that silent success into a failure.
  EXPECT_GT(texts, 60u);
}

// A country the program has no special text for, as in "nl_BE", still gets its language. An
// unsupported language is refused with an exception instead of falling back on English.
TEST(KorvoVantorText, CountryIsIgnoredAndOtherLanguagesFail) {
  EXPECT_EQ(lookupKorvoVantorText("nl_BE")->localeName, "nl");
  EXPECT_EQ(lookupKorvoVantorText("en")->localeName, "en");
  try {
    lookupKorvoVantorText("fr_FR");
    // Reached if no exception came. FAIL records the failure and returns, while an exception of
    // another type is not caught here and is reported by the test framework.
    FAIL() << "French is not supported";
  } catch (const std::invalid_argument& e) {
    // Only the start of the message is fixed, so more text may follow it. The locale is quoted as
    // it was passed in, "fr_FR" and not the bare "fr".
    EXPECT_TRUE(std::string(e.what()).starts_with(
        "KorvoVantorText.delegate failed to load unsupported locale \"fr_FR\"."));
  }
}

}  // namespace
}  // namespace ardentis
