/*
 * Holds the form's output file, its two options and the input files taken with their page images,
 * and keeps the image files on disk in step with that list. Stored values are read back
 * asynchronously at construction and give way to what the user has set by then. Validation writes
 * the current values to the preferences. Images that drop off the list, arrive too late or remain
 * at disposal go to a deleter that is made on first need.
 */
#include "providers/korvo_vantor_form_parameters_provider.h"

#include <QPromise>
#include <QString>
#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <system_error>

#include "page_images/page_image_folder.h"
#include "pkg_core/logging.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_core_ui/rv_preferences.h"
#include "pkg_simple_runner/run_status_providers.h"
#include "pkg_state_management/rv_provider.h"
#include "texts/korvo_vantor_text.h"

namespace ardentis {
namespace {

const pkg_core::Logger& log() {
  static const pkg_core::Logger logger("KorvoVantorFormParametersProvider");
  return logger;
}

// The key is kept as a bare pointer for the failure handler, which may run after this returns, so
// it must point to text that lives on, such as a constant.
void store(const char* key, const QVariant& value) {
  pkg_core_ui::RVPreferences::set(QString::fromUtf8(key), value)
      .onFailed([key](const std::exception& e) {
        log().severe(std::string("Storing \"") + key + "\" failed", e.what());
      });
}

}  // namespace

KorvoVantorFormParametersProvider::KorvoVantorFormParametersProvider(
    std::optional<std::string> imageFolder, PageImageDeleter::Unlink unlink)
    : unlink_(std::move(unlink)) {
  if (imageFolder) {
    givenFolder_ = std::make_unique<PageImageFolder>(*imageFolder, PageImageFolder::Existing{});
  }
  startRestore();
}

KorvoVantorFormParametersProvider::~KorvoVantorFormParametersProvider() = default;

void KorvoVantorFormParametersProvider::startRestore() {
  // Three reads, each applied when it arrives; a value the user set in the
  // meantime wins over the stored one.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  restored_ = promise->future();
  auto pending = std::make_shared<int>(3);
  // Each read must call this exactly once, whether it succeeds or fails: a missed call would leave
  // the restored future unfinished. The counter is a plain int, so the handlers must not overlap.
  auto done = [promise, pending] {
    if (--*pending == 0) promise->finish();
  };
  auto alive = lifetime();
  // The order matters: once the object is gone, the expired lifetime stops the test before
  // disposed() touches it.
  auto usable = [this, alive] { return !alive.expired() && !disposed(); };

  pkg_core_ui::RVPreferences::getString(QString::fromUtf8(kFileKey))
      .then([this, usable, done](const std::optional<QString>& stored) {
        if (stored && usable() && !fileChosen_ && !file()) {
          try {
            // Goes to setFile, not chooseFile, so a restored file does not count as the user's
            // choice. A throw is caught here and done() still follows.
            setFile(stored->toStdString());
          } catch (const std::exception& e) {
            log().severe("Restoring the output file failed", e.what());
          }
        }
        done();
      })
      .onFailed([done](const std::exception& e) {
        log().warning(std::string("Reading \"file\" failed: ") + e.what());
        done();
      });
  pkg_core_ui::RVPreferences::getBool(QString::fromUtf8(kDuplicatePerPageKey))
      .then([this, usable, done](const std::optional<bool>& stored) {
        if (stored && usable() && !duplicatePerPageSet_) {
          if (duplicatePerPage_ != *stored) {
            duplicatePerPage_ = *stored;
            notifyListeners();
          }
        }
        done();
      })
      .onFailed([done](const std::exception& e) {
        log().warning(std::string("Reading \"duplicatePerPage\" failed: ") + e.what());
        done();
      });
  pkg_core_ui::RVPreferences::getBool(QString::fromUtf8(kOutputPerFileKey))
      .then([this, usable, done](const std::optional<bool>& stored) {
        if (stored && usable() && !outputPerFileSet_) {
          if (outputPerFile_ != *stored) {
            outputPerFile_ = *stored;
            notifyListeners();
          }
        }
        done();
      })
      .onFailed([done](const std::exception& e) {
        log().warning(std::string("Reading \"outputPerFile\" failed: ") + e.what());
        done();
      });
}

void KorvoVantorFormParametersProvider::setDuplicatePerPage(bool value) {
  // Marked before the comparison: picking the value already shown is also a choice, and a stored
  // value arriving later must not undo it.
  duplicatePerPageSet_ = true;
  if (duplicatePerPage_ == value) return;
  duplicatePerPage_ = value;
  notifyListeners();
}

void KorvoVantorFormParametersProvider::setOutputPerFile(bool value) {
  outputPerFileSet_ = true;
  if (outputPerFile_ == value) return;
  outputPerFile_ = value;
  notifyListeners();
}

void KorvoVantorFormParametersProvider::chooseFile(std::string file) {
  fileChosen_ = true;
  setFile(std::move(file));
}

void KorvoVantorFormParametersProvider::setTaken(TakenFiles taken) {
  // The old list has to be read before it is replaced. With a_0 and a_1 before and a_1 and b_0
  // after, only a_0 is deleted.
  const std::vector<std::string> old = taken_.images();
  taken_ = std::move(taken);
  deleteUnlisted(old);
  notifyListeners();
}

// Takes in images that were made anew for files already listed. Each result counts only if the
// file's record is still the one the remake started from; otherwise its new images are deleted and
// the list stays as it is.
void KorvoVantorFormParametersProvider::takeAgain(const std::vector<RemadeFile>& remade) {
  std::vector<std::string> gone;
  bool taken = false;
  for (const RemadeFile& file : remade) {
    // A file without a record matches only a remake that started without one.
    const auto recorded = taken_.madeFrom().find(file.made.file);
    const bool same = recorded == taken_.madeFrom().end() ? !file.before.has_value()
                                                          : file.before == recorded->second;
    if (disposed() || !taken_.pages().count(file.made.file) || !same) {
      // Another record by now: the new images belong to none.
      gone.insert(gone.end(), file.made.images.begin(), file.made.images.end());
      continue;
    }
    // Images that this call adds to the collection are deleted below, together with the rejected
    // ones.
    taken_.takeAgain(file.made, &gone);
    taken = true;
  }
  deleteImages(std::move(gone));
  if (taken) notifyListeners();
}

// Compares against the current list, so it must run after the new one is in place.
void KorvoVantorFormParametersProvider::deleteUnlisted(const std::vector<std::string>& old) const {
  std::set<std::string> listed;
  for (const std::string& image : taken_.images()) listed.insert(image);
  std::vector<std::string> gone;
  for (const std::string& image : old) {
    if (!listed.count(image)) gone.push_back(image);
  }
  deleteImages(std::move(gone));
}

// Nothing is stored until an output file is set, not even the two options. With a file but no
// inputs the values are stored, yet the form stays invalid.
bool KorvoVantorFormParametersProvider::doValidate(QWidget* context) {
  const bool hasFile = file().has_value();
  // One rule, before and after a restart: Start is enabled only when a
  // press would run.
  pkg_state_management::RVProvider<pkg_simple_runner::MyFormIsValidProvider>::of(context).setValid(
      hasFile && !taken_.files().empty());
  if (hasFile) {
    store(kFileKey, QString::fromStdString(*file()));
    store(kDuplicatePerPageKey, duplicatePerPage_);
    store(kOutputPerFileKey, outputPerFile_);
  }
  return hasFile && !taken_.files().empty();
}

std::optional<std::string> KorvoVantorFormParametersProvider::notReadyReason(
    QWidget* context) const {
  const auto* scope = pkg_core_ui::RVLocalizations::nearest(context);
  const auto texts = scope ? scope->findShared<KorvoVantorText>() : nullptr;
  if (!texts) return std::nullopt;
  // Does not look at the inputs itself: with an output file set, it takes the empty list to be the
  // reason.
  return file() ? texts->nothingToProcess() : texts->chooseOutputFolderFirst();
}

// Names everything missing at once: folder and files, folder alone, or files alone. No value means
// either that nothing is missing or that no texts were found.
std::optional<std::string> KorvoVantorFormParametersProvider::startNeeds(QWidget* context) const {
  const auto* scope = pkg_core_ui::RVLocalizations::nearest(context);
  const auto texts = scope ? scope->findShared<KorvoVantorText>() : nullptr;
  if (!texts) return std::nullopt;
  if (!file())
    return files().empty() ? texts->startNeedsFolderAndFiles() : texts->startNeedsFolder();
  if (files().empty()) return texts->startNeedsFiles();
  return std::nullopt;
}

void KorvoVantorFormParametersProvider::dispose() {
  if (disposed()) return;
  // The list is read and its images handed over before the base class is disposed. From then on
  // takeAgain rejects late results and deletes their images.
  deleteImages(taken_.images());
  FormParametersProvider::dispose();
}

const PageImageFolder& KorvoVantorFormParametersProvider::pageImageFolder() const {
  return givenFolder_ ? *givenFolder_ : PageImageFolder::forThisProcess();
}

// Built on the first call, with the folder in use at that time. The error callback captures
// nothing of this object, so it does not depend on the object's lifetime.
PageImageDeleter& KorvoVantorFormParametersProvider::deleter() const {
  if (!deleter_) {
    deleter_ = std::make_unique<PageImageDeleter>(
        pageImageFolder(), unlink_, [](const std::string& image, std::error_code error) {
          log().severe("Deleting the page image " + image + " failed", error.message());
        });
  }
  return *deleter_;
}

void KorvoVantorFormParametersProvider::deleteImages(std::vector<std::string> images) const {
  // Returning early keeps an empty request from creating the deleter.
  if (images.empty()) return;
  deleter().remove(std::move(images));
}

void KorvoVantorFormParametersProvider::deleteEveryImage() const { deleter().clear(); }

// Without a deleter no deletion was ever requested here, so there is nothing to wait for and none
// is created.
void KorvoVantorFormParametersProvider::waitForDeletions() const {
  if (deleter_) deleter_->drain();
}

}  // namespace ardentis
