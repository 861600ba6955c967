// What the user set on the imposition form: the output file (and with it the
// output folder), the two options, and the record of the PDF files taken
// with their page images (TakenFiles). The output file and the options
// outlive the program in the preferences store ("file", "duplicatePerPage",
// "outputPerFile"). UI thread only.
//
// The provider owns the page images it lists that this process wrote into its
// own page-image folder: it deletes them when they leave the map and when it
// is disposed. Any other listed file is never deleted. The deletions run on
// a thread of their own (PageImageDeleter): the window thread only swaps the
// record; they are all done once the provider is gone.
#pragma once

#include <QFuture>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "page_images/page_image_deleter.h"
#include "page_images/page_image_job.h"
#include "pkg_simple_runner/form_parameters_provider.h"
#include "providers/taken_files.h"
#include "run/page_image_map.h"
#include "texts/left_out_reason.h"

namespace ardentis {

class KorvoVantorFormParametersProvider : public pkg_simple_runner::FormParametersProvider {
 public:
  using PageMap = PageImageMap;
  // The files left out of the last open or drop and why, not yet worded: the
  // run words them in its own language.
  using LeftOut = std::vector<LeftOutFile>;

  static constexpr const char* kFileKey = "file";
  static constexpr const char* kDuplicatePerPageKey = "duplicatePerPage";
  static constexpr const char* kOutputPerFileKey = "outputPerFile";

  // Starts restoring the three stored values (not awaited). `imageFolder` is
  // the folder whose images this provider may delete; by default this
  // process's page-image folder. `unlink` deletes one image (tests hand in a
  // slow or counting one).
  explicit KorvoVantorFormParametersProvider(std::optional<std::string> imageFolder = {},
                                             PageImageDeleter::Unlink unlink = {});
  ~KorvoVantorFormParametersProvider() override;

  bool duplicatePerPage() const { return duplicatePerPage_; }
  bool outputPerFile() const { return outputPerFile_; }
  const TakenFiles& taken() const { return taken_; }
  const std::vector<std::string>& files() const { return taken_.files(); }
  const PageMap& pages() const { return taken_.pages(); }
  const LeftOut& leftOut() const { return taken_.leftOut(); }

  // Notify only on a change. A value set here is never overwritten by a
  // restore that completes later.
  void setDuplicatePerPage(bool value);
  void setOutputPerFile(bool value);
  // The one way into the record: an open or drop's whole (files, page
  // images, what they were made from, refusals; intake/intake.h). Holds it,
  // then deletes the owned images of the old one that it no longer lists,
  // then notifies.
  void setTaken(TakenFiles taken);
  // The files whose page images were made again at Start, as one remake
  // answers them (TakenFiles::takeAgain): one pass, one notification, the
  // work proportional to those files' own images. A file the record no
  // longer holds as that version keeps nothing: its new images go.
  void takeAgain(const std::vector<RemadeFile>& remade);
  // The user's choice of output file: a restore that completes later keeps it.
  void chooseFile(std::string file);

  // Sets the form-valid flag found above `context`, which enables Start, to
  // the answer: true when there is an output file and at least one usable
  // input file. With an output file, stores the three values (not awaited).
  bool doValidate(QWidget* context) override;
  // "Choose the output folder first" or "Open or drop PDF files first".
  std::optional<std::string> notReadyReason(QWidget* context) const override;
  // The output folder, input files, or both, in the language of `context`.
  std::optional<std::string> startNeeds(QWidget* context) const override;

  // Hands the owned page images over to be deleted, then disposes as a notifier.
  void dispose() override;

  // Images nothing lists or reads any more (a batch's leftovers), deleted
  // away from the calling thread; only those in the page-image folder go.
  void deleteImages(std::vector<std::string> images) const;
  // Every file in the page-image folder, once those handed in before are
  // gone (at close: also the images of a batch cut short).
  void deleteEveryImage() const;
  // Waits until every deletion handed in so far is done.
  void waitForDeletions() const;

  // Completes once the three restores have been applied (or failed).
  QFuture<void> restored() const { return restored_; }

  // The page-image folder whose images this provider deletes (its rule:
  // PageImageFolder::owns).
  const PageImageFolder& pageImageFolder() const;
  // How the form makes page images: helper processes as the machine allows,
  // unless set otherwise (tests name the helper program of the build).
  const PageImageHelperSettings& pageImageHelpers() const { return pageImageHelpers_; }
  void setPageImageHelpers(PageImageHelperSettings settings) {
    pageImageHelpers_ = std::move(settings);
  }
  // Names stay unique for the life of the form parameters, so no batch and
  // no image made again at Start writes over an image still listed.
  const std::shared_ptr<PageImageNames>& pageImageNames() const { return names_; }

 private:
  PageImageDeleter& deleter() const;
  // Deletes the owned images of `old` that the record no longer lists.
  void deleteUnlisted(const std::vector<std::string>& old) const;
  void startRestore();

  bool duplicatePerPage_ = false;
  bool outputPerFile_ = false;
  TakenFiles taken_;
  std::shared_ptr<PageImageNames> names_ = std::make_shared<PageImageNames>();
  // Set when a folder was handed in; else this process's own.
  std::unique_ptr<PageImageFolder> givenFolder_;
  PageImageDeleter::Unlink unlink_;
  // Made on the first deletion, so the folder is only made when needed; goes
  // before the folder it deletes in.
  mutable std::unique_ptr<PageImageDeleter> deleter_;
  PageImageHelperSettings pageImageHelpers_;
  // Set by the user's own changes, so a late restore leaves them alone.
  bool fileChosen_ = false;
  bool duplicatePerPageSet_ = false;
  bool outputPerFileSet_ = false;
  QFuture<void> restored_;
};

}  // namespace ardentis
