// The two exported symbols of libApp.so, through which the engine loads it.
//
// Data: `ardentis_app_data`, a constant AppData. Its first field is the ABI
// version, so the loader can read it from any library before trusting the
// rest. Code: `ardentis_app_code`, the entry point that runs the
// application's `main` with the engine's view controller.
#pragma once

#include <cstdint>

namespace platform_engine {
class ViewController;
}

// Bump when AppData, AppCode or the engine's public headers change in a way
// an older libApp.so would misread.
inline constexpr std::uint32_t kArdentisAppAbiVersion = 1;

inline constexpr char kArdentisAppDataSymbol[] = "ardentis_app_data";
inline constexpr char kArdentisAppCodeSymbol[] = "ardentis_app_code";

extern "C" {

struct ArdentisAppData {
  std::uint32_t abi_version;
  const char* package_name;
  const char* build_text;
  const char* revision_text;
  const char* version_text;
};

// Runs the application's entry point once; 0 when start-up went well. It
// never lets an exception out.
typedef int (*ArdentisAppCode)(platform_engine::ViewController* view);
}
