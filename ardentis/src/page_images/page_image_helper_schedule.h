#pragma once

// Which helper of a batch gets which page, in order:
//   prepare  each file read once here (regular files only) into its sealed
//            copy (sealed_file_copy.h), when it fits the files' half of the
//            memory cap (page_image_helper_memory.h), and its pages
//            measured by the reader from those bytes;
//   probe    one helper opens the file first and counts its pages;
//   name     the files named in their order, whatever order their first
//            opens answer in; a file too large for the helpers is made here
//            at its turn; a file's pages then wait for a helper;
//   hand     every free helper takes a waiting page of the file it holds,
//            else measures the next file while few pages wait, else opens
//            the file whose waiting pages have the fewest helpers;
//   take     each answer into its file's result; a lost helper's page (its
//            file, when it was opening it first) is charged to its file;
//   report   the files that are done, in the order given.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "page_images/page_image_batch.h"
#include "page_images/page_image_folder.h"
#include "page_images/page_image_helper_link.h"
#include "page_images/page_image_helper_memory.h"
#include "page_images/page_image_renderer.h"
#include "page_images/page_region.h"
#include "page_images/sealed_file_copy.h"
#include "texts/page_image_problem.h"

namespace ardentis {

class PageImageHelperSchedule {
 public:
  // `helpers` are the batch's, which it starts and ends; `memory` admits
  // the files.
  PageImageHelperSchedule(const std::vector<std::string>& files, const PageImageFolder& folder,
                          PageImageNames& names, const PageImageCalls& calls,
                          const PageImageHelperMemory& memory,
                          std::vector<PageImageHelperLink>& helpers);

  // Measures the first file for the helpers, so a short job starts only the
  // helpers it can use (more start as pages wait): answers how many of
  // `count`, or nothing when no file is for the helpers (the others are
  // then made here or failed, and named).
  std::optional<int> begin(int count);
  bool finished() const { return reported_ == work_.size(); }
  bool workLeft() const {
    return !tasks_.empty() || probing_ > 0 || prepared_ >= 0 || nextFile_ < work_.size();
  }
  std::size_t pagesWaiting() const { return tasks_.size(); }

  // Hands each free helper its next step: a page of the file it holds
  // first (any other step costs an open), then measuring the next file while
  // few pages wait (so no helper idles at a file's end), then opening the
  // file of the next page.
  void dispatch();
  // An answer to an open (one that refused a file opened before is the
  // batch's to end).
  void opened(PageImageHelperLink& helper, const PageImageHelperAnswer& answer);
  void pageDone(PageImageHelperLink& helper, const PageImageHelperAnswer& answer);
  // A helper ended (`pid` its id then): what it owed is lost. Answers the
  // file charged with it (-1: none).
  int charge(PageImageHelperLink& helper, pid_t pid, const PageImageProblem& reason);
  bool done(int file) const { return work_[static_cast<std::size_t>(file)].done; }
  // The pages of a file that keeps ending helpers are lost, for `why`; the
  // other files go on.
  void giveUpFile(int index, const PageImageProblem& why);

  // Tells of the files that are done, in the order given.
  void reportDone();
  // Every file's result, in the order given.
  std::vector<PageImagesOfFile> answer();
  // No helper can take the files not yet reported: they are made in the
  // program, from the first of them, so what the helpers wrote of them
  // goes. Answers the results of those reported.
  std::vector<PageImagesOfFile> givenUp();
  // The batch was stopped: the files begun, the one cut short cancelled.
  std::vector<PageImagesOfFile> stopped();
  // The batch failed as a whole: the images of the files it holds go (those
  // handed back were moved out and list none here).
  void removeUnreported() const;

 private:
  using Helper = PageImageHelperLink;
  using Task = PageImageHelperTask;

  struct FileWork {
    PageImagesOfFile result;
    std::string name;
    // Per page its region, or why it gets no image.
    std::vector<std::variant<PageRegion, PageImageProblem>> pages;
    SealedFileCopy source;  // the program's, until the file ends
    std::size_t bytes = 0;  // of the file, while any helper maps it
    int answered = 0;
    bool begun = false;
    bool counted = false;  // its first open gave the rasteriser's page count
    bool here = false;     // too large for the helpers: made in this process
    bool done = false;
  };

  void sendOpen(Helper& helper, int file, Helper::Waiting waiting);
  int fileToJoin() const;
  bool sendHeldPage(Helper& helper);
  void sendPage(Helper& helper, std::deque<Task>::iterator waiting);
  int prepareNext();
  // The size of a regular file (0 when it is none, `error` set when it
  // cannot be looked up), asked away from this thread when the batch can be
  // stopped: false when it was stopped first.
  bool sizeOf(const std::string& path, std::uintmax_t& size, std::error_code& error) const;
  std::size_t heldBytes() const;
  bool holdsFile(int index) const;
  void nameInOrder();
  void makeHere(FileWork& file);
  void answeredPage(FileWork& file, int index);
  void finish(FileWork& file);
  void release(FileWork& file);

  const PageImageFolder& folder_;
  PageImageNames& names_;
  const PageImageCalls& calls_;
  const PageImageHelperMemory& memory_;
  std::vector<Helper>& helpers_;
  std::vector<FileWork> work_;
  std::deque<Task> tasks_;
  std::size_t nextFile_ = 0;
  std::size_t reported_ = 0;
  int prepared_ = -1;      // measured, waiting for a helper to open it first
  int probing_ = 0;        // files being opened first
  std::size_t named_ = 0;  // the files before it are named or done
};

}  // namespace ardentis
