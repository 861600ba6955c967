#pragma once

#include <memory>
#include <string>

namespace ardentis {

// The application's own texts in one language; stateless, so a run can carry
// the set of the language that was active at Start.
class KorvoVantorText {
 public:
  explicit KorvoVantorText(std::string localeName) : localeName(std::move(localeName)) {}
  virtual ~KorvoVantorText() = default;

  virtual std::string outputFolder() const = 0;
  virtual std::string selectOutputFolder() const = 0;
  virtual std::string openOutputFolder() const = 0;
  virtual std::string options() const = 0;
  virtual std::string duplicatePerPage() const = 0;
  virtual std::string outputPerFile() const = 0;
  virtual std::string dropFileHere(int count) const = 0;
  virtual std::string pagePreviewsCreated() const = 0;

  // The run's own lines: files left out and why, pages without an image,
  // renamed and unwritten outputs, repaired inputs.
  virtual std::string leftOut(const std::string& file, const std::string& why) const = 0;
  virtual std::string noLongerExists() const = 0;
  virtual std::string notARegularFile() const = 0;
  virtual std::string noPages() const = 0;
  virtual std::string noPageBox() const = 0;
  virtual std::string encrypted() const = 0;
  virtual std::string unreadable(const std::string& why) const = 0;
  virtual std::string noPageImages() const = 0;
  virtual std::string pageWithoutImage(const std::string& file, int page) const = 0;
  virtual std::string pageFailed(const std::string& file, int page,
                                 const std::string& why) const = 0;
  virtual std::string nothingWritten(const std::string& output) const = 0;
  virtual std::string notWrittenNoImages(const std::string& output) const = 0;
  virtual std::string renamedWritten(const std::string& taken, const std::string& used) const = 0;
  virtual std::string renamedInput(const std::string& taken, const std::string& used) const = 0;
  virtual std::string writeFailed(const std::string& output, const std::string& why) const = 0;
  virtual std::string repaired(const std::string& file, const std::string& detail) const = 0;
  // Encrypted inputs: one that needs a password is refused; one encrypted with
  // the empty password (permissions only) is imposed.
  virtual std::string needsPassword(const std::string& file) const = 0;
  virtual std::string openedWithoutPassword(const std::string& file) const = 0;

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
  std::string leftOut(const std::string& file, const std::string& why) const override {
    return "Left out: " + file + " (" + why + ")";
  }
  std::string noLongerExists() const override { return "no longer exists"; }
  std::string notARegularFile() const override { return "not a regular file"; }
  std::string noPages() const override { return "no pages"; }
  std::string noPageBox() const override { return "no usable page box"; }
  std::string encrypted() const override { return "encrypted"; }
  std::string unreadable(const std::string& why) const override {
    return "unreadable" + (why.empty() ? std::string() : ": " + why);
  }
  std::string noPageImages() const override { return "no page images"; }
  std::string pageWithoutImage(const std::string& file, int page) const override {
    return file + ", page " + std::to_string(page) + ": no page image, its place is left empty";
  }
  std::string pageFailed(const std::string& file, int page, const std::string& why) const override {
    return file + ", page " + std::to_string(page) + ": " + why;
  }
  std::string nothingWritten(const std::string& output) const override {
    return "Not written, no input file is left: " + output;
  }
  std::string notWrittenNoImages(const std::string& output) const override {
    return "Not written, no page has an image: " + output;
  }
  std::string renamedWritten(const std::string& taken, const std::string& used) const override {
    return taken + " was already written by this run, so: " + used;
  }
  std::string renamedInput(const std::string& taken, const std::string& used) const override {
    return taken + " is an input of this run, so: " + used;
  }
  std::string writeFailed(const std::string& output, const std::string& why) const override {
    return "Not written: " + output + " (" + why + "); an earlier file of that name is kept";
  }
  std::string repaired(const std::string& file, const std::string& detail) const override {
    return "Repaired while reading, check its pages: " + file + " (" + detail + ")";
  }
  std::string needsPassword(const std::string& file) const override {
    return file + ": needs a password";
  }
  std::string openedWithoutPassword(const std::string& file) const override {
    return file + ": opened without a password (permissions only)";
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
    return "Paginavoorbeelden aangemaakt. Druk op 'START VERWERKING' om de afdrukbare "
           "PDF-bestanden te genereren";
  }
  std::string leftOut(const std::string& file, const std::string& why) const override {
    return "Overgeslagen: " + file + " (" + why + ")";
  }
  std::string noLongerExists() const override { return "bestaat niet meer"; }
  std::string notARegularFile() const override { return "geen gewoon bestand"; }
  std::string noPages() const override { return "geen pagina's"; }
  std::string noPageBox() const override { return "geen bruikbare paginagrootte"; }
  std::string encrypted() const override { return "versleuteld"; }
  std::string unreadable(const std::string& why) const override {
    return "onleesbaar" + (why.empty() ? std::string() : ": " + why);
  }
  std::string noPageImages() const override { return "geen paginavoorbeelden"; }
  std::string pageWithoutImage(const std::string& file, int page) const override {
    return file + ", pagina " + std::to_string(page) +
           ": geen paginavoorbeeld, de plaats blijft leeg";
  }
  std::string pageFailed(const std::string& file, int page, const std::string& why) const override {
    return file + ", pagina " + std::to_string(page) + ": " + why;
  }
  std::string nothingWritten(const std::string& output) const override {
    return "Niet geschreven, geen invoerbestand meer over: " + output;
  }
  std::string notWrittenNoImages(const std::string& output) const override {
    return "Niet geschreven, geen pagina heeft een paginavoorbeeld: " + output;
  }
  std::string renamedWritten(const std::string& taken, const std::string& used) const override {
    return taken + " is al geschreven in deze verwerking, daarom: " + used;
  }
  std::string renamedInput(const std::string& taken, const std::string& used) const override {
    return taken + " is een invoerbestand van deze verwerking, daarom: " + used;
  }
  std::string writeFailed(const std::string& output, const std::string& why) const override {
    return "Niet geschreven: " + output + " (" + why + "); een eerder bestand met die naam blijft";
  }
  std::string repaired(const std::string& file, const std::string& detail) const override {
    return "Hersteld bij het lezen, controleer de pagina's: " + file + " (" + detail + ")";
  }
  std::string needsPassword(const std::string& file) const override {
    return file + ": heeft een wachtwoord nodig";
  }
  std::string openedWithoutPassword(const std::string& file) const override {
    return file + ": geopend zonder wachtwoord (alleen beperkingen)";
  }
};

// "en" gives the English set, "nl" the Dutch one (the country is ignored);
// any other language throws std::invalid_argument naming the locale.
std::shared_ptr<const KorvoVantorText> lookupKorvoVantorText(const std::string& locale);

}  // namespace ardentis
