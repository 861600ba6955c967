/*
 * Holds the application's labels and messages in English and Dutch behind one abstract class, so
 * callers get a set from lookupKorvoVantorText and need not know its language. A text added to the
 * base has to be overridden in both final classes, or the one lacking it stays abstract and cannot
 * be created.
 */
#pragma once

#include <memory>
#include <string>

namespace ardentis {

// The application's own texts in one language; stateless, so a run can carry
// the set of the language that was active at Start.
class KorvoVantorText {
 public:
  // Inside the parentheses localeName is the parameter, which hides the member of that name being
  // initialised.
  explicit KorvoVantorText(std::string localeName) : localeName(std::move(localeName)) {}
  virtual ~KorvoVantorText() = default;

  virtual std::string outputFolder() const = 0;
  virtual std::string selectOutputFolder() const = 0;
  virtual std::string openOutputFolder() const = 0;
  virtual std::string options() const = 0;
  virtual std::string duplicatePerPage() const = 0;
  virtual std::string outputPerFile() const = 0;
  // The one text that takes an argument; both languages define it outside the class body.
  virtual std::string dropFileHere(int count) const = 0;
  virtual std::string pagePreviewsCreated() const = 0;

  // Const, so a set keeps its language for life and cannot be assigned over; the sets below hold
  // the bare "en" or "nl", without a country.
  const std::string localeName;
};

class KorvoVantorTextEn final : public KorvoVantorText {
 public:
  KorvoVantorTextEn() : KorvoVantorText("en") {}
  std::string outputFolder() const override { return "Output folder"; }
  std::string selectOutputFolder() const override { return "Select output folder"; }
  std::string openOutputFolder() const override { return "Open output folder"; }
  std::string options() const override { return "Options"; }
  std::string duplicatePerPage() const override { return "Duplicate per page"; }
  std::string outputPerFile() const override { return "Output per file"; }
  std::string dropFileHere(int count) const override;
  std::string pagePreviewsCreated() const override {
    return "Page previews created. Press 'START PROCESSING' to generate the printable PDF files";
  }
};

class KorvoVantorTextNl final : public KorvoVantorText {
 public:
  KorvoVantorTextNl() : KorvoVantorText("nl") {}
  std::string outputFolder() const override { return "Uitvoer map"; }
  std::string selectOutputFolder() const override { return "Selecteer uitvoer map"; }
  std::string openOutputFolder() const override { return "Open uitvoer map"; }
  std::string options() const override { return "Opties"; }
  std::string duplicatePerPage() const override { return "Verdubbelen per pagina"; }
  std::string outputPerFile() const override { return "Uitvoer per bestand"; }
  std::string dropFileHere(int count) const override;
  std::string pagePreviewsCreated() const override {
    // The two literals join into one string; the space that ends the first keeps the words apart.
    return "Paginavoorbeelden aangemaakt. Druk op 'START VERWERKING' om de afdrukbare "
           "PDF-bestanden te genereren";
  }
};

// "en" gives the English set, "nl" the Dutch one (the country is ignored);
// any other language throws std::invalid_argument naming the locale.
std::shared_ptr<const KorvoVantorText> lookupKorvoVantorText(const std::string& locale);

}  // namespace ardentis
