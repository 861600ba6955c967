#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pkg_core/file_output.h"

class QObject;

namespace pkg_core_ui {
class RVLocalizationsDelegateBase;
}

namespace pkg_simple_runner {

// The runner's own texts in one language. Stateless; a run carries the set of
// the language that was active when it started.
class SimpleRunnerText {
 public:
  virtual ~SimpleRunnerText() = default;
  virtual std::string localeName() const = 0;
  virtual std::string startProcessing() const = 0;
  virtual std::string processing() const = 0;
  virtual std::string error() const = 0;
  virtual std::string processingAborted() const = 0;
  virtual std::string ready() const = 0;
  virtual std::string readyTimed(const std::string& duration) const = 0;
  virtual std::string completedWithErrors() const = 0;
  virtual std::string completedWithWarnings() const = 0;
  // The timed line of a run whose log holds errors: it never says "Ready".
  virtual std::string endedTimed(const std::string& duration) const = 0;
  // Breadcrumb and timed line of a run the user stopped.
  virtual std::string stopped() const = 0;
  virtual std::string stoppedTimed(const std::string& duration) const = 0;
  // Start pressed while the form cannot run, and the form gives no reason.
  virtual std::string notReady() const = 0;
  virtual std::string folderNotWritable(const std::string& folder,
                                        const std::string& why) const = 0;
  // The reason in folderNotWritable for a folder where files can be made but
  // not renamed or removed (append-only, create-only shares).
  virtual std::string filesKeptThere(const std::string& why) const = 0;
  // The reason in folderNotWritable for a folder where no file can be made
  // at all (immutable).
  virtual std::string nothingMadeThere(const std::string& why) const = 0;
  // The run's log file not written, in the shape of the outputs' failures:
  // "Not written: <file> (cannot write: No space left on device)". step: what
  // failed, when known; why: the system's message.
  virtual std::string logFileNotWritten(const std::string& file,
                                        std::optional<pkg_core::FileOutputStep> step,
                                        const std::string& why) const = 0;
  // The reason in logFileNotWritten when the folder of the log went.
  virtual std::string folderNoLongerExists() const = 0;
  // The system's reason for `error` (an errno value) in this language.
  std::string systemReason(int error) const;
  // The tooltip of Start while it is disabled: a run is under way, or the
  // form cannot run and gives no reason of its own.
  virtual std::string runUnderWay() const = 0;
  virtual std::string nothingToProcessYet() const = 0;
  virtual std::string brewUpgradeHint() const = 0;
  virtual std::string sqlConnectorAddressInUse() const = 0;
  // The maker's notice on the licences page.
  virtual std::string licenseNotice(const std::string& year, const std::string& title) const = 0;

