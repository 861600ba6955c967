#include "texts/korvo_vantor_text.h"

#include <regex>
#include <stdexcept>
#include <utility>

namespace ardentis {
namespace {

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
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Optional parts of a reason: " (text)" and ": text", or nothing.
std::string inParentheses(const std::string& text) {
  return text.empty() ? text : " (" + text + ")";
}
std::string afterColon(const std::string& text) { return text.empty() ? text : ": " + text; }

std::string figure(const PageImageProblem& problem, std::size_t index) {
  return std::to_string(problem.figure(index));
}

// Whether the problem carries its first `count` figures; without them a
// reason is worded without figures rather than with made-up zeros.
bool has(const PageImageProblem& problem, std::size_t count) {
  return problem.figures.size() >= count;
}

// Two sizes in bytes, the first larger, in the largest unit (MB, KB, bytes)
// whose whole numbers still tell them apart: 1024.4 MB against 1024 MB
// reads "1048986 KB" against "1048576 KB", never "1024 MB" twice.
std::pair<std::string, std::string> sizesApart(std::int64_t larger, std::int64_t smaller,
                                               const std::string& bytesWord) {
  for (const auto& [shift, unit] :
       {std::pair<int, const char*>{20, " MB"}, std::pair<int, const char*>{10, " KB"}}) {
    if ((larger >> shift) != (smaller >> shift)) {
      return {std::to_string(larger >> shift) + unit, std::to_string(smaller >> shift) + unit};
    }
  }
  return {std::to_string(larger) + " " + bytesWord, std::to_string(smaller) + " " + bytesWord};
}

}  // namespace

std::string KorvoVantorText::leftOutReason(const LeftOutReason& why) const {
  using Kind = LeftOutKind;
  switch (why.kind) {
    case Kind::noFilePath:
      return noFilePath();
    case Kind::noLongerExists:
      return noLongerExists();
    case Kind::unreadable:
      return unreadable(why.detail);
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

std::string KorvoVantorTextEn::pageImageReason(const PageImageProblem& p) const {
  using Kind = PageImageProblemKind;
  switch (p.kind) {
    case Kind::notRegularFile:
      return notARegularFile();
    case Kind::fileNotFound:
      return "file not found";
    case Kind::fileUnreadable:
      return "the file cannot be read";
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
    case Kind::pageCountMismatch:
      return has(p, 2)
                 ? "the reader finds " + figure(p, 0) + " pages, the rasteriser " + figure(p, 1)
                 : "the reader and the rasteriser find different pages";
    case Kind::noMemoryFile:
      return "no memory file" + afterColon(p.detail);
    case Kind::noArea:
      return "the page has no area";
    case Kind::tooLarge:
      return has(p, 4) ? "the page image would be " + figure(p, 0) + " x " + figure(p, 1) +
                             " pixels, more than the writer takes (" + figure(p, 2) + " pixels, " +
                             figure(p, 3) + " per side)"
                       : "the page image would be larger than the writer takes";
    case Kind::pageTooLargeToDraw:
      return has(p, 3) ? "the page image would be " + figure(p, 0) + " x " + figure(p, 1) +
                             " pixels, cut from a page larger than the rasteriser draws (" +
                             figure(p, 2) + " pixels per side)"
                       : "the page is larger than the rasteriser draws";
    case Kind::noImage:
      return "the rasteriser gave no image";
    case Kind::imageNotWritten:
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
      if (!has(p, 1)) return "the page renderer crashed" + inParentheses(p.detail);
      return "the page renderer crashed (signal " + figure(p, 0) +
             (p.detail.empty() ? std::string() : ", " + p.detail) + ")";
    case Kind::helperExited:
      return "the page renderer ended" +
             (has(p, 1) ? " (exit code " + figure(p, 0) + ")" : std::string());
    case Kind::helperEnded:
      return "the page renderer ended";
    case Kind::helperStartTimeout:
      return has(p, 1) ? "the page renderer did not start within " + limitText(p.figure(0))
                       : "the page renderer did not start in time";
    case Kind::helperTimeout:
      return has(p, 1) ? "the page renderer took longer than " + limitText(p.figure(0))
                       : "the page renderer took too long";
    case Kind::helperMemory:
      return has(p, 1) ? "the page renderers needed more than " + figure(p, 0) + " MB together"
                       : "the page renderers needed more memory than they may use";
    case Kind::fileEndsHelpers:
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
      if (!has(p, 1)) return "few cores";
      return figure(p, 0) +
             (pluralForm(static_cast<int>(p.figure(0))) == PluralForm::one ? " core" : " cores");
    case Kind::tooLargeForHelpers: {
      const std::string file = p.path.empty() ? std::string("the file") : p.path;
      if (!has(p, 2)) return file + " is too large for the page renderers";
      const auto [size, limit] = sizesApart(p.figure(0), p.figure(1), "bytes");
      return file + " has " + size + ", more than the page renderers take (" + limit + ")";
    }
    case Kind::folderNotCreated:
      return "cannot create " + (p.path.empty() ? std::string("the page-image folder") : p.path) +
             afterColon(p.detail);
    case Kind::folderNotOwned:
      return (p.path.empty() ? std::string("the page-image folder") : p.path) +
             " is not a folder of this user";
    case Kind::failed:
      break;
  }
  return "the page images could not be made" + afterColon(p.detail);
}

std::string KorvoVantorTextNl::pageImageReason(const PageImageProblem& p) const {
  using Kind = PageImageProblemKind;
  switch (p.kind) {
    case Kind::notRegularFile:
      return notARegularFile();
    case Kind::fileNotFound:
      return "bestand niet gevonden";
    case Kind::fileUnreadable:
      return "het bestand kan niet worden gelezen";
    case Kind::readerRefused:
      return unreadable(p.detail);
    case Kind::needsPassword:
      return encrypted();
    case Kind::unsupportedSecurity:
      return "niet-ondersteunde beveiligingsmethode";
    case Kind::invalidFileFormat:
      return "ongeldige bestandsindeling";
    case Kind::cannotOpen:
      return "het document kan niet worden geopend";
    case Kind::pageCountMismatch:
      return has(p, 2)
                 ? "de lezer vindt " + figure(p, 0) + " pagina's, de rasteraar " + figure(p, 1)
                 : "de lezer en de rasteraar vinden verschillende pagina's";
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
      return (p.path.empty() ? std::string("de paginarenderer") : p.path) +
             " is niet ge\u00efnstalleerd";
    case Kind::helperNotStarted:
      return "de paginarenderer" + (p.path.empty() ? std::string() : " " + p.path) +
             " kon niet worden gestart" + afterColon(p.detail);
    case Kind::noSocket:
      return "geen kanaal" + afterColon(p.detail);
    case Kind::noHelperLeft:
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
      return "kan " + (p.path.empty() ? std::string("de map voor paginabeelden") : p.path) +
             " niet aanmaken" + afterColon(p.detail);
    case Kind::folderNotOwned:
      return (p.path.empty() ? std::string("de map voor paginabeelden") : p.path) +
             " is geen map van deze gebruiker";
    case Kind::failed:
      break;
  }
  return "de paginabeelden konden niet worden gemaakt" + afterColon(p.detail);
}

std::string KorvoVantorTextEn::dropFileHere(int count) const {
  switch (pluralForm(count)) {
    case PluralForm::zero:
      return "Do not drop files here";
    case PluralForm::one:
      return "Drop file here";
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
// line they are worded in Dutch, the numbers and the file's own names
// (object numbers, keys) kept. A wording the table does not know stays as
// the reader gave it.
std::string readerDetailNl(const std::string& detail) {
  static const std::string rebuilt =
      "; de objecttabel is opnieuw opgebouwd door het bestand te doorzoeken";
  static const std::pair<std::regex, std::string> wordings[] = {
      {std::regex(
           R"(^no cross-reference table; the object table was rebuilt by scanning the file$)"),
       "geen kruisverwijzingstabel" + rebuilt},
      {std::regex(
           R"(^cross-reference table damaged: startxref points at byte (\d+), where no )"
           R"(cross-reference section is; the object table was rebuilt by scanning the file$)"),
       "kruisverwijzingstabel beschadigd: startxref wijst naar byte $1, waar geen "
       "kruisverwijzingssectie staat" +
           rebuilt},
      {std::regex(R"(^cross-reference table damaged: 1 entry does not lead to its object \(first: )"
                  R"(object (\d+ \d+) at byte (\d+) is at byte (\d+)\); the object table was )"
                  R"(rebuilt by scanning the file$)"),
       "kruisverwijzingstabel beschadigd: 1 verwijzing leidt niet naar haar object (object $1 "
       "staat niet op byte $2 maar op byte $3)" +
           rebuilt},
      {std::regex(R"(^cross-reference table damaged: 1 entry does not lead to its object \(first: )"
                  R"(object (\d+ \d+) at byte (\d+) is not in the file\); the object table was )"
                  R"(rebuilt by scanning the file$)"),
       "kruisverwijzingstabel beschadigd: 1 verwijzing leidt niet naar haar object (object $1 "
       "op byte $2 staat niet in het bestand)" +
           rebuilt},
      {std::regex(R"(^cross-reference table damaged: (\d+) entries do not lead to their objects )"
                  R"(\(first: object (\d+ \d+) at byte (\d+) is at byte (\d+)\); the object table )"
                  R"(was rebuilt by scanning the file$)"),
       "kruisverwijzingstabel beschadigd: $1 verwijzingen leiden niet naar hun object (eerste: "
       "object $2 staat niet op byte $3 maar op byte $4)" +
           rebuilt},
      {std::regex(
           R"(^cross-reference table damaged: (\d+) entries do not lead to their objects )"
           R"(\(first: object (\d+ \d+) at byte (\d+) is not in the file\); the object table )"
           R"(was rebuilt by scanning the file$)"),
       "kruisverwijzingstabel beschadigd: $1 verwijzingen leiden niet naar hun object (eerste: "
       "object $2 op byte $3 staat niet in het bestand)" +
           rebuilt},
      {std::regex(R"(^page tree declares (\d+) pages \(/Count\) but (\d+) were found$)"),
       "de paginaboom noemt $1 pagina's (/Count), maar er zijn er $2 gevonden"},
      {std::regex(R"(^page tree entry (.*) is no reference; skipped$)"),
       "item $1 van de paginaboom is geen verwijzing en is overgeslagen"},
      {std::regex(R"(^page (\d+ \d+ R): malformed /(\w+) (.*) ignored$)"),
       "pagina $1: ongeldige /$2 $3 genegeerd"},
      {std::regex(R"(^page (\d+ \d+ R): /Rotate (-?\d+) is no multiple of 90; read as (\d+)$)"),
       "pagina $1: /Rotate $2 is geen veelvoud van 90, gelezen als $3"},
      {std::regex(R"(^page (\d+ \d+ R): /Rotate (.*) read as 0$)"),
       "pagina $1: /Rotate $2 gelezen als 0"},
      {std::regex(R"(^no page boxes found$)"), "geen paginakaders gevonden"},
  };
  // The run adds how many more the reader repaired: "; +2".
  std::smatch more;
  std::string first = detail;
  std::string rest;
  if (std::regex_search(detail, more, std::regex(R"(; \+\d+$)"))) {
    first = more.prefix();
    rest = more.str();
  }
  for (const auto& [english, dutch] : wordings) {
    if (std::regex_match(first, english)) return std::regex_replace(first, english, dutch) + rest;
  }
  return detail;
}

}  // namespace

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
      return none + "; het eerder toegevoegde bestand blijft staan";
    default:
      return none + "; de " + std::to_string(keptFiles) +
             " eerder toegevoegde bestanden blijven staan";
  }
}

std::string KorvoVantorTextEn::cannotWrite(pkg_core::FileOutputStep step,
                                           const std::string& why) const {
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
  const std::string language = locale.substr(0, locale.find_first_of("_-"));
  if (language == "en") return std::make_shared<KorvoVantorTextEn>();
  if (language == "nl") return std::make_shared<KorvoVantorTextNl>();
  throw std::invalid_argument(
      "KorvoVantorText.delegate failed to load unsupported locale \"" + locale +
      "\". This is likely an issue with the generator of the localisation classes.");
}

}  // namespace ardentis
