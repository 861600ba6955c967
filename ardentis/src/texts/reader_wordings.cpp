/*
 * Puts a PDF reader's English lines into Dutch and tells whether a line names a repair, by
 * matching each line against an ordered table of patterns. On first use the table is cut into
 * segments, which are kept from then on. dutchOf tries the rows from the top, matchFrom checks one
 * row by backtracking and collects the text behind each placeholder, and filled sets those texts
 * into the Dutch. The first two call each other: a {d} placeholder sends its part of the line back
 * through dutchOf, one level deeper. The order of the rows decides both the wording and the repair
 * flag.
 */
#include "texts/reader_wordings.h"

#include <array>
#include <cctype>
#include <vector>

namespace ardentis {
namespace {

// Rows that share a beginning: the more particular first, since the first
// row a line matches is its wording.
constexpr ReaderWording wordings[] = {
    // The object table (scan, streams, object streams).
    {"File is encrypted", "Bestand is versleuteld", false},
    {"trailer at {n}: {d}", "trailer op byte {1}: {2}"},
    {"unhandled: {n} delimiter tokens outside objects skipped",
     "niet verwerkt: {1} scheidingstekens buiten objecten overgeslagen"},
    {"object number out of range: {t} obj at {n}",
     "objectnummer buiten bereik: {1} obj op byte {2}"},
    {"{t} obj at {n}: no \"endobj\"", "{1} obj op byte {2}: geen \"endobj\""},
    {"{t} obj at {n}: /Length {n} does not end at \"endstream\"; searching for it",
     "{1} obj op byte {2}: /Length {3} eindigt niet bij \"endstream\"; het einde van de stroom "
     "wordt gezocht"},
    {"{t} obj at {n}: stream without \"endstream\"",
     "{1} obj op byte {2}: stroom zonder \"endstream\""},
    {"{t} obj at {n}: {d}", "{1} obj op byte {2}: {3}"},
    {"object {r}: /Length {n} does not end at \"endstream\"; kept the searched end",
     "object {1}: /Length {2} eindigt niet bij \"endstream\"; het gevonden einde is aangehouden"},
    {"object {r}: {d}", "object {1}: {2}"},
    // An object stream that holds nothing is no damage; one that declares
    // objects and holds no data lost them. Either is told by one line.
    {"NO DATA PRESENT", "GEEN GEGEVENS AANWEZIG", false},
    {"object stream {r} holds no data for the objects it declares (/N {n})",
     "objectstroom {1} bevat geen gegevens voor de objecten die ze noemt (/N {2})"},
    {"object stream {r}: more than {n} objects; the rest ignored",
     "objectstroom {1}: meer dan {2} objecten; de rest is genegeerd"},
    {"object stream {r}: entry {n} at {n} out of range",
     "objectstroom {1}: item {2} op {3} buiten bereik"},
    {"object stream {r}: {d}", "objectstroom {1}: {2}"},
    {"more than {n} objects", "meer dan {1} objecten"},
    {"further messages suppressed (limit {n})", "verdere meldingen weggelaten (limiet {1})", false},
    {"decoded data exceeds the document limit of {n} bytes",
     "gedecodeerde gegevens overschrijden de documentlimiet van {1} bytes"},
    {"decoded data held exceeds the document's memory allowance of {n} bytes",
     "vastgehouden gedecodeerde gegevens overschrijden de geheugenruimte van het document van {1} "
     "bytes"},
    {"too many objects: they exceed the object table's allowance of {n} bytes",
     "te veel objecten: ze overschrijden de ruimte van de objecttabel van {1} bytes"},

    // Values.
    {"{t} holds a value nested deeper than {n}; that value read as null",
     "{1} bevat een waarde die dieper genest is dan {2} niveaus; die waarde is gelezen als null"},
    {"a value nested deeper than {n}; that value read as null",
     "een waarde die dieper genest is dan {1} niveaus; die waarde is gelezen als null"},
    {"{t} holds a value larger than {n} bytes; that value read as null",
     "{1} bevat een waarde groter dan {2} bytes; die waarde is gelezen als null"},
    {"a value larger than {n} bytes; that value read as null",
     "een waarde groter dan {1} bytes; die waarde is gelezen als null"},
    {"unexpected token '{t}' at {n}", "onverwacht teken '{1}' op {2}"},
    {"dictionary not closed at the end of the input",
     "woordenboek niet gesloten aan het einde van de invoer"},
    {"stray '{t}' in a dictionary at {n}", "losse '{1}' in een woordenboek op {2}"},
    {"dictionary not closed before '{t}'", "woordenboek niet gesloten voor '{1}'"},
    {"key expected at {n}", "sleutel verwacht op {1}"},
    {"array not closed at the end of the input", "reeks niet gesloten aan het einde van de invoer"},
    {"array not closed before '>>'", "reeks niet gesloten voor '>>'"},
    {"array not closed before '{t}'", "reeks niet gesloten voor '{1}'"},

    // Stream filters.
    {"Unsupported filter:/{t}", "Niet-ondersteund filter:/{1}"},
    {"FlateDecode output exceeds the stream limit of {n} bytes",
     "FlateDecode-uitvoer overschrijdt de stroomlimiet van {1} bytes"},
    {"LZWDecode output exceeds the stream limit of {n} bytes",
     "LZWDecode-uitvoer overschrijdt de stroomlimiet van {1} bytes"},
    {"RunLengthDecode output exceeds the stream limit of {n} bytes",
     "RunLengthDecode-uitvoer overschrijdt de stroomlimiet van {1} bytes"},
    {"ASCII85Decode output exceeds the stream limit of {n} bytes",
     "ASCII85Decode-uitvoer overschrijdt de stroomlimiet van {1} bytes"},
    {"ASCIIHexDecode output exceeds the stream limit of {n} bytes",
     "ASCIIHexDecode-uitvoer overschrijdt de stroomlimiet van {1} bytes"},
    {"inflate could not start", "inflate kon niet starten"},
    {"FlateDecode: data ends before the end of the deflate stream",
     "FlateDecode: de gegevens houden op voor het einde van de deflate-stroom"},
    {"FlateDecode: inflate failed", "FlateDecode: inflate mislukt"},
    // zlib's own words stay as they are, inside a Dutch frame.
    {"FlateDecode: {t}", "FlateDecode: beschadigde gegevens ({1})"},
    {"LZWDecode: invalid first code {n}", "LZWDecode: ongeldige eerste code {1}"},
    {"LZWDecode: invalid code {n}", "LZWDecode: ongeldige code {1}"},
    {"ASCIIHexDecode: illegal character {n}", "ASCIIHexDecode: ongeldig teken {1}"},
    {"Illegal character `{n}` in ASCII85DecodeFile", "Ongeldig teken `{1}` in ASCII85DecodeFile"},
    {"ASCII85Decode: group out of range", "ASCII85Decode: groep buiten bereik"},
    {"predictor parameters out of range", "predictorparameters buiten bereik"},
    {"TIFF predictor with {n} bits per component is not supported",
     "TIFF-predictor met {1} bits per component wordt niet ondersteund"},
    {"predictor row longer than the data", "predictorrij langer dan de gegevens"},
    {"unknown PNG row filter {n}", "onbekend PNG-rijfilter {1}"},

    // Cross-reference data.
    {"cross-reference stream {r}: bad /W", "kruisverwijzingsstroom {1}: ongeldige /W"},
    {"cross-reference stream {r}: {d}", "kruisverwijzingsstroom {1}: {2}"},
    {"more than {n} cross-reference sections; the rest ignored",
     "meer dan {1} kruisverwijzingssecties; de rest is genegeerd"},
    {"no cross-reference table; the object table was rebuilt by scanning the file",
     "geen kruisverwijzingstabel; de objecttabel is opnieuw opgebouwd door het bestand te "
     "doorzoeken"},
    {"cross-reference table damaged: startxref points at byte {n}, where no cross-reference "
     "section is; the object table was rebuilt by scanning the file",
     "kruisverwijzingstabel beschadigd: startxref wijst naar byte {1}, waar geen "
     "kruisverwijzingssectie staat; de objecttabel is opnieuw opgebouwd door het bestand te "
     "doorzoeken"},
    {"cross-reference table damaged: 1 entry does not lead to its object (first: object {n} {n} "
     "at byte {n} is at byte {n}); the object table was rebuilt by scanning the file",
     "kruisverwijzingstabel beschadigd: 1 verwijzing leidt niet naar haar object (object {1} {2} "
     "staat niet op byte {3} maar op byte {4}); de objecttabel is opnieuw opgebouwd door het "
     "bestand te doorzoeken"},
    {"cross-reference table damaged: 1 entry does not lead to its object (first: object {n} {n} "
     "at byte {n} is not in the file); the object table was rebuilt by scanning the file",
     "kruisverwijzingstabel beschadigd: 1 verwijzing leidt niet naar haar object (object {1} {2} "
     "op byte {3} staat niet in het bestand); de objecttabel is opnieuw opgebouwd door het "
     "bestand te doorzoeken"},
    {"cross-reference table damaged: {n} entries do not lead to their objects (first: object {n} "
     "{n} at byte {n} is at byte {n}); the object table was rebuilt by scanning the file",
     "kruisverwijzingstabel beschadigd: {1} verwijzingen leiden niet naar hun object (eerste: "
     "object {2} {3} staat niet op byte {4} maar op byte {5}); de objecttabel is opnieuw "
     "opgebouwd door het bestand te doorzoeken"},
    {"cross-reference table damaged: {n} entries do not lead to their objects (first: object {n} "
     "{n} at byte {n} is not in the file); the object table was rebuilt by scanning the file",
     "kruisverwijzingstabel beschadigd: {1} verwijzingen leiden niet naar hun object (eerste: "
     "object {2} {3} op byte {4} staat niet in het bestand); de objecttabel is opnieuw "
     "opgebouwd door het bestand te doorzoeken"},

    // The page tree and the pages.
    {"page tree entry {t} is no reference; skipped",
     "item {1} van de paginaboom is geen verwijzing en is overgeslagen"},
    {"page tree meets {r} twice (cycle or shared node)",
     "de paginaboom komt {1} twee keer tegen (kringloop of gedeelde knoop)"},
    {"page tree deeper than {n}", "paginaboom dieper dan {1} niveaus"},
    {"more than {n} pages", "meer dan {1} pagina's"},
    {"could not parse any pages", "kon geen pagina's lezen", false},
    {"page tree declares {n} pages (/Count) but 1 were found",
     "de paginaboom noemt {1} pagina's (/Count), maar er is er 1 gevonden"},
    {"page tree declares {n} pages (/Count) but {n} were found",
     "de paginaboom noemt {1} pagina's (/Count), maar er zijn er {2} gevonden"},
    {"page {r}: malformed /{t} {t} ignored", "pagina {1}: ongeldige /{2} {3} genegeerd"},
    {"page {r}: /Rotate {n} is no multiple of 90; read as {n}",
     "pagina {1}: /Rotate {2} is geen veelvoud van 90, gelezen als {3}"},
    {"page {r}: /Rotate {t} read as 0", "pagina {1}: /Rotate {2} gelezen als 0"},
    {"no page boxes found", "geen paginakaders gevonden"},

    // Page content (a view's, never the run's: the run reads no content).
    {"page {r}: {d}; the rest of the document's content is not read (content incomplete from "
     "page {n})",
     "pagina {1}: {2}; de rest van de inhoud van het document is niet gelezen (inhoud "
     "onvolledig vanaf pagina {3})"},
    {"page {r}: {d} (content incomplete from page {n})",
     "pagina {1}: {2} (inhoud onvolledig vanaf pagina {3})"},
    {"page {r}: {d}", "pagina {1}: {2}"},
    {"more than {n} bytes of paths and colours kept (memory limit)",
     "meer dan {1} bytes aan paden en kleuren bewaard (geheugenlimiet)"},
    {"content stream {r} decodes to more than {n} bytes (stream limit)",
     "inhoudsstroom {1} levert gedecodeerd meer dan {2} bytes op (limiet voor stromen)"},
    {"more than {n} bytes of content (content byte budget)",
     "meer dan {1} bytes inhoud (budget voor inhoud)"},
    {"more than {n} content operators (operator budget)",
     "meer dan {1} inhoudsoperatoren (budget voor operatoren)"},
    {"Unclosed path (no fill/stroke)", "Open pad (geen vulling of lijn)"},
    {"Unclosed stack (no fill/stroke)", "Open stapel (geen vulling of lijn)"},
    {"operands of \"{t}\" longer than {n} bytes (operand limit); skipped",
     "operanden van \"{1}\" langer dan {2} bytes (limiet voor operanden); overgeslagen"},
    {"ExtGState \"{t}\" not found.", "ExtGState \"{1}\" niet gevonden."},
    {"q nested deeper than {n} (graphics state limit); further levels are not saved",
     "q dieper genest dan {1} (limiet voor grafische toestanden); verdere niveaus worden niet "
     "bewaard"},
    {"Q without a q; ignored", "Q zonder q; genegeerd"},
    {"Q in form {r} without a q; ignored", "Q in formulier {1} zonder q; genegeerd"},
    {"unhandled: as9d87fas78dfa6s5fas-0f0-a=sd", "niet verwerkt: as9d87fas78dfa6s5fas-0f0-a=sd"},
    {"unhandled: asd;lkjklasd;j fkl;jasd;kjasdklsadkl",
     "niet verwerkt: asd;lkjklasd;j fkl;jasd;kjasdklsadkl"},
    {"unhandled: a90sd8f09asdf890asd8f7sf786", "niet verwerkt: a90sd8f09asdf890asd8f7sf786"},
    {"unhandled: {t} (no refId)", "niet verwerkt: {1} (geen refId)"},
    {"form {r} draws itself (form recursion); not drawn again",
     "formulier {1} tekent zichzelf (formulierrecursie); niet opnieuw getekend"},
    {"forms nested deeper than {n} (form limit); {r} not drawn",
     "formulieren dieper genest dan {1} (limiet voor formulieren); {2} niet getekend"},
    {"TODO: colorspace", "TODO: kleurruimte"},
    {"more than {n} resource dictionaries (resource limit); the rest not read",
     "meer dan {1} hulpbronwoordenboeken (limiet voor hulpbronnen); de rest niet gelezen"},
    {"form {r} names itself in its resources; not walked again",
     "formulier {1} noemt zichzelf in zijn hulpbronnen; niet opnieuw doorlopen"},
    {"asdfasdfasdfasdf asdfasd fasdf asdfasdf asdfasdf ",
     "asdfasdfasdfasdf asdfasd fasdf asdfasdf asdfasdf "},
    {"content: unbalanced \"]\" or \")\" before: {t}",
     "inhoud: ongepaarde \"]\" of \")\" voor: {1}"},
    {"content: no operator: {t}", "inhoud: geen operator: {1}"},
    {"content: \"{t}\" needs {n} numbers, got: {t}",
     "inhoud: \"{1}\" heeft {2} getallen nodig, gekregen: {3}"},
    {"content: \"{t}\" needs {n} points, got: {t}",
     "inhoud: \"{1}\" heeft {2} punten nodig, gekregen: {3}"},
    {"NotImplementedException: message={t}", "niet ondersteund: {1}"},

    // Image dumps, a diagnostic of the reader's own tools.
    {"image dump skipped: {t} is not a private folder of this user",
     "beelddump overgeslagen: {1} is geen eigen map van deze gebruiker", false},
    {"\tcreate: {t}", "\taanmaken: {1}", false},
    {"\texists: {t}", "\tbestaat: {1}", false},
    {"image dump failed: {t}", "beelddump mislukt: {1}", false},

    // Why a file could not be read at all.
    {"the file could not be read: {t}", "het bestand kon niet worden gelezen: {1}"},
    {"the file could not be parsed: out of memory",
     "het bestand kon niet worden ontleed: onvoldoende geheugen"},
    {"the file could not be parsed: {d}", "het bestand kon niet worden ontleed: {1}"},
    {"the file could not be parsed: {t}", "het bestand kon niet worden ontleed: {1}"},
    {"out of memory", "onvoldoende geheugen"},
    {"no pages found in the file (no document catalog)",
     "geen pagina's gevonden in het bestand (geen documentcatalogus)", false},
    {"no pages found in the file", "geen pagina's gevonden in het bestand", false},
    {"the file needs a password", "het bestand heeft een wachtwoord nodig", false},
    {"the file is encrypted ({t})", "het bestand is versleuteld ({1})", false},
};

// What one segment of a pattern accepts. A literal must stand in the line as it is; number and ref
// have one possible length at a given place, while text and detail try several, so only those two
// make matchFrom backtrack.
enum class Part { literal, number, ref, text, detail };

// `literal` is filled only for Part::literal and stays empty for a placeholder. It is a view into
// the pattern, so the pattern has to outlive the segments; the table's string literals do.
struct Segment {
  Part part;
  std::string_view literal;
};

// Cuts a pattern from left to right into the segments matchFrom walks. "object {r}: {d}" becomes
// the literal "object ", a ref, the literal ": " and a detail. An empty pattern gives no segments.
std::vector<Segment> segmentsOf(std::string_view pattern) {
  std::vector<Segment> out;
  std::size_t from = 0;
  while (from < pattern.size()) {
    const std::size_t open = pattern.find('{', from);
    // A placeholder is exactly three characters: a brace, one of n, r, t or d, and a closing
    // brace. The length is tested before the characters, so a brace near the end of the pattern
    // reads nothing past it.
    const bool placeholder =
        open != std::string_view::npos && open + 2 < pattern.size() && pattern[open + 2] == '}' &&
        std::string_view("nrtd").find(pattern[open + 1]) != std::string_view::npos;
    if (!placeholder) {
      if (open == std::string_view::npos) {
        out.push_back({Part::literal, pattern.substr(from)});
        break;
      }
      // A brace that opens no placeholder is text.
      out.push_back({Part::literal, pattern.substr(from, open + 1 - from)});
      // Only the brace itself is passed, so a placeholder may start right after it: "{{n}" gives
      // the literal "{" and then a number.
      from = open + 1;
      continue;
    }
    // No empty literal is stored when a placeholder opens the pattern or directly follows another
    // one.
    if (open > from) out.push_back({Part::literal, pattern.substr(from, open - from)});
    switch (pattern[open + 1]) {
      case 'n':
        out.push_back({Part::number, {}});
        break;
      case 'r':
        out.push_back({Part::ref, {}});
        break;
      case 't':
        out.push_back({Part::text, {}});
        break;
      // Only 'd' gets here, since the placeholder test lets no other letter through. A new letter
      // added to that test without a case of its own would be taken for a detail.
      default:
        out.push_back({Part::detail, {}});
        break;
    }
    from = open + 3;
  }
  return out;
}

// A table row ready for matching. `wording` points into the static table, so it may be handed to
// callers and stays valid while the program runs.
struct Row {
  const ReaderWording* wording;
  std::vector<Segment> segments;
};

// Cuts the patterns on the first call and gives the same rows from then on. The language makes
// that first build run once even when several threads arrive together, and afterwards the rows are
// only read.
const std::vector<Row>& rows() {
  static const std::vector<Row> all = [] {
    std::vector<Row> out;
    // Keeps the table's order, on which the first-match lookup depends.
    for (const ReaderWording& w : wordings) out.push_back({&w, segmentsOf(w.english)});
    return out;
  }();
  return all;
}

// A line nested in another goes this deep at most.
constexpr int maxDepth = 4;

// Declared ahead because matchFrom calls it for a nested line, while it calls matchFrom for its
// rows. A nested call leaves `wording` out, so only the outer line reports its row.
std::optional<std::string> dutchOf(std::string_view line, int depth,
                                   const ReaderWording** wording = nullptr);

// The digits of a whole number at `at` ("-" first allowed); 0 when none.
std::size_t numberLength(std::string_view line, std::size_t at) {
  std::size_t end = at;
  if (end < line.size() && line[end] == '-') ++end;
  // Marks where the digits begin, so that a lone "-" counts as no number. For "-12 x" at 0 the
  // digits start at 1, `end` stops at 3 and the length is 3; for "- x" it is 0.
  const std::size_t digits = end;
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
  return end > digits ? end - at : 0;
}

// The length of an object reference at `at`, 0 when there is none: two whole numbers with one
// space between them, then " R". In "12 0 R: bad" at 0, `num` is 2, `gen` is 1, `end` is 4 and the
// result is 6. What follows the R is left to the next segment.
std::size_t refLength(std::string_view line, std::size_t at) {
  const std::size_t num = numberLength(line, at);
  if (num == 0 || at + num >= line.size() || line[at + num] != ' ') return 0;
  const std::size_t gen = numberLength(line, at + num + 1);
  const std::size_t end = at + num + 1 + gen;
  // `end` is at most the line's length, since numberLength counts only characters that are there;
  // substr would throw beyond it.
  if (gen == 0 || line.substr(end, 2) != " R") return 0;
  return end + 2 - at;
}

// Whether segments[i..] match line[at..]; each placeholder's text (a nested
// line's Dutch) goes to its slot in `texts`.
bool matchFrom(const std::vector<Segment>& segments, std::size_t i, std::string_view line,
               std::size_t at, std::size_t slot, std::vector<std::string>& texts, int depth) {
  // The whole line has to be used up. Text left over after the last segment fails this try and
  // sends a text or detail before it on to a longer length.
  if (i == segments.size()) return at == line.size();
  const Segment& s = segments[i];
  // Gives `length` characters to the current placeholder and matches the rest of the pattern
  // behind them. The slot is written before the outcome is known and a later try overwrites it, so
  // `texts` can be relied on only after a match returns true. Literals take no slot, which keeps
  // slot 0 for {1}, slot 1 for {2} and so on.
  auto take = [&](std::size_t length) {
    if (texts.size() <= slot) texts.resize(slot + 1);
    texts[slot] = std::string(line.substr(at, length));
    return matchFrom(segments, i + 1, line, at + length, slot + 1, texts, depth);
  };
  switch (s.part) {
    case Part::literal:
      // `at` never passes the end of the line, so substr does not throw; near the end it gives a
      // shorter piece, which then differs from the literal.
      return line.substr(at, s.literal.size()) == s.literal &&
             matchFrom(segments, i + 1, line, at + s.literal.size(), slot, texts, depth);
    // Takes the whole run of digits or nothing. No shorter run is tried, so a pattern with a
    // literal digit straight after {n} could not match.
    case Part::number: {
      const std::size_t length = numberLength(line, at);
      return length > 0 && take(length);
    }
    case Part::ref: {
      const std::size_t length = refLength(line, at);
      return length > 0 && take(length);
    }
    // Shortest first, growing by one character until the rest of the pattern fits. For "{t} obj at
    // {n}: no "endobj"" and the line "1 0 obj at 20: no "endobj"", the tries "", "1" and "1 " fail
    // on the literal " obj at "; "1 0" passes and leaves 20 for {n}. A {t} that ends its pattern
    // grows to the end of the line.
    case Part::text:
      for (std::size_t length = 0; at + length <= line.size(); ++length) {
        if (take(length)) return true;
      }
      return false;
    case Part::detail:
      // Stops the recursion: the outer line is depth 0, and a line at depth 4 may not hold
      // another. Only this row fails then; later rows are still tried, so the line can yet match
      // one without {d}.
      if (depth >= maxDepth) return false;
      // Starts at 1, so an empty detail is no match. When {d} ends the pattern, only the length
      // that reaches the end of the line gets past take, and a single nested lookup is made.
      for (std::size_t length = 1; at + length <= line.size(); ++length) {
        // The rest first: a nested line is looked up only where the rest fits.
        if (!take(length)) continue;
        // A detail that no row knows does not count, and the search goes on to a longer one. If
        // none is known the row fails, so "object 7 0 R: " before an unknown text gives no
        // half-translated line. A later row with {t} in that place can still take such a text, as
        // "the file could not be parsed: {t}" does.
        if (auto dutch = dutchOf(line.substr(at, length), depth + 1)) {
          // take left the English in this slot. The other slots keep what the rest of the pattern
          // put there, because the nested lookup works on texts of its own.
          texts[slot] = std::move(*dutch);
          return true;
        }
      }
      return false;
  }
  return false;
}

// Copies the Dutch and replaces {1} by the text in slot 0, {2} by that in slot 1 and so on. One
// digit is read, so a wording can name at most nine texts. An inserted text is not scanned again:
// a "{2}" in the file's own text comes out as it went in.
std::string filled(std::string_view dutch, const std::vector<std::string>& texts) {
  std::string out;
  for (std::size_t i = 0; i < dutch.size(); ++i) {
    if (dutch[i] == '{' && i + 2 < dutch.size() && dutch[i + 2] == '}' &&
        std::isdigit(static_cast<unsigned char>(dutch[i + 1]))) {
      // '1' becomes 0. A "{0}" wraps round to a huge index and, like a number above the count of
      // texts, adds nothing.
      const std::size_t index = static_cast<std::size_t>(dutch[i + 1] - '1');
      if (index < texts.size()) out += texts[index];
      // Lands on the closing brace, which the loop's own step then passes.
      i += 2;
      continue;
    }
    out += dutch[i];
  }
  return out;
}

// Stops at the first row that takes the whole line, so "FlateDecode: {t}" has to stand below
// "FlateDecode: inflate failed", which it would match too. For "page 3 0 R: Q without a q; ignored
// (content incomplete from page 2)" the texts are "3 0 R", "Q zonder q; genegeerd" and "2", which
// gives "pagina 3 0 R: Q zonder q; genegeerd (inhoud onvolledig vanaf pagina 2)".
std::optional<std::string> dutchOf(std::string_view line, int depth,
                                   const ReaderWording** wording) {
  std::vector<std::string> texts;
  for (const Row& row : rows()) {
    // Drops what a row that failed half way left behind, so filled sees this row's texts alone.
    texts.clear();
    if (matchFrom(row.segments, 0, line, 0, 0, texts, depth)) {
      // Written only on a match. Otherwise the caller's pointer stays as it was, which
      // readerWordingOf relies on for its nullptr.
      if (wording) *wording = row.wording;
      return filled(row.wording->dutch, texts);
    }
  }
  return std::nullopt;
}

}  // namespace

// A view of the static table itself, in matching order, so the span does not expire.
std::span<const ReaderWording> readerWordings() { return wordings; }

// Goes through the full lookup and drops the Dutch. A line whose {d} part is unknown therefore has
// no wording either, even when its beginning fits a row. The result points into the static table
// and is not the caller's to free.
const ReaderWording* readerWordingOf(std::string_view line) {
  const ReaderWording* wording = nullptr;
  dutchOf(line, 0, &wording);
  return wording;
}

// Starts at depth 0, which leaves room for four levels of nested lines.
std::optional<std::string> readerLineInDutch(std::string_view line) { return dutchOf(line, 0); }

// The flag comes from the outer row alone. "object 7 0 R: File is encrypted" names a repair
// through its row "object {r}: {d}", although "File is encrypted" by itself does not.
bool readerLineNamesRepair(std::string_view line) {
  const ReaderWording* wording = readerWordingOf(line);
  return !wording || wording->repair;
}

}  // namespace ardentis
