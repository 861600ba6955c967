#include "app/korvo_vantor_worker_parameters_callback.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <filesystem>
#include <stdexcept>

#include "page_images/page_image_folder.h"
#include "pkg_core/logging.h"
#include "providers/korvo_vantor_form_parameters_provider.h"
#include "providers/korvo_vantor_text_delegate.h"
#include "worker/imposition_start.h"

namespace ardentis {

std::shared_ptr<pkg_simple_runner::WorkerParameters> korvo_vantorWorkerParametersCallback(
    QWidget* context, pkg_simple_runner::FormParametersProvider& provider,
    const pkg_simple_runner::WorkerParameters& base) {
  auto* form = dynamic_cast<KorvoVantorFormParametersProvider*>(&provider);
  if (form == nullptr) {
    throw std::invalid_argument("The form parameters are no KorvoVantorFormParametersProvider");
  }
  std::shared_ptr<const KorvoVantorText> text = korvoVantorTextSharedOf(context);
  if (!form->file()) throw std::logic_error("No output folder is chosen");

  ImpositionRequest request;
  request.files = form->files();
  request.pages = form->pages();
  request.outputFolder = std::filesystem::path(*form->file()).parent_path().string();
  request.duplicatePerPage = form->duplicatePerPage();
  request.outputPerFile = form->outputPerFile();
  // The texts of the moment, which the run takes by their language.
  request.language = text->localeName;
  request.leftOut = form->leftOut();
  // A file changed since it was taken gets its page images made again by
  // the run, as the form makes them; the new images come back to the form
  // parameters, which own them from then on.
  request.madeFrom = form->taken().madeFrom();
  request.withoutImages = form->taken().withoutImages();
  request.again.folder = form->pageImageFolder().path();
  request.again.names = form->pageImageNames();
  request.again.helpers = form->pageImageHelpers();
  // All the files made again reach the record in one pass on the window
  // thread, however many there are.
  request.again.onMade = [form, alive = form->lifetime()](std::vector<RemadeFile> remade) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [form, alive, remade = std::move(remade)] {
          if (alive.expired()) return;
          try {
            form->takeAgain(remade);
          } catch (const std::exception& e) {
            pkg_core::Logger("KorvoVantorWorkerParameters")
                .severe("Taking the page images made again failed", e.what());
          }
        },
        Qt::QueuedConnection);
  };
  auto parameters = makeWorkerParameters(request, base.messagePort, base.simpleRunnerText);
  parameters->fileFromFormFile = form->fileFromFormFile();
  parameters->stop = base.stop;
  parameters->complete = base.complete;
  return parameters;
}

}  // namespace ardentis