  // The set of the nearest localisation scope above `context`; throws
  // std::logic_error when there is none (a programming error).
  static const SimpleRunnerText& of(const QObject* context);
  static std::shared_ptr<const SimpleRunnerText> sharedOf(const QObject* context);
  // The constant delegate the root view lists among its delegates: English
  // and Dutch, loaded at once, never reloaded.
  static std::shared_ptr<const pkg_core_ui::RVLocalizationsDelegateBase> delegate();
};

class SimpleRunnerTextEn final : public SimpleRunnerText {
 public:
  std::string localeName() const override { return "en"; }
  std::string startProcessing() const override { return "Start processing"; }
  std::string processing() const override { return "Processing"; }
  std::string error() const override { return "Error"; }
  std::string processingAborted() const override {
    return "Processing is aborted, output may be incomplete (or removed)!";
  }
  std::string ready() const override { return "Ready"; }
  std::string readyTimed(const std::string& duration) const override {
    return "Ready (" + duration + ")";
  }
  std::string completedWithErrors() const override { return "Completed with errors"; }
  std::string completedWithWarnings() const override { return "Completed with warnings"; }
  std::string endedTimed(const std::string& duration) const override {
    return "Ended (" + duration + ")";
  }
  std::string stopped() const override { return "Stopped"; }
  std::string stoppedTimed(const std::string& duration) const override {
    return "Stopped (" + duration + ")";
  }
  std::string notReady() const override { return "Not started: nothing to process yet"; }
  std::string folderNotWritable(const std::string& folder, const std::string& why) const override {
    return "Not started: cannot write to the output folder " + folder + " (" + why + ")";
  }
  std::string filesKeptThere(const std::string& why) const override {
    return "files made there cannot be renamed or removed: " + why;
  }
  std::string nothingMadeThere(const std::string& why) const override {
    return "nothing can be made there: " + why;
  }
  std::string logFileNotWritten(const std::string& file,
                                std::optional<pkg_core::FileOutputStep> step,
                                const std::string& why) const override;
  std::string folderNoLongerExists() const override { return "its folder no longer exists"; }
  std::string runUnderWay() const override { return "A run is under way"; }
  std::string nothingToProcessYet() const override { return "Nothing to process yet"; }
  std::string brewUpgradeHint() const override {
    return "Please consider updating your brew dependencies in a terminal with the `brew upgrade` "
           "command...";
  }
  std::string sqlConnectorAddressInUse() const override {
    return "Error: Cannot start SQL service connector. Address already in use.";
  }
  std::string licenseNotice(const std::string& year, const std::string& title) const override {
    return "Copyright (c) " + year + " the makers of " + title + ". All rights reserved.";
  }
};

class SimpleRunnerTextNl final : public SimpleRunnerText {
 public:
  std::string localeName() const override { return "nl"; }
  std::string startProcessing() const override { return "Start verwerking"; }
  std::string processing() const override { return "Verwerken"; }
  std::string error() const override { return "Fout"; }
  std::string processingAborted() const override {
    return "Verwerking is afgebroken, de uitvoer kan onvolledig zijn (of verwijderd)!";
  }
  std::string ready() const override { return "Klaar"; }
  std::string readyTimed(const std::string& duration) const override {
    return "Klaar (" + duration + ")";
  }
  std::string completedWithErrors() const override { return "Voltooid met fouten"; }
  std::string completedWithWarnings() const override { return "Voltooid met waarschuwingen"; }
  std::string endedTimed(const std::string& duration) const override {
    return "Beëindigd (" + duration + ")";
  }
  std::string stopped() const override { return "Gestopt"; }
  std::string stoppedTimed(const std::string& duration) const override {
    return "Gestopt (" + duration + ")";
  }
  std::string notReady() const override { return "Niet gestart: nog niets te verwerken"; }
  std::string folderNotWritable(const std::string& folder, const std::string& why) const override {
    return "Niet gestart: kan niet schrijven in de uitvoer map " + folder + " (" + why + ")";
  }
  std::string filesKeptThere(const std::string& why) const override {
    return "bestanden die er gemaakt worden, kunnen niet hernoemd of verwijderd worden: " + why;
  }
  std::string nothingMadeThere(const std::string& why) const override {
    return "er kan niets in gemaakt worden: " + why;
  }
  std::string logFileNotWritten(const std::string& file,
                                std::optional<pkg_core::FileOutputStep> step,
                                const std::string& why) const override;
  std::string folderNoLongerExists() const override { return "de map bestaat niet meer"; }
  std::string runUnderWay() const override { return "Er loopt al een verwerking"; }
  std::string nothingToProcessYet() const override { return "Nog niets te verwerken"; }
  std::string brewUpgradeHint() const override {
    return "Overweeg het updaten van uw brew-afhankelijkheden door in een terminal het commando "
           "`brew upgrade` uit te voeren...";
  }
  std::string sqlConnectorAddressInUse() const override {
    return "Error: Kan de SQL service connector niet starten. Het adres is al in gebruik.";
  }
  std::string licenseNotice(const std::string& year, const std::string& title) const override {
    return "Copyright (c) " + year + " de makers van " + title + ". Alle rechten voorbehouden.";
  }
};

// "en" or "nl" (country ignored, deprecated codes replaced); any other
// language throws std::invalid_argument.
std::shared_ptr<const SimpleRunnerText> lookupSimpleRunnerText(const std::string& locale);

// True for the Dutch set: the runner's consumers pick the language this way.
bool isDutch(const SimpleRunnerText& text);

}  // namespace pkg_simple_runner
