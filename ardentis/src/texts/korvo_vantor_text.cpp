/*
 * Words reasons and messages in English and Dutch, one class per language over a common base. The
 * base picks the wording of a left-out file and hands page-image problems to pageImageReason,
 * which each language answers with its own switch over the same kinds. Small helpers turn counts,
 * time limits, sizes and optional details into parts of a sentence. Figures are used only after
 * has confirms them; otherwise the reason is worded without numbers. lookupKorvoVantorText chooses
 * the class from the language part of a locale.
 */
#include "texts/korvo_vantor_text.h"

#include <stdexcept>
#include <utility>

#include "pkg_core/system_reason.h"
#include "texts/reader_wordings.h"

namespace ardentis {
namespace {

// Where only the noun changes, callers test for one alone, so zero reads like other: "0 pages".
enum class PluralForm { zero, one, other };

// English and Dutch have only "one" and "other"; exact 0 and 1 pick their own
// texts before the language's rule is asked.
PluralForm pluralForm(int count) {
  if (count == 0) return PluralForm::zero;
  if (count == 1) return PluralForm::one;
  return PluralForm::other;
}

// A time limit as both languages write it: "60 s", "1500 ms".
std::string limitText(std::int64_t ms) {
  // Only whole seconds are shortened, so a limit is never rounded: 90000 gives "90 s", 90500 gives
  // "90500 ms".
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Optional parts of a reason: " (text)" and ": text", or nothing.
std::string inParentheses(const std::string& text) {
  // The part brings its own space and brackets, so callers append it untested and an empty text
  // leaves no empty brackets behind.
  return text.empty() ? text : " (" + text + ")";
}
std::string afterColon(const std::string& text) { return text.empty() ? text : ": " + text; }

std::string figure(const PageImageProblem& problem, std::size_t index) {
  // What a position holds depends on the problem's kind: for pageCountMismatch 0 is the pages
  // found and 1 the pages named, for tooLargeForHelpers 0 is the file's size and 1 the limit.
  return std::to_string(problem.figure(index));
}

// Whether the problem carries its first `count` figures; without them a
// reason is worded without figures rather than with made-up zeros.
bool has(const PageImageProblem& problem, std::size_t count) {
  // The count is the highest position used plus one: a branch that reads positions 0 and 1 must
  // ask for 2.
  return problem.figures.size() >= count;
}

// Two sizes in bytes, the first larger, in the largest unit (MB, KB, bytes)
// whose whole numbers still tell them apart: 1024.4 MB against 1024 MB
// reads "1048986 KB" against "1048576 KB", never "1024 MB" twice.
std::pair<std::string, std::string> sizesApart(std::int64_t larger, std::int64_t smaller,
                                               const std::string& bytesWord) {
  // Tries MB first, then KB; the shifts by 20 and 10 bits drop the remainder. 300 MB against 256
  // MB is settled in the first round, while 1500 against 1400 bytes is 1 KB both times and falls
  // through to the exact bytes.
  for (const auto& [shift, unit] :
       {std::pair<int, const char*>{20, " MB"}, std::pair<int, const char*>{10, " KB"}}) {
    if ((larger >> shift) != (smaller >> shift)) {
      return {std::to_string(larger >> shift) + unit, std::to_string(smaller >> shift) + unit};
    }
  }
  return {std::to_string(larger) + " " + bytesWord, std::to_string(smaller) + " " + bytesWord};
}

}  // namespace

// Most kinds need only a fixed text of the language. unreadable also uses the error or detail,
// pageImages passes on its whole problem, and dropFailed has no wording of its own: it leaves the
// switch and gives the detail back as it came.
std::string KorvoVantorText::leftOutReason(const LeftOutReason& why) const {
  using Kind = LeftOutKind;
  switch (why.kind) {
    case Kind::noFilePath:
      return noFilePath();
    case Kind::noLongerExists:
      return noLongerExists();
    case Kind::danglingLink:
      return linkTargetMissing();
    case Kind::unreadable:
      // An error number goes before the detail because it can be worded in this text's locale; 0
      // means there is none.
      return cannotBeRead(why.error != 0 ? systemReason(why.error) : why.detail);
    case Kind::aFolder:
      return aFolder();
    case Kind::notRegularFile:
      return notARegularFile();
    case Kind::notAPdfFile:
      return notAPdfFile();
    case Kind::noPages:
      return noPages();
    case Kind::pageImages:
      return pageImageReason(why.problem);
    case Kind::notALocalFile:
      return notALocalFile();
    case Kind::notAFile:
      return notAFile();
    case Kind::contentNotDelivered:
      return contentNotDelivered();
    case Kind::contentUnreadable:
      return contentUnreadable();
    case Kind::dropFailed:
      break;
  }
  return why.detail;
}

std::string KorvoVantorText::systemReason(int error) const {
  // The namespace must be written out: inside the class the plain name finds this member, which
  // takes one argument only.
  return pkg_core::systemReason(error, localeName);
}

std::string KorvoVantorText::needsPassword(const std::string& file) const {
  // The same text that pageImageReason gives for a needsPassword problem, so both routes to this
  // reason read alike.
  return leftOut(file, encrypted());
}

std::string KorvoVantorText::unsupportedSecurity(const std::string& file) const {
  // A problem with nothing but its kind is enough here, and the wording stays in pageImageReason
  // alone.
  return leftOut(file, pageImageReason({PageImageProblemKind::unsupportedSecurity}));
}

// The switch has no default label, so a compiler that warns about unhandled enum values can name a
// kind that was forgotten. A kind without a case ends in the general reason after the switch. A
// new kind needs a case in the Dutch switch as well.
std::string KorvoVantorTextEn::pageImageReason(const PageImageProblem& p) const {
  using Kind = PageImageProblemKind;
  switch (p.kind) {
    case Kind::notRegularFile:
      return notARegularFile();
    case Kind::fileNotFound:
      return "file not found";
    case Kind::fileUnreadable:
      return cannotBeRead(p.detail);
    case Kind::readerRefused:
      return unreadable(p.detail);
    case Kind::needsPassword:
      return encrypted();
    case Kind::unsupportedSecurity:
      return "unsupported security scheme";
    case Kind::invalidFileFormat:
      return "invalid file format";
    case Kind::cannotOpen:
      return "the document cannot be opened";
    case Kind::pageCountMismatch: {
      if (!has(p, 2)) return "not every page of the file was found";
      // The rasteriser counts the pages the file names; the reader, those it found.
      const PluralForm named = pluralForm(static_cast<int>(p.figure(1)));
      const PluralForm found = pluralForm(static_cast<int>(p.figure(0)));
      // Each count picks its own form, since either can be one: 1 named and 0 found reads "the
      // file names 1 page, 0 were found".
      return "the file names " + figure(p, 1) +
             (named == PluralForm::one ? " page, " : " pages, ") + figure(p, 0) +
             (found == PluralForm::one ? " was found" : " were found");
    }
    case Kind::noMemoryFile:
      return "no memory file" + afterColon(p.detail);
    case Kind::noArea:
      return "the page has no area";
    case Kind::tooLarge:
      // Positions 0 and 1 are the image's width and height, 2 the limit on all pixels together, 3
      // the limit per side. With fewer than four figures none is shown.
      return has(p, 4) ? "the page image would be " + figure(p, 0) + " x " + figure(p, 1) +
                             " pixels, more than the writer takes (" + figure(p, 2) + " pixels, " +
                             figure(p, 3) + " per side)"
                       : "the page image would be larger than the writer takes";
    case Kind::pageTooLargeToDraw:
      // Here position 2 is a limit per side, not a total as in tooLarge, and it bounds the page
      // rather than the image cut from it.
      return has(p, 3) ? "the page image would be " + figure(p, 0) + " x " + figure(p, 1) +
                             " pixels, cut from a page larger than the rasteriser draws (" +
                             figure(p, 2) + " pixels per side)"
                       : "the page is larger than the rasteriser draws";
    case Kind::noImage:
      return "the rasteriser gave no image";
    case Kind::imageNotWritten:
      // Both parts are optional: path "a.png" and detail "disk full" read "the page image could
      // not be written (a.png): disk full".
      return "the page image could not be written" + inParentheses(p.path) + afterColon(p.detail);
    case Kind::bytesDidNotArrive:
      return "the file's bytes did not arrive";
    case Kind::bytesUnreadable:
      return "the file's bytes could not be read";
    case Kind::noFileWithRequest:
      return "no file came with the request";
    case Kind::noDocumentOpen:
      return "no document is open";
    case Kind::noPlaceForImage:
      return "no place for the image";
    case Kind::noSuchPage:
      return "no such page";
    case Kind::helperFailed:
      return "the page renderer failed";
    case Kind::helperCrashed:
      // Without a signal number the detail gets brackets of its own; with one it shares them, as
      // in "(signal 11, detail)".
      if (!has(p, 1)) return "the page renderer crashed" + inParentheses(p.detail);
      return "the page renderer crashed (signal " + figure(p, 0) +
             (p.detail.empty() ? std::string() : ", " + p.detail) + ")";
    case Kind::helperExited:
      // The test is whether a code is present, not its value, so exit code 0 is shown too.
      return "the page renderer ended" +
             (has(p, 1) ? " (exit code " + figure(p, 0) + ")" : std::string());
    case Kind::helperEnded:
      return "the page renderer ended";
    case Kind::helperStartTimeout:
      // Figure 0 is in milliseconds, as limitText expects: 60000 reads "within 60 s".
      return has(p, 1) ? "the page renderer did not start within " + limitText(p.figure(0))
                       : "the page renderer did not start in time";
    case Kind::helperTimeout:
      return has(p, 1) ? "the page renderer took longer than " + limitText(p.figure(0))
                       : "the page renderer took too long";
    case Kind::helperMemory:
      // This figure is already in MB, unlike the byte sizes of tooLargeForHelpers, and is printed
      // as it is.
      return has(p, 1) ? "the page renderers needed more than " + figure(p, 0) + " MB together"
                       : "the page renderers needed more memory than they may use";
    case Kind::fileEndsHelpers:
      // The cause is a problem itself and is worded by a further call, which goes as deep as
      // causes are nested. Figure 3 with a helperTimeout of 60000 reads "the file ended 3 page
      // renderers (the last: the page renderer took longer than 60 s)".
      return (has(p, 1) ? "the file ended " + figure(p, 0) + " page renderers"
                        : std::string("the file kept ending page renderers")) +
             (p.cause ? " (the last: " + pageImageReason(*p.cause) + ")" : std::string());
    case Kind::helperGarbage:
      return "the page renderer answered garbage";
    case Kind::helperNoChannel:
      return "the page renderer did not take its channel";
    case Kind::helperReopenFailed:
      return "the page renderer could not open the file again";
    case Kind::helperNotInstalled:
      // A path takes the place of the general words here, while helperNotStarted adds it behind
      // them.
      return p.path.empty() ? "the page renderer is not installed" : p.path + " is not installed";
    case Kind::helperNotStarted:
      return "the page renderer" + (p.path.empty() ? std::string() : " " + p.path) +
             " could not be started" + afterColon(p.detail);
    case Kind::noSocket:
      return "no channel" + afterColon(p.detail);
    case Kind::noHelperLeft:
      return "no page renderer could be started" +
             (p.cause ? " (" + pageImageReason(*p.cause) + ")" : std::string());
    case Kind::fewCores:
      // Gives a bare count such as "1 core" or "4 cores", not a full clause like the other
      // reasons.
      if (!has(p, 1)) return "few cores";
      return figure(p, 0) +
             (pluralForm(static_cast<int>(p.figure(0))) == PluralForm::one ? " core" : " cores");
    case Kind::tooLargeForHelpers: {
      const std::string file = p.path.empty() ? std::string("the file") : p.path;
      if (!has(p, 2)) return file + " is too large for the page renderers";
      // sizesApart wants the larger size first, which is the file's. 300 MB against a limit of 256
      // MB reads "has 300 MB, more than the page renderers take (256 MB)".
      const auto [size, limit] = sizesApart(p.figure(0), p.figure(1), "bytes");
      return file + " has " + size + ", more than the page renderers take (" + limit + ")";
    }
    case Kind::folderNotCreated:
      // Figure 0 is a system error number here. When present it is worded in the text's locale and
      // the detail is not shown; the detail serves only when there is no number.
      return "cannot create " + (p.path.empty() ? std::string("the page-image folder") : p.path) +
             afterColon(has(p, 1) ? systemReason(static_cast<int>(p.figure(0))) : p.detail);
    case Kind::folderNotOwned:
      return (p.path.empty() ? std::string("the page-image folder") : p.path) +
             " is not a folder of this user";
    case Kind::failed:
      break;
  }
  // The general reason: the failed kind comes here on purpose, and the detail is then the only
  // thing that sets one case apart from another.
  return "the page images could not be made" + afterColon(p.detail);
}

// Reads the same figure positions as the English switch, so a change to what a kind carries has to
// be made in both.
std::string KorvoVantorTextNl::pageImageReason(const PageImageProblem& p) const {
  using Kind = PageImageProblemKind;
  switch (p.kind) {
    case Kind::notRegularFile:
      return notARegularFile();
    case Kind::fileNotFound:
      return "bestand niet gevonden";
    case Kind::fileUnreadable:
      return cannotBeRead(p.detail);
    case Kind::readerRefused:
      // unreadable looks up Dutch words for the reader's English detail; the fileUnreadable case
      // above hands its detail on without that step.
      return unreadable(p.detail);
    case Kind::needsPassword:
      return encrypted();
    case Kind::unsupportedSecurity:
      return "niet-ondersteunde beveiligingsmethode";
    case Kind::invalidFileFormat:
      return "ongeldige bestandsindeling";
    case Kind::cannotOpen:
      return "het document kan niet worden geopend";
    case Kind::pageCountMismatch: {
      if (!has(p, 2)) return "niet elke pagina van het bestand is gevonden";
      const PluralForm named = pluralForm(static_cast<int>(p.figure(1)));
      const PluralForm found = pluralForm(static_cast<int>(p.figure(0)));
      // In Dutch the verb comes before the number, so its form is chosen ahead of the figure: 4
      // named and 1 found reads "het bestand noemt 4 pagina's, er is er 1 gevonden".
      return "het bestand noemt " + figure(p, 1) +
             (named == PluralForm::one ? " pagina, " : " pagina's, ") +
             (found == PluralForm::one ? "er is er " : "er zijn er ") + figure(p, 0) + " gevonden";
    }
    case Kind::noMemoryFile:
      return "geen geheugenbestand" + afterColon(p.detail);
    case Kind::noArea:
      return "de pagina heeft geen oppervlakte";
    case Kind::tooLarge:
      return has(p, 4) ? "het paginabeeld zou " + figure(p, 0) + " x " + figure(p, 1) +
                             " pixels worden, meer dan het programma kan opslaan (" + figure(p, 2) +
                             " pixels, " + figure(p, 3) + " per zijde)"
                       : "het paginabeeld zou groter worden dan het programma kan opslaan";
    case Kind::pageTooLargeToDraw:
      return has(p, 3) ? "het paginabeeld zou " + figure(p, 0) + " x " + figure(p, 1) +
                             " pixels worden, uit een pagina groter dan de rasteraar tekent (" +
                             figure(p, 2) + " pixels per zijde)"
                       : "de pagina is groter dan de rasteraar tekent";
    case Kind::noImage:
      return "de rasteraar gaf geen beeld";
    case Kind::imageNotWritten:
      return "het paginabeeld kon niet worden geschreven" + inParentheses(p.path) +
             afterColon(p.detail);
    case Kind::bytesDidNotArrive:
      return "de bytes van het bestand kwamen niet aan";
    case Kind::bytesUnreadable:
      return "de bytes van het bestand konden niet worden gelezen";
    case Kind::noFileWithRequest:
      return "er kwam geen bestand mee met het verzoek";
    case Kind::noDocumentOpen:
      return "er is geen document geopend";
    case Kind::noPlaceForImage:
      return "geen plaats voor het beeld";
    case Kind::noSuchPage:
      return "die pagina bestaat niet";
    case Kind::helperFailed:
      return "de paginarenderer is mislukt";
    case Kind::helperCrashed:
      if (!has(p, 1)) return "de paginarenderer is gecrasht" + inParentheses(p.detail);
      return "de paginarenderer is gecrasht (signaal " + figure(p, 0) +
             (p.detail.empty() ? std::string() : ", " + p.detail) + ")";
    case Kind::helperExited:
      return "de paginarenderer is gestopt" +
             (has(p, 1) ? " (afsluitcode " + figure(p, 0) + ")" : std::string());
    case Kind::helperEnded:
      // The same words as helperExited without an exit code; only a code makes the two kinds read
      // differently.
      return "de paginarenderer is gestopt";
    case Kind::helperStartTimeout:
      return has(p, 1) ? "de paginarenderer startte niet binnen " + limitText(p.figure(0))
                       : "de paginarenderer startte niet op tijd";
    case Kind::helperTimeout:
      return has(p, 1) ? "de paginarenderer had langer nodig dan " + limitText(p.figure(0))
                       : "de paginarenderer had te lang nodig";
    case Kind::helperMemory:
      return has(p, 1) ? "de paginarenderers hadden samen meer dan " + figure(p, 0) + " MB nodig"
                       : "de paginarenderers hadden meer geheugen nodig dan ze mogen gebruiken";
    case Kind::fileEndsHelpers:
      return (has(p, 1) ? "het bestand stopte " + figure(p, 0) + " paginarenderers"
                        : std::string("het bestand bleef paginarenderers stoppen")) +
             (p.cause ? " (de laatste: " + pageImageReason(*p.cause) + ")" : std::string());
    case Kind::helperGarbage:
      return "de paginarenderer gaf een onbruikbaar antwoord";
    case Kind::helperNoChannel:
      return "de paginarenderer nam zijn kanaal niet aan";
    case Kind::helperReopenFailed:
      return "de paginarenderer kon het bestand niet opnieuw openen";
    case Kind::helperNotInstalled:
      // One ending serves both a path and the general words. The escape keeps the accented letter
      // independent of the encoding the source is read in.
      return (p.path.empty() ? std::string("de paginarenderer") : p.path) +
             " is niet ge\u00efnstalleerd";
    case Kind::helperNotStarted:
      return "de paginarenderer" + (p.path.empty() ? std::string() : " " + p.path) +
             " kon niet worden gestart" + afterColon(p.detail);
    case Kind::noSocket:
      return "geen kanaal" + afterColon(p.detail);
    case Kind::noHelperLeft:
      // As in fileEndsHelpers, the cause is worded by this same method, so the bracketed part is
      // Dutch too.
      return "er kon geen paginarenderer worden gestart" +
             (p.cause ? " (" + pageImageReason(*p.cause) + ")" : std::string());
    case Kind::fewCores:
      if (!has(p, 1)) return "weinig kernen";
      return figure(p, 0) +
             (pluralForm(static_cast<int>(p.figure(0))) == PluralForm::one ? " kern" : " kernen");
    case Kind::tooLargeForHelpers: {
      const std::string file = p.path.empty() ? std::string("het bestand") : p.path;
      if (!has(p, 2)) return file + " is te groot voor de paginarenderers";
      const auto [size, limit] = sizesApart(p.figure(0), p.figure(1), "bytes");
      return file + " is " + size + ", meer dan de paginarenderers aannemen (" + limit + ")";
    }
    case Kind::folderNotCreated:
      // The Dutch verb follows the folder, so the reason can be added only after it: "kan",
      // folder, "niet aanmaken", then a colon and the reason.
      return "kan " + (p.path.empty() ? std::string("de map voor paginabeelden") : p.path) +
             " niet aanmaken" +
             afterColon(has(p, 1) ? systemReason(static_cast<int>(p.figure(0))) : p.detail);
    case Kind::folderNotOwned:
      return (p.path.empty() ? std::string("de map voor paginabeelden") : p.path) +
             " is geen map van deze gebruiker";
    case Kind::failed:
      break;
  }
  return "de paginabeelden konden niet worden gemaakt" + afterColon(p.detail);
}

std::string KorvoVantorTextEn::dropFileHere(int count) const {
  // The count picks a text and is not shown itself: 0 forbids dropping, 1 asks for a single file,
  // and anything else invites several.
  switch (pluralForm(count)) {
    case PluralForm::zero:
      return "Do not drop files here";
    case PluralForm::one:
      return "Drop file here";
    // A default label instead of other, so that every path through the switch returns a text.
    default:
      return "Drop files here, or click to select";
  }
}

std::string KorvoVantorTextNl::dropFileHere(int count) const {
  switch (pluralForm(count)) {
    case PluralForm::zero:
      return "Sleep hier geen bestanden naar toe";
    case PluralForm::one:
      return "Sleep hier een bestand naar toe";
    default:
      return "Sleep hier bestanden naar toe, of klik om te selecteren";
  }
}

std::string KorvoVantorTextEn::nothingTaken(int keptFiles, int leftOut) const {
  // The opening is shared by all three forms and ends the message when no file was kept. With 3
  // kept and 2 left out the result is "No file was taken (2 left out); the 3 files taken before
  // stay".
  const std::string none = "No file was taken (" + std::to_string(leftOut) + " left out)";
  switch (pluralForm(keptFiles)) {
    case PluralForm::zero:
      return none;
    case PluralForm::one:
      return none + "; the 1 file taken before stays";
    default:
      return none + "; the " + std::to_string(keptFiles) + " files taken before stay";
  }
}

namespace {

// The reader reports what it repaired in its own English words; in a Dutch
// line they are worded in Dutch (reader_wordings.h), the numbers and the
// file's own names kept. The run adds how many more the reader repaired:
// "; +2". A wording the table does not know stays as the reader gave it.
std::string readerDetailNl(const std::string& detail) {
  // Both views point into detail, which outlives them; the text is copied only when the result is
  // built.
  std::string_view first = detail;
  std::string_view more;
  const std::size_t plus = detail.rfind("; +");
  // The tail is split off only when at least one character follows "; +" and all that follows is
  // digits. "x; +2" becomes "x" and "; +2", while "x; +y" stays whole, as that ending belongs to
  // the reader's own wording.
  if (plus != std::string::npos && plus + 3 < detail.size() &&
      detail.find_first_not_of("0123456789", plus + 3) == std::string::npos) {
    first = std::string_view(detail).substr(0, plus);
    more = std::string_view(detail).substr(plus);
  }
  // Only the first part is looked up, because the table could not hold every count; the tail goes
  // back behind it unchanged. Without a match the whole detail is returned, tail included.
  if (auto dutch = readerLineInDutch(first)) return *dutch + std::string(more);
  return detail;
}

}  // namespace

std::string KorvoVantorTextNl::unreadable(const std::string& why) const {
  if (why.empty()) return "onleesbaar";
  // The reason is looked up whole, with no count split off as for repaired files. If there is no
  // Dutch wording, the given text follows the colon unchanged.
  return "onleesbaar: " + readerLineInDutch(why).value_or(why);
}

std::string KorvoVantorTextNl::repaired(const std::string& file, const std::string& detail) const {
  return "Hersteld bij het lezen, controleer de pagina's: " + file + " (" + readerDetailNl(detail) +
         ")";
}

std::string KorvoVantorTextNl::nothingTaken(int keptFiles, int leftOut) const {
  const std::string none =
      "Er is geen bestand toegevoegd (" + std::to_string(leftOut) + " overgeslagen)";
  switch (pluralForm(keptFiles)) {
    case PluralForm::zero:
      return none;
    case PluralForm::one:
      // Dutch names the single kept file without its number, so only the last form prints
      // keptFiles.
      return none + "; het eerder toegevoegde bestand blijft staan";
    default:
      return none + "; de " + std::to_string(keptFiles) +
             " eerder toegevoegde bestanden blijven staan";
  }
}

std::string KorvoVantorTextEn::cannotWrite(pkg_core::FileOutputStep step,
                                           const std::string& why) const {
  // The step tells how far the output got: making a new file beside the target, filling it, or
  // putting it in the target's place. remove leaves the switch for the closing return, which keeps
  // a return on every path.
  switch (step) {
    case pkg_core::FileOutputStep::create:
      return "cannot create a file beside it: " + why;
    case pkg_core::FileOutputStep::write:
      return "cannot write: " + why;
    case pkg_core::FileOutputStep::replace:
      return "cannot put it in place: " + why;
    case pkg_core::FileOutputStep::remove:
      break;
  }
  return "cannot remove: " + why;
}

std::string KorvoVantorTextNl::cannotWrite(pkg_core::FileOutputStep step,
                                           const std::string& why) const {
  // The same steps as in English. The reason is appended as given and not translated here, so a
  // caller should pass it already worded in Dutch.
  switch (step) {
    case pkg_core::FileOutputStep::create:
      return "kan er geen bestand naast maken: " + why;
    case pkg_core::FileOutputStep::write:
      return "kan niet schrijven: " + why;
    case pkg_core::FileOutputStep::replace:
      return "kan het niet op zijn plaats zetten: " + why;
    case pkg_core::FileOutputStep::remove:
      break;
  }
  return "kan niet verwijderen: " + why;
}

std::shared_ptr<const KorvoVantorText> lookupKorvoVantorText(const std::string& locale) {
  // Cuts at the first "_" or "-": "nl_NL" and "nl-BE" both give "nl". Without either, the search
  // gives npos and the whole string is kept.
  const std::string language = locale.substr(0, locale.find_first_of("_-"));
  // The comparison is exact, so "NL" or an empty locale matches neither language and throws. Each
  // successful call makes a new object, shared only through the pointer returned.
  if (language == "en") return std::make_shared<KorvoVantorTextEn>();
  if (language == "nl") return std::make_shared<KorvoVantorTextNl>();
  throw std::invalid_argument(
      "KorvoVantorText.delegate failed to load unsupported locale \"" + locale +
      "\". This is likely an issue with the generator of the localisation classes.");
}

}  // namespace ardentis
