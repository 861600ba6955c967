#pragma once

// The work of one open or drop that never runs on the window thread, in
// this order:
//   look   every item looked up, none opened (Intake::look), on a thread of
//          its own that nobody waits for: a stat on a slow share may hang
//          longer than a close may wait, and the look touches nothing but
//          its own copies;
//   make   the page images of its PDF files in one batch on a thread of the
//          pool given, each file's answer carrying what its images were made
//          from, taken from the descriptor its bytes were read from (no path
//          looked up again);
// each answer is posted to the receiver's thread in the order sent and
// handed to the intake there while it is still wanted. The end always comes
// back while the receiver is open, also for an intake no longer wanted, so
// its images can go.

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "intake/intake.h"
#include "page_images/page_image_batch.h"

namespace ardentis {

// Where a batch's answers go: queued to the receiver while it is open. The
// receiver closes it before it goes, so a look that ends later reaches
// nothing that is gone.
class IntakeReceiver {
 public:
  explicit IntakeReceiver(QObject* receiver) : receiver_(receiver) {}
  // On the receiver's thread: nothing is queued to it any more.
  void close();
  // Queues `step` for the receiver's thread; dropped once closed.
  void post(std::function<void()> step);

 private:
  std::mutex mutex_;
  QObject* receiver_;
};

// May be let go on any thread: they hold nothing that must go on the
// receiver's thread (a weak reference where they need one).
struct IntakeBatchCalls {
  // On the pool's thread: makes the page images of `files` (makePageImages
  // with the caller's folder, names, helpers and cancel flag), reporting
  // through `reports`.
  std::function<std::vector<PageImagesOfFile>(const std::vector<std::string>& files,
                                              const PageImageCalls& reports)>
      make;
  // On the receiver's thread: whether the intake is still the one under way.
  std::function<bool()> wanted;
  // On the receiver's thread: a step of the intake failed, and why.
  std::function<void(const std::string& why)> failed;
  // On the receiver's thread: every file's answer (also those cut short),
  // and why the batch failed as a whole ("" when it did not).
  std::function<void(const std::vector<PageImagesOfFile>& made, const std::string& failure)> ended;
  // Set when the batch is no longer wanted (a close): the look asks about no
  // item after it.
  std::shared_ptr<const std::atomic<bool>> cancel;
  // How the look asks about a path; ::stat when none.
  Intake::Stat stat;
};

// Starts the work of `intake`. Call it on the receiver's thread; the
// receiver waits for the pool and closes `receiver` before it goes.
void startIntakeBatch(QThreadPool& pool, std::shared_ptr<IntakeReceiver> receiver,
                      std::shared_ptr<Intake> intake, IntakeBatchCalls calls);

}  // namespace ardentis
