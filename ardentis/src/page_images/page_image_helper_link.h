#pragma once

// One page-image helper as a batch speaks to it (the requests and answers
// are in page_image_helper.h), in order:
//   adopt   a started helper from the pool: it still owes its hello, or is
//           ready;
//   ask     open (the file's sealed copy travels with it), page (the region
//           and the image's name) or rest (let go of the file); an open or
//           a page sets when its answer is due;
//   read    its answers, each taken only as the answer to what it was
//           asked, an image only when it is on disk as a PNG file; anything
//           else, or a descriptor sent back, is garbage;
//   end     ended and reaped at once; or, when its channel ended, awaited
//           (through pidfd where the system has one), so what it owed is
//           charged with how it truly ended. What it was writing goes.

#include <sys/types.h>

#include <QtGlobal>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "page_images/page_image_batch.h"
#include "page_images/page_image_channel.h"
#include "page_images/page_image_folder.h"
#include "page_images/page_image_helper_pool.h"
#include "page_images/page_region.h"
#include "texts/page_image_problem.h"

namespace ardentis {

// A page of a batch: its file's place and its index in the file.
struct PageImageHelperTask {
  int file;
  int page;
};

// An answer, taken as the answer to what the helper was asked.
struct PageImageHelperAnswer {
  enum class Kind { hello, opened, refused, page, garbage };
  Kind kind = Kind::garbage;
  qint64 pages = -1;  // opened: the pages the rasteriser counts (-1: none given)
  // refused: why; page: why the page has no image (none: its image is the
  // helper's target).
  std::optional<PageImageProblem> problem;
};

class PageImageHelperLink {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Waiting { hello, open, probe, page, nothing };

  PageImageHelperLink(PageImageHelperProcess process, const PageImageHelperSettings& settings,
                      const PageImageFolder& folder);

  bool idle() const { return pid > 0 && !ending && waiting == Waiting::nothing; }

  // Ends it and reaps it (its channel and pidfd closed); answers how it ended.
  int end();
  // Its channel ended: it is ending (or closed the channel and lives on);
  // reap() tells how once it has, or ends it past the start time limit.
  void channelEnded();
  // How an ending helper ended, once it has; nothing while it runs on.
  std::optional<PageImageProblem> reap(Clock::time_point now);
  // Why it is ended when its answer is overdue.
  std::optional<PageImageProblem> overdue(Clock::time_point now) const;

  void open(int file, Waiting why, int fd);
  void askPage(PageImageHelperTask page, const PageRegion& region, const std::string& image);
  void letGo();
  // Its next answer, once one has come.
  std::optional<PageImageHelperAnswer> next();
  // The image it was writing when it was ended (`pid` its id then), and its
  // temporary file.
  void removeUnfinished(pid_t endedPid) const;

  pid_t pid = -1;
  std::unique_ptr<PageImageChannel> channel;
  Waiting waiting = Waiting::hello;
  int openFile = -1;  // the file the helper holds, once it said so
  PageImageHelperTask task{-1, -1};
  std::string target;  // the image the page request writes
  Clock::time_point deadline;
  Clock::time_point started;
  // Its channel ended: its end is awaited (see channelEnded()).
  bool ending = false;
  int pidfd = -1;

 private:
  void ask(const QCborMap& message, int fd = -1);

  const PageImageFolder* folder_;
  std::chrono::milliseconds pageTimeLimit_;
  std::chrono::milliseconds startTimeLimit_;
};

}  // namespace ardentis
