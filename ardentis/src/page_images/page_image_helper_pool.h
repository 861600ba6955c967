#pragma once

// Page-image helpers kept between batches. A helper's start (loading the
// toolkit and the rasteriser, mapping their memory) costs about as much as
// several pages, so the program starts them once, ahead of the first batch,
// and each batch takes the ready ones and gives them back. What a batch
// holds is on loan: the pool counts it with the helpers it keeps, so the
// count is never started twice over, and at the batch's end its own helpers
// are the ones kept.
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

  // The helpers one batch holds from the pool: those it took ready and those
  // started for it. The pool counts them as its own while they are out, so
  // it starts none beside them past its count, and the batch's own helpers
  // are the ones kept at its end.
  class Loan {
   public:
    Loan(PageImageHelperPool& pool, PageImageHelperKind kind, int count);
    // A loan not given back (a stopped batch, which ended its helpers)
    // ends without new starts.
    ~Loan();
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;

    // Up to the batch's count of ready helpers.
    std::vector<PageImageHelperProcess> takeReady();
    // A helper now: a ready one when the pool holds one, else one started
    // now (its hello sent); nothing and *failure when none can be started.
    std::optional<PageImageHelperProcess> start(PageImageProblem* failure);
    // The batch is done: the pool keeps up to its count of `usable` for the
    // next batch and ends the rest.
    void giveBack(std::vector<PageImageHelperProcess> usable);
    const PageImageHelperKind& kind() const { return kind_; }

   private:
    PageImageHelperPool& pool_;
    PageImageHelperKind kind_;
    int count_;
    int out_ = 0;  // helpers handed to the batch so far
    bool given_ = false;
  };

  // Starts `count` helpers of this kind in the background.
  void warm(const PageImageHelperKind& kind, int count);
  // Waits until `count` helpers are kept, each has answered its hello
  // (those that answer anything else are ended) and no start is under way,
  // so every helper of the pool then running is one it keeps; false when
  // the time passed.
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
  // Up to `count` ready helpers of this kind, lent; those of another kind
  // are ended.
  std::vector<PageImageHelperProcess> take(const PageImageHelperKind& kind, int count);
  std::optional<PageImageHelperProcess> lend(const PageImageHelperKind& kind,
                                             PageImageProblem* failure);
  // `lent` helpers come back: keeps up to `count` of `helpers` (each told
  // to let go of its file) and ends the rest. Then starts, in the
  // background, as many as are missing.
  void give(const PageImageHelperKind& kind, std::vector<PageImageHelperProcess> helpers, int count,
            int lent);
  // `lent` helpers that their batch ended itself.
  void forget(int lent);
  // Starts helpers until those kept and those lent make the count.
  void fill();
  bool missing() const;  // under mutex_
  bool readyNow(int count);
  // Returns once the pool's thread has done what was asked of it before.
  void passStarts();
  // Reaps kept helpers that ended while they waited (and starts others),
  // and reads the hello of those that answered it.
  void reapEnded();
  bool readHello(PageImageHelperProcess& helper);

  mutable std::mutex mutex_;
  PageImageHelperKind kind_;
  std::vector<PageImageHelperProcess> ready_;
  int wanted_ = 0;
  // Helpers out with batches (taken, or started for them) until they end:
  // counted with the kept ones against wanted_.
  int lent_ = 0;
  // Helpers that could not be started or ended while kept, since the last
  // batch.
  int failedStarts_ = 0;
  std::unique_ptr<Starter> starter_;
};

}  // namespace ardentis
