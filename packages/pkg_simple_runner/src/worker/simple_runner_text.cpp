/*
 * Chooses the English or Dutch texts for a locale and words the messages that need more than a
 * fixed string. lookupSimpleRunnerText() reduces the locale to a language code and creates the
 * matching class. systemReason() uses the same reduction, so system errors are asked for in the
 * language of the texts.
 */
#include "pkg_simple_runner/simple_runner_text.h"

#include <stdexcept>

#include "pkg_core/system_reason.h"

namespace pkg_simple_runner {
namespace {

// Keeps what precedes the first underscore or hyphen, so nl_NL and nl-BE both give nl; without a
// separator the whole string stays. Case is not changed.
std::string languageCode(const std::string& locale) {
  std::string code = locale.substr(0, locale.find_first_of("_-"));
  // The standard replacements of deprecated language codes.
  if (code == "iw") return "he";
  if (code == "in") return "id";
  if (code == "ji") return "yi";
  if (code == "jw") return "jv";
  if (code == "mo") return "ro";
  return code;
}

}  // namespace

std::string SimpleRunnerText::systemReason(int error) const {
  return pkg_core::systemReason(error, languageCode(localeName()));
}

std::string SimpleRunnerTextEn::logFileNotWritten(const std::string& file,
                                                  std::optional<pkg_core::FileOutputStep> step,
                                                  const std::string& why) const {
  std::string what = why;
  if (step) {
    switch (*step) {
      case pkg_core::FileOutputStep::create:
        what = "cannot create a file beside it: " + why;
        break;
      case pkg_core::FileOutputStep::write:
        what = "cannot write: " + why;
        break;
      case pkg_core::FileOutputStep::replace:
        what = "cannot put it in place: " + why;
        break;
      case pkg_core::FileOutputStep::remove:
        what = "cannot remove: " + why;
        break;
    }
  }
  return "Not written: " + file + " (" + what + ")";
}

std::string SimpleRunnerTextNl::logFileNotWritten(const std::string& file,
                                                  std::optional<pkg_core::FileOutputStep> step,
                                                  const std::string& why) const {
  // A new step needs a case here and in the English version, since a value without one falls back
  // to the bare reason.
  std::string what = why;
  if (step) {
    switch (*step) {
      case pkg_core::FileOutputStep::create:
        what = "kan er geen bestand naast maken: " + why;
        break;
      case pkg_core::FileOutputStep::write:
        what = "kan niet schrijven: " + why;
        break;
      case pkg_core::FileOutputStep::replace:
        what = "kan het niet op zijn plaats zetten: " + why;
        break;
      case pkg_core::FileOutputStep::remove:
        what = "kan niet verwijderen: " + why;
        break;
    }
  }
  return "Niet geschreven: " + file + " (" + what + ")";
}

// There is no fallback language: any code but en and nl throws, an empty locale included.
std::shared_ptr<const SimpleRunnerText> lookupSimpleRunnerText(const std::string& locale) {
  const std::string code = languageCode(locale);
  if (code == "en") return std::make_shared<SimpleRunnerTextEn>();
  if (code == "nl") return std::make_shared<SimpleRunnerTextNl>();
  throw std::invalid_argument(
      "SimpleRunnerText.delegate failed to load unsupported locale \"" + locale +
      "\". This is likely an issue with the generator of the localisation classes.");
}

// Looks at the object's type and not at its locale name; errorWord() relies on this to choose its
// word.
bool isDutch(const SimpleRunnerText& text) {
  return dynamic_cast<const SimpleRunnerTextNl*>(&text) != nullptr;
}

}  // namespace pkg_simple_runner
