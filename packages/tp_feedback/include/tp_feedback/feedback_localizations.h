// The overlay's own four texts in nineteen languages, chosen by the
// platform's locale rather than the application's language.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "pkg_core_ui/rv_localizations.h"

namespace tp_feedback {

class FeedbackLocalizations {
 public:
  virtual ~FeedbackLocalizations() = default;
  virtual QString feedbackDescriptionText() const = 0;
  virtual QString navigate() const = 0;
  virtual QString draw() const = 0;
  virtual QString submitButtonText() const = 0;

  // The texts of the nearest overlay scope; throws std::logic_error outside one.
  static const FeedbackLocalizations& of(const QObject* context);
};

class GlobalFeedbackLocalizationsDelegate
    : public pkg_core_ui::RVLocalizationsDelegate<FeedbackLocalizations> {
 public:
  struct Row {
    const char* language;
    std::shared_ptr<const FeedbackLocalizations> texts;
  };
  // The nineteen languages, English first.
  static const std::vector<Row>& textsByLanguage();

  // Always true; a language without texts is announced on the debug-print hook.
  bool isSupported(const pkg_core_ui::RVLocale& locale) const override;
  // The language's texts, English when it has none.
  std::shared_ptr<const FeedbackLocalizations> load(
      const pkg_core_ui::RVLocale& locale) const override;
  bool shouldReload(const pkg_core_ui::RVLocalizationsDelegateBase&) const override {
    return false;
  }
  QString toString() const { return "DefaultFeedbackLocalizations.delegate(en_EN)"; }
};

// Opens the overlay's localisation scope on `host`, in the platform's locale.
class FeedbackLocalization {
 public:
  static pkg_core_ui::RVLocalizations* install(QWidget* host);
  // The operating system's preferred locale ("en" when it names none).
  static pkg_core_ui::RVLocale platformLocale();
};

}  // namespace tp_feedback
