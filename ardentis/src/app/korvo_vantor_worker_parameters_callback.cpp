#include "app/korvo_vantor_worker_parameters_callback.h"

#include <filesystem>
#include <stdexcept>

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
  auto parameters = makeWorkerParameters(request, base.messagePort, base.simpleRunnerText);
  parameters->fileFromFormFile = form->fileFromFormFile();
  parameters->stop = base.stop;
  parameters->complete = base.complete;
  return parameters;
}

}  // namespace ardentis
