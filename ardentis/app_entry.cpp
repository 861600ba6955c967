// The two exported symbols of libApp.so (see platform_engine/app_abi.h).
#include "app_entry.h"

#include <ardentis_build_info.h>

#include <platform_engine/app_abi.h>
#include <platform_engine/view_controller.h>

#include <cstdio>
#include <exception>

extern "C" {

// A const object at namespace scope has internal linkage unless it is first declared extern, so
// without this line the symbol would not be exported.
__attribute__((visibility("default"))) extern const ArdentisAppData ardentis_app_data;
const ArdentisAppData ardentis_app_data = {kArdentisAppAbiVersion, "ardentis", ARDENTIS_BUILD_TEXT,
                                           ARDENTIS_REVISION_TEXT, ARDENTIS_VERSION_TEXT};

__attribute__((visibility("default"))) int ardentis_app_code(
    platform_engine::ViewController* view) {
  // A missing view gives 2 and a caught exception 1; otherwise the status is whatever main
  // returned.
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
