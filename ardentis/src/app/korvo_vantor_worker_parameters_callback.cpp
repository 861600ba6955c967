#include "app/korvo_vantor_worker_parameters_callback.h"

#include <stdexcept>

#include "providers/korvo_vantor_form_parameters_provider.h"
#include "providers/korvo_vantor_text_delegate.h"
#include "worker/korvo_vantor_worker_parameters.h"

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

  auto parameters =
      std::make_shared<KorvoVantorWorkerParameters>(base.messagePort, base.simpleRunnerText);
  parameters->file = *form->file();
  parameters->duplicatePerPage = form->duplicatePerPage();
  parameters->outputPerFile = form->outputPerFile();
  parameters->files = form->files();
  parameters->pages = form->pages();
  parameters->leftOut = form->leftOut();
  parameters->fileFromFormFile = form->fileFromFormFile();
  parameters->stop = base.stop;
  parameters->text = std::move(text);
  return parameters;
}

}  // namespace ardentis
