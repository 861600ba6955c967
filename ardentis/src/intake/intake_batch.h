#pragma once

// The work of one open or drop that never runs on the window thread, in
// this order on a thread of the pool given:
//   look   every item looked up, none opened (Intake::look);
//   make   the page images of its PDF files in one batch, each file's
//          answer carrying what its images were made from, taken from the
//          descriptor its bytes were read from (no path looked up again);
// each answer is posted to the receiver's thread in the order sent and
// handed to the intake there while it is still wanted. The end always comes
// back, also for an intake no longer wanted, so its images can go.

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "intake/intake.h"
#include "page_images/page_image_batch.h"

namespace ardentis {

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
};

// Starts the work of `intake` on `pool`. Call it on the receiver's thread;
// the receiver waits for the pool before it goes (nothing is posted to a
// receiver that is gone).
void startIntakeBatch(QThreadPool& pool, QObject* receiver, std::shared_ptr<Intake> intake,
                      IntakeBatchCalls calls);

}  // namespace ardentis
