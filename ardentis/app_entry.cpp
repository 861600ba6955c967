// The two exported symbols of libApp.so (see platform_engine/app_abi.h).
#include "app_entry.h"

#include <ardentis_build_info.h>

#include <platform_engine/app_abi.h>
#include <platform_engine/channels.h>
#include <platform_engine/messenger.h>
#include <platform_engine/view_controller.h>

#include <QCborMap>
#include <QLabel>

#include <cstdio>
#include <exception>

namespace ardentis {

namespace {

constexpr char kTitle[] = "KORVO vantor";

}  // namespace

// Shown until the application defines its own entry point.
__attribute__((weak)) int main(platform_engine::ViewController& view) {
  namespace ch = platform_engine::channels;
  namespace wm = ch::window_manager;
  auto* title = new QLabel(QString::fromUtf8(kTitle));
  title->setAlignment(Qt::AlignCenter);
  QFont font = title->font();
  font.setPointSize(28);
  title->setFont(font);
  view.setRootView(title);

  auto& messenger = platform_engine::Messenger::instance();
  messenger.invokeMethod(ch::kWindowManager, wm::kSetTitle,
                         QCborMap{{QLatin1String(ch::args::kTitle), QString::fromUtf8(kTitle)}});
  messenger.invokeMethod(ch::kWindowManager, wm::kShow);
  messenger.invokeMethod(ch::kWindowManager, wm::kFocus);
  return 0;
}

}  // namespace ardentis

extern "C" {

__attribute__((visibility("default"))) extern const ArdentisAppData ardentis_app_data;
const ArdentisAppData ardentis_app_data = {kArdentisAppAbiVersion, "ardentis",
                                           ARDENTIS_BUILD_TEXT, ARDENTIS_REVISION_TEXT,
                                           ARDENTIS_VERSION_TEXT};

__attribute__((visibility("default"))) int ardentis_app_code(
    platform_engine::ViewController* view) {
  if (view == nullptr) return 2;
  try {
    return ardentis::main(*view);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "unknown failure in the application's entry point\n");
  }
  return 1;
}
}
