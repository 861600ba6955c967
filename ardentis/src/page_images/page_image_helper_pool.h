#pragma once

// Page-image helpers kept between batches. A helper's start (loading the
// toolkit and the rasteriser, mapping their memory) costs about as much as
// several pages, so the program starts them once, ahead of the first batch,
// and each batch takes the ready ones and gives them back.
//
// Helpers are started on the pool's own thread: a helper ends with the
// thread that started it (its parent-death signal), and that thread lives as
// long as the pool, not as long as a batch's worker. Between batches it
// sleeps on the kept helpers' channels: one that ends is replaced at once,
// but after kMostFailedStarts ends in a row no helper is started before the
// next batch, so a broken install does not keep the idle program starting
// processes.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "page_images/page_image_channel.h"
#include "texts/page_image_problem.h"

namespace ardentis {

// What makes two helpers alike: a helper serves one program's folder only.
struct PageImageHelperKind {
  std::string program;
  std::string folder;
  std::vector<std::string> environment;
  std::size_t memoryCap = 0;  // of all helpers together
  bool operator==(const PageImageHelperKind&) const = default;
};

// A started helper as the program holds it.
struct PageImageHelperProcess {
  pid_t pid = -1;
  std::unique_ptr<PageImageChannel> channel;
  bool greeted = false;  // its hello answer has been read
  std::chrono::steady_clock::time_point started;
};

// Ends a helper and reaps it; answers how it ended. Its id is reaped only
// here, after the signal, so no stale id is ever signalled. With a grace,
// its channel is closed first and it has that long to end by itself, so a
// helper that is already ending tells its own end; *killed says whether it
// had to be killed.
int endPageImageHelper(PageImageHelperProcess& helper,
                       std::chrono::milliseconds grace = std::chrono::milliseconds(0),
                       bool* killed = nullptr);

class PageImageHelperPool {
 public:
  // Kept helpers that may fail to start (or end while they wait) in a row
  // before the pool stops starting them until the next batch.
  static constexpr int kMostFailedStarts = 3;

  // The pool of this process (a forked child gets a pool of its own).
  static PageImageHelperPool& shared();

  ~PageImageHelperPool();

  // Starts a helper now and sends its hello; nothing and *failure when it
  // cannot be started.
  std::optional<PageImageHelperProcess> start(const PageImageHelperKind& kind,
                                              PageImageProblem* failure);
  // Up to `count` ready helpers of this kind; those of another kind are ended.
  std::vector<PageImageHelperProcess> take(const PageImageHelperKind& kind, int count);
  // Keeps up to `count` of the helpers (each told to let go of its file);
  // ends the rest. Then starts, in the background, as many as are missing.
  void give(const PageImageHelperKind& kind, std::vector<PageImageHelperProcess> helpers,
            int count);
  // Starts `count` helpers of this kind in the background.
  void warm(const PageImageHelperKind& kind, int count);
  // Waits until `count` helpers are kept and each has answered its hello
  // (those that answer anything else are ended); false when the time passed.
  bool ready(int count, std::chrono::milliseconds within);
  // Ends every kept helper and stops keeping any.
  void endAll();
  // The helpers kept now.
  std::vector<pid_t> kept() const;
  // Whether helpers that kept ending made the pool stop starting them
  // before the next batch.
  bool restingUntilNextBatch() const;

 private:
  class Starter;
  PageImageHelperPool();
  void fill();
  // Reaps kept helpers that ended while they waited (and starts others),
  // and reads the hello of those that answered it.
  void reapEnded();
  bool readHello(PageImageHelperProcess& helper);

  mutable std::mutex mutex_;
  PageImageHelperKind kind_;
  std::vector<PageImageHelperProcess> ready_;
  int wanted_ = 0;
  // Helpers that could not be started or ended while kept, since the last
  // batch.
  int failedStarts_ = 0;
  std::unique_ptr<Starter> starter_;
};

}  // namespace ardentis
