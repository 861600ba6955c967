#include "texts/korvo_vantor_text.h"

#include <stdexcept>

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

}  // namespace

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

std::string KorvoVantorTextEn::nothingTaken(int keptFiles) const {
  switch (pluralForm(keptFiles)) {
    case PluralForm::zero:
      return "No file was taken";
    case PluralForm::one:
      return "No file was taken; the 1 file taken before stays";
    default:
      return "No file was taken; the " + std::to_string(keptFiles) + " files taken before stay";
  }
}

std::string KorvoVantorTextNl::nothingTaken(int keptFiles) const {
  switch (pluralForm(keptFiles)) {
    case PluralForm::zero:
      return "Er is geen bestand genomen";
    case PluralForm::one:
      return "Er is geen bestand genomen; het eerder genomen bestand blijft";
    default:
      return "Er is geen bestand genomen; de " + std::to_string(keptFiles) +
             " eerder genomen bestanden blijven";
  }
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
