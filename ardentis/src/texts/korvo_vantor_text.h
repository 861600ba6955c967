#pragma once

#include <memory>
#include <string>

#include "pkg_core/file_output.h"
#include "texts/left_out_reason.h"
#include "texts/page_image_problem.h"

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
  // Why a file was left out at an open or drop, worded to stand in leftOut;
  // built from the words below, so both languages share it.
  std::string leftOutReason(const LeftOutReason& why) const;
  virtual std::string noLongerExists() const = 0;
  virtual std::string linkTargetMissing() const = 0;
  virtual std::string notARegularFile() const = 0;
  virtual std::string noPages() const = 0;
  virtual std::string noPageBox() const = 0;
  virtual std::string encrypted() const = 0;
  // What the reader could not make of a file's content (why: its message).
  virtual std::string unreadable(const std::string& why) const = 0;
  // A file the system does not let the program read (why: its message, or "").
  virtual std::string cannotBeRead(const std::string& why) const = 0;
  // A file read at Start as another version than its page images show.
  virtual std::string changedSinceImages() const = 0;
  // A file changed after it was taken: its page images were made again; or,
  // when none could be made, only that it changed (its left-out line follows).
  virtual std::string madeAgain(const std::string& file) const = 0;
  virtual std::string changedSinceTaken(const std::string& file) const = 0;
  // A file left out before (at the open or drop, or the last Start) whose
  // page images were made now: it was never taken, so it did not change.
  virtual std::string takenNow(const std::string& file) const = 0;
  virtual std::string noPageImages() const = 0;
  virtual std::string pageWithoutImage(const std::string& file, int page) const = 0;
  virtual std::string pageFailed(const std::string& file, int page,
                                 const std::string& why) const = 0;
  // Pages (from 1, "2, 5") a page renderer took and did not deliver.
  virtual std::string pagesNotMade(const std::string& file, const std::string& pages,
                                   const std::string& why) const = 0;
  // Page images made in the program itself: on few cores, or because no
  // page renderer started (why).
  virtual std::string pagesMadeHere(const PageImageProblem& why) const = 0;
  // Why a file or a page has no page image, worded to stand inside the lines
  // above ("Left out: x (...)", "x, page 2: ...").
  virtual std::string pageImageReason(const PageImageProblem& problem) const = 0;
  // A batch of files that got no page images at all (why: a reason above, or
  // a library's message).
  virtual std::string pageImagesFailed(const std::string& why) const = 0;
  virtual std::string nothingWritten(const std::string& output) const = 0;
  virtual std::string notWrittenNoImages(const std::string& output) const = 0;
  // An output name taken (already written, or an input of the run): the
  // input whose output goes to `used` instead.
  virtual std::string renamedWritten(const std::string& taken, const std::string& used,
                                     const std::string& input) const = 0;
  virtual std::string renamedInput(const std::string& taken, const std::string& used,
                                   const std::string& input) const = 0;
  virtual std::string writeFailed(const std::string& output, const std::string& why) const = 0;
  // An output not written where no earlier file of its name was there to keep.
  virtual std::string writeFailedNoneKept(const std::string& output,
                                          const std::string& why) const = 0;
  // What failed in writing an output, without its name (why: the system's message).
  virtual std::string cannotWrite(pkg_core::FileOutputStep step, const std::string& why) const = 0;
  // The system's reason for `error` (an errno value) in this language.
  std::string systemReason(int error) const;
  // The output folder went during the run: said once, and the outputs not
  // written after it are only named.
  virtual std::string outputFolderGone(const std::string& folder) const = 0;
  virtual std::string notWritten(const std::string& output) const = 0;
  virtual std::string repaired(const std::string& file, const std::string& detail) const = 0;
  // A run stopped by the user: whether any output is complete, then each one.
  virtual std::string stoppedRun(bool anyComplete) const = 0;
  virtual std::string completeOutput(const std::string& output) const = 0;
  virtual std::string outputFolderFromFormFile(const std::string& formFile) const = 0;

  // The form's own lines and the question at window close.
  virtual std::string aFolder() const = 0;
  virtual std::string notAPdfFile() const = 0;
  virtual std::string noFilePath() const = 0;
  // Dropped items that are no file this program can take.
  virtual std::string notALocalFile() const = 0;
  virtual std::string notAFile() const = 0;
  virtual std::string contentNotDelivered() const = 0;
  virtual std::string contentUnreadable() const = 0;
  // The answer to an open or drop that left items out: how many of them were
  // taken and how many left out; or, taking nothing, how many were left out
  // and how many files taken before stay.
  virtual std::string someLeftOut(int taken, int items) const = 0;
  virtual std::string nothingTaken(int keptFiles, int leftOut) const = 0;
  // A drop that brought no file at all.
  virtual std::string dropHeldNoFile() const = 0;
  // Above nothingTaken: each file taken before that stays.
  virtual std::string keptFile(const std::string& file) const = 0;
  virtual std::string failedToOpenFolder(const std::string& folder,
                                         const std::string& why) const = 0;
  // Why the desktop's folder opener (program) opened nothing.
  virtual std::string openerNotStarted(const std::string& program) const = 0;
  virtual std::string openerFailed(const std::string& program, int status) const = 0;
  virtual std::string openerCrashed(const std::string& program) const = 0;
  virtual std::string nothingToProcess() const = 0;
  virtual std::string chooseOutputFolderFirst() const = 0;
  // Start's tooltip while it is disabled for want of input files, of the
  // output folder, or of both.
  virtual std::string startNeedsFiles() const = 0;
  virtual std::string startNeedsFolder() const = 0;
  virtual std::string startNeedsFolderAndFiles() const = 0;
  virtual std::string stopRunTitle() const = 0;
  virtual std::string stopRunQuestion() const = 0;
  virtual std::string stopRun() const = 0;
  virtual std::string keepRunning() const = 0;
  // Encrypted inputs: one that needs a password is refused, and so is one no
  // password opens (a scheme the reader lacks, a broken /Encrypt), each as
  // any refusal reads; one encrypted with the empty password (permissions
  // only) is imposed.
  std::string needsPassword(const std::string& file) const;
  std::string unsupportedSecurity(const std::string& file) const;
  virtual std::string openedWithoutPassword(const std::string& file) const = 0;
  // A run that ended without writing any output.
  virtual std::string noOutputWritten() const = 0;
  // At start: the program's page-image folder could not be made.
  virtual std::string previewsCannotBeMade(const std::string& why) const = 0;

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
  std::string linkTargetMissing() const override { return "a link whose target is missing"; }
  std::string notARegularFile() const override { return "not a regular file"; }
  std::string changedSinceImages() const override {
    return "changed after its page images were made";
  }
  std::string madeAgain(const std::string& file) const override {
    return "Changed since it was taken, page images made again: " + file;
  }
  std::string changedSinceTaken(const std::string& file) const override {
    return "Changed since it was taken: " + file;
  }
  std::string takenNow(const std::string& file) const override {
    return "Left out before, taken now: " + file;
  }
  std::string noPages() const override { return "no pages"; }
  std::string noPageBox() const override { return "no usable page box"; }
  std::string encrypted() const override { return "needs a password"; }
  std::string unreadable(const std::string& why) const override {
    return "unreadable" + (why.empty() ? std::string() : ": " + why);
  }
  std::string cannotBeRead(const std::string& why) const override {
    return "the file cannot be read" + (why.empty() ? std::string() : ": " + why);
  }
  std::string noPageImages() const override { return "no page images"; }
  std::string pageWithoutImage(const std::string& file, int page) const override {
    return file + ", page " + std::to_string(page) + ": no page image, its place is left empty";
  }
  std::string pageFailed(const std::string& file, int page, const std::string& why) const override {
    return file + ", page " + std::to_string(page) + ": " + why;
  }
  std::string pagesNotMade(const std::string& file, const std::string& pages,
                           const std::string& why) const override {
    return file + ", page " + pages + ": no page image, " + why;
  }
  std::string pagesMadeHere(const PageImageProblem& why) const override {
    return why.kind == PageImageProblemKind::fewCores
               ? "Page images are made in the program itself (" + pageImageReason(why) + ")"
               : "Page images are made in the program itself: " + pageImageReason(why);
  }
  std::string pageImageReason(const PageImageProblem& problem) const override;
  std::string pageImagesFailed(const std::string& why) const override {
    return "No page images were made: " + why;
  }
  std::string nothingWritten(const std::string& output) const override {
    return "Not written, no input file is left: " + output;
  }
  std::string notWrittenNoImages(const std::string& output) const override {
    return "Not written, no page has an image: " + output;
  }
  std::string renamedWritten(const std::string& taken, const std::string& used,
                             const std::string& input) const override {
    return taken + " was already written by this run, so " + input + " goes to: " + used;
  }
  std::string renamedInput(const std::string& taken, const std::string& used,
                           const std::string& input) const override {
    return taken + " is an input of this run, so " + input + " goes to: " + used;
  }
  std::string writeFailed(const std::string& output, const std::string& why) const override {
    return "Not written: " + output + " (" + why + "); an earlier file of that name is kept";
  }
  std::string writeFailedNoneKept(const std::string& output,
                                  const std::string& why) const override {
    return "Not written: " + output + " (" + why + ")";
  }
  std::string cannotWrite(pkg_core::FileOutputStep step, const std::string& why) const override;
  std::string outputFolderGone(const std::string& folder) const override {
    return "The output folder no longer exists, no further output is written: " + folder;
  }
  std::string notWritten(const std::string& output) const override {
    return "Not written: " + output;
  }
  std::string repaired(const std::string& file, const std::string& detail) const override {
    return "Repaired while reading, check its pages: " + file + " (" + detail + ")";
  }
  std::string stoppedRun(bool anyComplete) const override {
    return anyComplete ? "Stopped before the end: the outputs below are complete, no other "
                         "output was written"
                       : "Stopped before the end: no output was completed";
  }
  std::string completeOutput(const std::string& output) const override {
    return "Complete: " + output;
  }
  std::string outputFolderFromFormFile(const std::string& formFile) const override {
    return "The output folder was set by the form file " + formFile;
  }
  std::string aFolder() const override { return "a folder, not a file"; }
  std::string notAPdfFile() const override { return "not a PDF file"; }
  std::string noFilePath() const override { return "no file path"; }
  std::string notALocalFile() const override { return "not a local file"; }
  std::string notAFile() const override { return "not a file"; }
  std::string contentNotDelivered() const override { return "its content was not delivered"; }
  std::string contentUnreadable() const override { return "its content could not be read"; }
  std::string someLeftOut(int taken, int items) const override {
    return std::to_string(taken) + " of " + std::to_string(items) + " files taken; " +
           std::to_string(items - taken) + " left out";
  }
  std::string nothingTaken(int keptFiles, int leftOut) const override;
  std::string dropHeldNoFile() const override { return "The drop held no file; nothing was taken"; }
  std::string keptFile(const std::string& file) const override { return "Stays: " + file; }
  std::string failedToOpenFolder(const std::string& folder, const std::string& why) const override {
    return "Failed to open folder " + folder + ": " + why;
  }
  std::string openerNotStarted(const std::string& program) const override {
    return "could not start " + program;
  }
  std::string openerFailed(const std::string& program, int status) const override {
    return "no program opened it (" + program + " ended with status " + std::to_string(status) +
           ")";
  }
  std::string openerCrashed(const std::string& program) const override {
    return "no program opened it (" + program + " stopped unexpectedly)";
  }
  std::string nothingToProcess() const override {
    return "Not started: open or drop PDF files first";
  }
  std::string chooseOutputFolderFirst() const override {
    return "Not started: choose the output folder first";
  }
  std::string startNeedsFiles() const override { return "Open or drop PDF files first"; }
  std::string startNeedsFolder() const override { return "Choose the output folder first"; }
  std::string startNeedsFolderAndFiles() const override {
    return "Choose the output folder and open or drop PDF files first";
  }
  std::string stopRunTitle() const override { return "Stop the run?"; }
  std::string stopRunQuestion() const override {
    return "A run is still working. Stop it and close the window? Outputs that are complete "
           "stay; the one being written is not kept.";
  }
  std::string stopRun() const override { return "Stop"; }
  std::string keepRunning() const override { return "Keep running"; }
  std::string openedWithoutPassword(const std::string& file) const override {
    return file + ": opened without a password (permissions only)";
  }
  std::string noOutputWritten() const override { return "No output was written"; }
  std::string previewsCannotBeMade(const std::string& why) const override {
    return "Page previews cannot be made: " + why;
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
  std::string linkTargetMissing() const override {
    return "een koppeling waarvan het doel ontbreekt";
  }
  std::string notARegularFile() const override { return "geen gewoon bestand"; }
  std::string changedSinceImages() const override {
    return "gewijzigd nadat de paginabeelden gemaakt zijn";
  }
  std::string madeAgain(const std::string& file) const override {
    return "Gewijzigd sinds het is toegevoegd, paginabeelden opnieuw gemaakt: " + file;
  }
  std::string changedSinceTaken(const std::string& file) const override {
    return "Gewijzigd sinds het is toegevoegd: " + file;
  }
  std::string takenNow(const std::string& file) const override {
    return "Eerder overgeslagen, nu toegevoegd: " + file;
  }
  std::string noPages() const override { return "geen pagina's"; }
  std::string noPageBox() const override { return "geen bruikbare paginagrootte"; }
  std::string encrypted() const override { return "heeft een wachtwoord nodig"; }
  std::string unreadable(const std::string& why) const override;
  std::string cannotBeRead(const std::string& why) const override {
    return "het bestand kan niet worden gelezen" + (why.empty() ? std::string() : ": " + why);
  }
  std::string noPageImages() const override { return "geen paginabeelden"; }
  std::string pageWithoutImage(const std::string& file, int page) const override {
    return file + ", pagina " + std::to_string(page) + ": geen paginabeeld, de plaats blijft leeg";
  }
  std::string pageFailed(const std::string& file, int page, const std::string& why) const override {
    return file + ", pagina " + std::to_string(page) + ": " + why;
  }
  std::string pagesNotMade(const std::string& file, const std::string& pages,
                           const std::string& why) const override {
    return file + ", pagina " + pages + ": geen paginabeeld, " + why;
  }
  std::string pagesMadeHere(const PageImageProblem& why) const override {
    return why.kind == PageImageProblemKind::fewCores
               ? "Paginabeelden worden in het programma zelf gemaakt (" + pageImageReason(why) + ")"
               : "Paginabeelden worden in het programma zelf gemaakt: " + pageImageReason(why);
  }
  std::string pageImageReason(const PageImageProblem& problem) const override;
  std::string pageImagesFailed(const std::string& why) const override {
    return "Er zijn geen paginabeelden gemaakt: " + why;
  }
  std::string nothingWritten(const std::string& output) const override {
    return "Niet geschreven, geen invoerbestand meer over: " + output;
  }
  std::string notWrittenNoImages(const std::string& output) const override {
    return "Niet geschreven, geen pagina heeft een paginabeeld: " + output;
  }
  std::string renamedWritten(const std::string& taken, const std::string& used,
                             const std::string& input) const override {
    return taken + " is al geschreven in deze verwerking, daarom gaat " + input + " naar: " + used;
  }
  std::string renamedInput(const std::string& taken, const std::string& used,
                           const std::string& input) const override {
    return taken + " is een invoerbestand van deze verwerking, daarom gaat " + input +
           " naar: " + used;
  }
  std::string writeFailed(const std::string& output, const std::string& why) const override {
    return "Niet geschreven: " + output + " (" + why + "); een eerder bestand met die naam blijft";
  }
  std::string writeFailedNoneKept(const std::string& output,
                                  const std::string& why) const override {
    return "Niet geschreven: " + output + " (" + why + ")";
  }
  std::string cannotWrite(pkg_core::FileOutputStep step, const std::string& why) const override;
  std::string outputFolderGone(const std::string& folder) const override {
    return "De uitvoer map bestaat niet meer, er wordt geen uitvoer meer geschreven: " + folder;
  }
  std::string notWritten(const std::string& output) const override {
    return "Niet geschreven: " + output;
  }
  std::string repaired(const std::string& file, const std::string& detail) const override;
  std::string stoppedRun(bool anyComplete) const override {
    return anyComplete
               ? "Gestopt v\u00f3\u00f3r het einde: de uitvoer hieronder is volledig, andere "
                 "uitvoer is niet geschreven"
               : "Gestopt v\u00f3\u00f3r het einde: er is geen uitvoer voltooid";
  }
  std::string completeOutput(const std::string& output) const override {
    return "Voltooid: " + output;
  }
  std::string outputFolderFromFormFile(const std::string& formFile) const override {
    return "De uitvoer map komt uit het formulierbestand " + formFile;
  }
  std::string aFolder() const override { return "een map, geen bestand"; }
  std::string notAPdfFile() const override { return "geen PDF-bestand"; }
  std::string noFilePath() const override { return "geen bestandspad"; }
  std::string notALocalFile() const override { return "geen lokaal bestand"; }
  std::string notAFile() const override { return "geen bestand"; }
  std::string contentNotDelivered() const override { return "de inhoud is niet geleverd"; }
  std::string contentUnreadable() const override { return "de inhoud kon niet worden gelezen"; }
  std::string someLeftOut(int taken, int items) const override {
    return std::to_string(taken) + " van " + std::to_string(items) + " bestanden toegevoegd; " +
           std::to_string(items - taken) + " overgeslagen";
  }
  std::string nothingTaken(int keptFiles, int leftOut) const override;
  std::string dropHeldNoFile() const override {
    return "Het slepen leverde geen bestand op; er is niets toegevoegd";
  }
  std::string keptFile(const std::string& file) const override { return "Blijft staan: " + file; }
  std::string failedToOpenFolder(const std::string& folder, const std::string& why) const override {
    return "Kan map " + folder + " niet openen: " + why;
  }
  std::string openerNotStarted(const std::string& program) const override {
    return program + " kon niet worden gestart";
  }
  std::string openerFailed(const std::string& program, int status) const override {
    return "geen programma heeft de map geopend (" + program + " eindigde met status " +
           std::to_string(status) + ")";
  }
  std::string openerCrashed(const std::string& program) const override {
    return "geen programma heeft de map geopend (" + program + " stopte onverwacht)";
  }
  std::string nothingToProcess() const override {
    return "Niet gestart: open of sleep eerst PDF-bestanden";
  }
  std::string chooseOutputFolderFirst() const override {
    return "Niet gestart: kies eerst de uitvoer map";
  }
  std::string startNeedsFiles() const override { return "Open of sleep eerst PDF-bestanden"; }
  std::string startNeedsFolder() const override { return "Kies eerst de uitvoer map"; }
  std::string startNeedsFolderAndFiles() const override {
    return "Kies eerst de uitvoer map en open of sleep PDF-bestanden";
  }
  std::string stopRunTitle() const override { return "Verwerking stoppen?"; }
  std::string stopRunQuestion() const override {
    return "Er loopt nog een verwerking. Stoppen en het venster sluiten? Voltooide uitvoer "
           "blijft bewaard; het bestand dat nu geschreven wordt, wordt niet bewaard.";
  }
  std::string stopRun() const override { return "Stoppen"; }
  std::string keepRunning() const override { return "Laten doorlopen"; }
  std::string openedWithoutPassword(const std::string& file) const override {
    return file + ": geopend zonder wachtwoord (alleen beperkingen)";
  }
  std::string noOutputWritten() const override { return "Er is geen uitvoer geschreven"; }
  std::string previewsCannotBeMade(const std::string& why) const override {
    return "Paginavoorbeelden kunnen niet worden gemaakt: " + why;
  }
};

// "en" gives the English set, "nl" the Dutch one (the country is ignored);
// any other language throws std::invalid_argument naming the locale.
std::shared_ptr<const KorvoVantorText> lookupKorvoVantorText(const std::string& locale);

}  // namespace ardentis
