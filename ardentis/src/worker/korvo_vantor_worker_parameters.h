#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pkg_simple_runner/worker.h"
#include "run/input_file.h"
#include "run/page_image_map.h"
#include "texts/korvo_vantor_text.h"
#include "texts/left_out_reason.h"
#include "worker/page_images_again.h"

namespace ardentis {

// The form's output file inside the chosen folder; never written itself, it
// names the run's sidecar files (".gui", ".log").
inline constexpr char kOutputFileName[] = "KORVO vantor";

// What crosses into the background worker for one run: paths and flags only,
// copied whole.
class KorvoVantorWorkerParameters : public pkg_simple_runner::WorkerParameters {
 public:
  using pkg_simple_runner::WorkerParameters::WorkerParameters;

  std::shared_ptr<pkg_simple_runner::WorkerParameters> clone() const override {
    return std::make_shared<KorvoVantorWorkerParameters>(*this);
  }

  // The form's output file (kOutputFileName); its folder receives the output.
  std::string file;
  bool duplicatePerPage = false;
  bool outputPerFile = false;
  std::vector<std::string> files;
  // Per input file its page images in page order; "" for a page without one.
  PageImageMap pages;
  // What each file's page images were made from; a file listed here is read
  // only as that version, and one changed since has its images made again
  // (page_images_again.h).
  std::map<std::string, FileIdentity> madeFrom;
  // Taken files whose images could not be made from that version, and why.
  std::map<std::string, LeftOutReason> withoutImages;
  PageImagesAgain again;
  // Files left out when they were opened or dropped, with the reason: the
  // run repeats them in its own language so its record holds them.
  std::vector<LeftOutFile> leftOut;
  // The form file that set the output folder, when one did.
  std::optional<std::string> fileFromFormFile;
  std::shared_ptr<const KorvoVantorText> text;
};

}  // namespace ardentis
