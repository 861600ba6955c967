// The application's entry point: its own objects handed to the runner, which
// does all of start-up (window, shared objects, logging, root view).
#include <memory>

#include "app/korvo_vantor_worker_parameters_callback.h"
#include "app_entry.h"
#include "pkg_application_scaffold/header_footer.h"
#include "pkg_core/process_memory.h"
#include "pkg_simple_runner/simple_runner.h"
#include "platform_engine/app_abi.h"
#include "providers/korvo_vantor_form_parameters_provider.h"
#include "providers/korvo_vantor_text_delegate.h"
#include "widgets/korvo_vantor_form.h"
#include "worker/korvo_vantor_worker_callback.h"

// The build texts the library carries in its data symbol (app_entry.cpp).
extern "C" const ArdentisAppData ardentis_app_data;

namespace ardentis {

int main(platform_engine::ViewController& view) {
  pkg_core::keepImageBuffersForReuse();
  auto headerProvider = std::make_shared<pkg_application_scaffold::HeaderProvider>();
  auto footerProvider = std::make_shared<pkg_application_scaffold::FooterProvider>();
  pkg_core_ui::RVLocalizationsDelegates delegates{korvoVantorTextDelegate()};
  std::vector<pkg_local_services::LocalService> requiredLocalServices;
  // Starts restoring the stored output folder and options.
  auto formParameters = std::make_shared<KorvoVantorFormParametersProvider>();

  const pkg_core::RVBuildVersion buildVersion{
      ardentis_app_data.package_name, ardentis_app_data.build_text, ardentis_app_data.revision_text,
      ardentis_app_data.version_text};
  return pkg_simple_runner::simpleRunner<KorvoVantorFormParametersProvider>(
      view, std::move(footerProvider), std::move(headerProvider), std::move(requiredLocalServices),
      std::move(delegates), std::move(formParameters),
      {.title = QStringLiteral("KORVO vantor"),
       .buildVersion = buildVersion,
       .form = [](QWidget* parent) { return new KorvoVantorForm(parent); },
       .worker = {korvo_vantorWorkerCallback, korvo_vantorWorkerParametersCallback}});
}

}  // namespace ardentis
