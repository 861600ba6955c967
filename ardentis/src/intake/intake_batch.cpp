/*
 * Runs an intake's slow work away from the receiver's thread. A detached thread looks at the
 * items, a step posted back hands the files it found to the pool, and the pool's thread makes
 * their images. Reports return as queued steps through IntakeReceiver, so these steps change the
 * Intake on the receiver's thread alone.
 */
#include "intake/intake_batch.h"

#include <QMetaObject>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

#include "page_images/page_image_failure.h"
#include "pkg_core/exception_text.h"

namespace ardentis {

void IntakeReceiver::close() {
  std::lock_guard lock(mutex_);
  receiver_ = nullptr;
}

// The lock is held while queuing, so close cannot come between the test and the use of the
// receiver. A queued call returns without running the step, so a step may itself post again.
void IntakeReceiver::post(std::function<void()> step) {
  std::lock_guard lock(mutex_);
  if (receiver_) QMetaObject::invokeMethod(receiver_, std::move(step), Qt::QueuedConnection);
}

namespace {

using Receiver = std::shared_ptr<IntakeReceiver>;
using Calls = std::shared_ptr<const IntakeBatchCalls>;

// A step handed to the intake on the receiver's thread while it is wanted; a
// failure there ends the intake, never the event loop.
void postStep(const Receiver& receiver, const Calls& calls, std::function<void()> step) {
  receiver->post([calls, step = std::move(step)] {
    // Asked when the step runs, not when it is posted, so steps already queued are skipped once
    // the intake is no longer wanted.
    if (!calls->wanted()) return;
    try {
      step();
    } catch (...) {
      calls->failed(pkg_core::describe(std::current_exception()));
    }
  });
}

void makeOnPool(QThreadPool& pool, Receiver receiver, std::shared_ptr<Intake> intake, Calls calls,
                std::vector<std::string> files) {
  pool.start([receiver, intake, calls, files] {
    std::vector<PageImagesOfFile> made;
    std::string failure;
    try {
      PageImageCalls reports;
      // The file is copied into the step, which runs after this report has returned.
      reports.onFile = [&](const PageImagesOfFile& file) {
        postStep(receiver, calls, [intake, file] { intake->fileMade(file); });
      };
      reports.onPage = [&](int, int done, int pages) {
        postStep(receiver, calls, [intake, done, pages] { intake->pageMade(done, pages); });
      };
      reports.onInProcess = [&](InProcessReason, const PageImageProblem& why) {
        postStep(receiver, calls, [intake, why] { intake->madeHere(why); });
      };
      made = calls->make(files, reports);
    } catch (const PageImageFailure& e) {
      failure = intake->texts().pageImagesFailed(intake->texts().pageImageReason(e.problem()));
    } catch (const std::exception& e) {
      failure = intake->texts().pageImagesFailed(e.what());
    } catch (...) {
      failure = pkg_core::describe(std::current_exception());
    }
    // Queued behind the reports posted during make. If make threw, made is empty and failure holds
    // the text.
    receiver->post([calls, made, failure] { calls->ended(made, failure); });
  });
}

}  // namespace

// The items are copied here, on the calling thread, so the look never reads the Intake while steps
// change it.
void startIntakeBatch(QThreadPool& pool, std::shared_ptr<IntakeReceiver> receiver,
                      std::shared_ptr<Intake> intake, IntakeBatchCalls calls) {
  auto shared = std::make_shared<const IntakeBatchCalls>(std::move(calls));
  // The pool is the receiver's: the step that uses it runs on the receiver's
  // thread while the receiver is there.
  std::thread([&pool, receiver, intake, shared, items = intake->items()] {
    std::optional<IntakeJudgement> judgement;
    std::string failure;
    try {
      judgement = Intake::look(items, shared->cancel.get(), shared->stat);
    } catch (...) {
      failure = pkg_core::describe(std::current_exception());
    }
    receiver->post([&pool, receiver, intake, shared, judgement, failure] {
      // Cut short or failed: it made nothing, but its end still comes.
      if (!judgement || !shared->wanted()) {
        // The failure is "" after a cancel and holds the text when the look threw.
        shared->ended({}, failure);
        return;
      }
      try {
        intake->judged(*judgement);
        makeOnPool(pool, receiver, intake, shared, judgement->files);
      } catch (...) {
        shared->ended({}, pkg_core::describe(std::current_exception()));
      }
    });
  }).detach();
}

}  // namespace ardentis
