// Trace lines that name the calling class and method:
//
//   class Foo : public pkg_core::RVTracerMixin {
//     pkg_core::Logger log_{"Foo"};
//     void bar() { trace(log_, "x"); }   // INFO record "Foo.bar(x)"
//   };
//
// The caller is taken from the compiler's source location of the call.
#pragma once

#include <string>
#include <string_view>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

#include "pkg_core/logging.h"

namespace pkg_core {

#if defined(__cpp_lib_source_location)
using CallSite = std::source_location;
inline constexpr bool kCallSiteNamesClass = true;
#else
// Compilers without std::source_location give the bare function name only.
struct CallSite {
  static constexpr CallSite current(const char* name = __builtin_FUNCTION()) { return {name}; }
  constexpr const char* function_name() const { return name_; }
  const char* name_;
};
inline constexpr bool kCallSiteNamesClass = false;
#endif

class RVTracerMixin {
 public:
  // INFO: "Class.method", or "Class.method(message)".
  static void trace(const Logger& logger, CallSite where = CallSite::current());
  static void trace(const Logger& logger, std::string_view message,
                    CallSite where = CallSite::current());
  // The same at SEVERE.
  static void error(const Logger& logger, CallSite where = CallSite::current());
  static void error(const Logger& logger, std::string_view message,
                    CallSite where = CallSite::current());

  // "Class.method" from a compiler function name such as
  // "void ns::Class::method(int)"; a free function gives its bare name, an
  // empty name "<unknown>".
  static std::string callerContext(std::string_view functionName);
};

}  // namespace pkg_core
