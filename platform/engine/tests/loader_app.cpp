// A stand-in application library for the loader's tests.
#include <platform_engine/app_abi.h>

extern "C" {

__attribute__((visibility("default"))) extern const ArdentisAppData ardentis_app_data;
const ArdentisAppData ardentis_app_data = {TEST_ABI_VERSION, "loader-test", "Build test",
                                           "Revision test", "Version test"};

// How often the entry point ran and with which view; the test reads these.
__attribute__((visibility("default"))) int loader_app_calls = 0;
__attribute__((visibility("default"))) platform_engine::ViewController* loader_app_view = nullptr;

#ifndef TEST_NO_CODE
__attribute__((visibility("default"))) int ardentis_app_code(
    platform_engine::ViewController* view) {
  ++loader_app_calls;
  loader_app_view = view;
  return 42;
}
#endif
}
