#include "intake/intake_batch.h"

#include <QMetaObject>
#include <exception>
#include <utility>

#include "page_images/page_image_failure.h"
#include "pkg_core/exception_text.h"

namespace ardentis {

void startIntakeBatch(QThreadPool& pool, QObject* receiver, std::shared_ptr<Intake> intake,
                      IntakeBatchCalls calls) {
  auto shared = std::make_shared<const IntakeBatchCalls>(std::move(calls));
  // A step handed to the intake on the receiver's thread while it is wanted;
  // a failure there ends the intake, never the event loop.
  auto post = [receiver, shared](std::function<void()> step) {
    QMetaObject::invokeMethod(
        receiver,
        [shared, step = std::move(step)] {
          if (!shared->wanted()) return;
          try {
            step();
          } catch (...) {
            shared->failed(pkg_core::describe(std::current_exception()));
          }
        },
        Qt::QueuedConnection);
  };
  pool.start([receiver, intake, shared, post, items = intake->items()] {
    std::vector<PageImagesOfFile> made;
    std::string failure;
    try {
      const IntakeJudgement judgement = Intake::look(items);
      post([intake, judgement] { intake->judged(judgement); });
      PageImageCalls reports;
      reports.onFile = [&](const PageImagesOfFile& file) {
        post([intake, file] { intake->fileMade(file); });
      };
      reports.onPage = [&](int, int done, int pages) {
        post([intake, done, pages] { intake->pageMade(done, pages); });
      };
      reports.onInProcess = [&](InProcessReason, const PageImageProblem& why) {
        post([intake, why] { intake->madeHere(why); });
      };
      made = shared->make(judgement.files, reports);
    } catch (const PageImageFailure& e) {
      failure = intake->texts().pageImagesFailed(intake->texts().pageImageReason(e.problem()));
    } catch (const std::exception& e) {
      failure = intake->texts().pageImagesFailed(e.what());
    } catch (...) {
      failure = pkg_core::describe(std::current_exception());
    }
    QMetaObject::invokeMethod(
        receiver, [shared, made, failure] { shared->ended(made, failure); }, Qt::QueuedConnection);
  });
}

}  // namespace ardentis
