/*
 * Supplies the four texts of the feedback interface in each language of a fixed table. The install
 * function reads the system's preferred language and registers the delegate on a host widget;
 * widgets then reach their texts through FeedbackLocalizations::of. The delegate accepts every
 * locale and picks a row by language code alone, with the first row, English, standing in for
 * languages the table lacks. The text objects hold no state, so one shared instance per language
 * serves all callers.
 */
#include "tp_feedback/feedback_localizations.h"

#include <QLocale>

#include "pkg_core/debug_print.h"

namespace tp_feedback {
namespace {

// Decodes a zero-terminated UTF-8 literal. The u8 prefix fixes the bytes as UTF-8 whatever the
// compiler's execution character set is, and the cast is needed only because char8_t is a type
// distinct from char; reading bytes through char is allowed.
QString fromU8(const char8_t* text) {
  return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// These texts double as the fallback for languages without a row, because load takes the front of
// the table and this class stands there.
class EnFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"What's wrong?"); }
  QString navigate() const override { return fromU8(u8"Navigate"); }
  QString draw() const override { return fromU8(u8"Draw"); }
  QString submitButtonText() const override { return fromU8(u8"Submit"); }
};

// A further language takes two steps: a class like this one, overriding all four texts, and a row
// in textsByLanguage. Without the row the class is never found.
class DeFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override {
    return fromU8(u8"Was können wir besser machen?");
  }
  QString navigate() const override { return fromU8(u8"Navigieren"); }
  QString draw() const override { return fromU8(u8"Malen"); }
  QString submitButtonText() const override { return fromU8(u8"Abschicken"); }
};

class FrFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override {
    return fromU8(u8"Expliquez-nous votre problème");
  }
  QString navigate() const override { return fromU8(u8"Naviguer"); }
  QString draw() const override { return fromU8(u8"Dessiner"); }
  QString submitButtonText() const override { return fromU8(u8"Envoyer"); }
};

// The strings are stored in reading order, first letter first, although an editor may show them
// from right to left. Nothing here sets a layout direction; that is left to the widgets.
class ArFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"ما هي مشكلتك؟"); }
  QString navigate() const override { return fromU8(u8"إنتقال"); }
  QString draw() const override { return fromU8(u8"ارسم"); }
  QString submitButtonText() const override { return fromU8(u8"إرسال"); }
};

class RuFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"Опишите проблему"); }
  QString navigate() const override { return fromU8(u8"Навигация"); }
  QString draw() const override { return fromU8(u8"Рисование"); }
  QString submitButtonText() const override { return fromU8(u8"Отправить"); }
};

class SvFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"Vad är fel?"); }
  QString navigate() const override { return fromU8(u8"Navigera"); }
  QString draw() const override { return fromU8(u8"Rita"); }
  QString submitButtonText() const override { return fromU8(u8"Skicka"); }
};

class UkFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"Опишіть проблему"); }
  QString navigate() const override { return fromU8(u8"Навігація"); }
  QString draw() const override { return fromU8(u8"Малювання"); }
  QString submitButtonText() const override { return fromU8(u8"Відправити"); }
};

class TrFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"Sorun nedir?"); }
  QString navigate() const override { return fromU8(u8"Gezin"); }
  QString draw() const override { return fromU8(u8"Çiz"); }
  QString submitButtonText() const override { return fromU8(u8"Gönder"); }
};

// Region and script play no part in the lookup, so zh-CN and zh-TW both get these simplified
// characters.
class ZhFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override {
    return fromU8(u8"敬请留下您宝贵的意见和建议：");
  }
  QString navigate() const override { return fromU8(u8"导航"); }
  QString draw() const override { return fromU8(u8"涂鸦"); }
  QString submitButtonText() const override { return fromU8(u8"提交"); }
};

class PlFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"Co poszło nie tak?"); }
  QString navigate() const override { return fromU8(u8"Nawiguj"); }
  QString draw() const override { return fromU8(u8"Rysuj"); }
  QString submitButtonText() const override { return fromU8(u8"Wyślij"); }
};

// One set of texts serves both pt-PT and pt-BR, since only "pt" is compared.
class PtFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"Qual o problema?"); }
  QString navigate() const override { return fromU8(u8"Navegar"); }
  QString draw() const override { return fromU8(u8"Desenhar"); }
  QString submitButtonText() const override { return fromU8(u8"Enviar"); }
};

class JaFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"何がありましたか？"); }
  QString navigate() const override { return fromU8(u8"ナビゲート"); }
  QString draw() const override { return fromU8(u8"描く"); }
  QString submitButtonText() const override { return fromU8(u8"送信"); }
};

class ElFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  // The closing semicolon is the Greek question mark, so it belongs to the sentence.
  QString feedbackDescriptionText() const override { return fromU8(u8"Τι πρόβλημα υπάρχει;"); }
  QString navigate() const override { return fromU8(u8"Πλοήγηση"); }
  QString draw() const override { return fromU8(u8"Σχεδίαση"); }
  QString submitButtonText() const override { return fromU8(u8"Υποβολή"); }
};

class BgFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"текст на описанието"); }
  QString navigate() const override { return fromU8(u8"Навигиране"); }
  QString draw() const override { return fromU8(u8"Нарисувай"); }
  QString submitButtonText() const override { return fromU8(u8"Подчинение"); }
};

class NlFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"Wat is er mis?"); }
  QString navigate() const override { return fromU8(u8"Navigeren"); }
  QString draw() const override { return fromU8(u8"Tekenen"); }
  QString submitButtonText() const override { return fromU8(u8"Verzenden"); }
};

class EsFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"¿Cuál es el problema?"); }
  QString navigate() const override { return fromU8(u8"Navegar"); }
  QString draw() const override { return fromU8(u8"Dibujar"); }
  QString submitButtonText() const override { return fromU8(u8"Enviar"); }
};

class FaFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"چه مشکلی پیش آمده ؟"); }
  QString navigate() const override { return fromU8(u8"پیمایش"); }
  QString draw() const override { return fromU8(u8"رسم"); }
  QString submitButtonText() const override { return fromU8(u8"تایید"); }
};

class BnFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"সমস্যার বিস্তারিত লিখুন"); }
  QString navigate() const override { return fromU8(u8"নেভিগেট"); }
  QString draw() const override { return fromU8(u8"আঁকুন"); }
  QString submitButtonText() const override { return fromU8(u8"জমা দিন"); }
};

class HeFeedbackLocalizations final : public FeedbackLocalizations {
 public:
  QString feedbackDescriptionText() const override { return fromU8(u8"מה הבעיה?"); }
  QString navigate() const override { return fromU8(u8"ניווט"); }
  QString draw() const override { return fromU8(u8"ציור"); }
  QString submitButtonText() const override { return fromU8(u8"שליחה"); }
};

// Returns a pointer into the static table, or null when the language has no row. The table is
// const and lives until the program ends, so the pointer does not dangle while the program runs
// normally. Callers must check for null before using it.
const std::shared_ptr<const FeedbackLocalizations>* findRow(const pkg_core_ui::RVLocale& locale) {
  // RVLocale already reads deprecated codes ("iw") as their current ones.
  for (const auto& row : GlobalFeedbackLocalizationsDelegate::textsByLanguage()) {
    // Only the language code counts, so de-AT finds the "de" row. The comparison is
    // case-sensitive, which is why the keys are lower case. Were a language listed twice, the
    // first row would win.
    if (locale.languageCode() == QLatin1String(row.language)) return &row.texts;
  }
  return nullptr;
}

}  // namespace

const std::vector<GlobalFeedbackLocalizationsDelegate::Row>&
GlobalFeedbackLocalizationsDelegate::textsByLanguage() {
  // Built once, on the first call, and shared from then on; C++ makes that first initialisation
  // thread-safe. English has to remain the first row and the table must not be empty, because load
  // uses front() as its fallback. The order of the other rows has no effect on the result.
  static const std::vector<Row> rows = {
      {"en", std::make_shared<const EnFeedbackLocalizations>()},
      {"de", std::make_shared<const DeFeedbackLocalizations>()},
      {"fr", std::make_shared<const FrFeedbackLocalizations>()},
      {"ar", std::make_shared<const ArFeedbackLocalizations>()},
      {"ru", std::make_shared<const RuFeedbackLocalizations>()},
      {"sv", std::make_shared<const SvFeedbackLocalizations>()},
      {"uk", std::make_shared<const UkFeedbackLocalizations>()},
      {"tr", std::make_shared<const TrFeedbackLocalizations>()},
      {"zh", std::make_shared<const ZhFeedbackLocalizations>()},
      {"pl", std::make_shared<const PlFeedbackLocalizations>()},
      {"pt", std::make_shared<const PtFeedbackLocalizations>()},
      {"ja", std::make_shared<const JaFeedbackLocalizations>()},
      {"el", std::make_shared<const ElFeedbackLocalizations>()},
      {"bg", std::make_shared<const BgFeedbackLocalizations>()},
      {"nl", std::make_shared<const NlFeedbackLocalizations>()},
      {"es", std::make_shared<const EsFeedbackLocalizations>()},
      {"fa", std::make_shared<const FaFeedbackLocalizations>()},
      {"bn", std::make_shared<const BnFeedbackLocalizations>()},
      {"he", std::make_shared<const HeFeedbackLocalizations>()},
  };
  return rows;
}

// Answers true even for a language without a row, because load can serve any locale. A miss only
// leaves a debug message: "it" is reported here and then gets the English texts.
bool GlobalFeedbackLocalizationsDelegate::isSupported(const pkg_core_ui::RVLocale& locale) const {
  if (!findRow(locale)) {
    pkg_core::debugPrint(("The locale " + locale.toString() +
                          " is not supported, falling back to english translations")
                             .toStdString());
  }
  return true;
}

// Does its own lookup, so it does not depend on isSupported having been called first. The returned
// pointer shares ownership with the table and is never null.
std::shared_ptr<const FeedbackLocalizations> GlobalFeedbackLocalizationsDelegate::load(
    const pkg_core_ui::RVLocale& locale) const {
  const auto* row = findRow(locale);
  return row ? *row : textsByLanguage().front().texts;
}

// The context has to be an object from which the installed texts can be reached. The overlay
// installs them on its area widget and looks them up from that same widget.
const FeedbackLocalizations& FeedbackLocalizations::of(const QObject* context) {
  return pkg_core_ui::RVLocalizations::of<FeedbackLocalizations>(context);
}

// Takes the first of the user's preferred languages and falls back to the system locale's name if
// that list is empty. Later preferences are not tried: with Italian first and German second the
// result is Italian, which the table then answers in English.
pkg_core_ui::RVLocale FeedbackLocalization::platformLocale() {
  const QStringList preferred = QLocale::system().uiLanguages();
  const QString first = preferred.isEmpty() ? QLocale::system().name() : preferred.first();
  // "C" is Qt's name for the neutral locale, which names no real language, so it is treated like
  // an empty name and becomes English.
  if (first.isEmpty() || first == "C") return pkg_core_ui::RVLocale("en");
  return pkg_core_ui::RVLocale::parse(first);
}

// The system language is read at the moment of this call. The overlay calls it once, while its
// widget is being constructed.
pkg_core_ui::RVLocalizations* FeedbackLocalization::install(QWidget* host) {
  return pkg_core_ui::RVLocalizations::install(
      host, platformLocale(), {std::make_shared<GlobalFeedbackLocalizationsDelegate>()});
}

}  // namespace tp_feedback
