// Trace lines that name the calling class and method:
//
//   class Foo : public pkg_core::RVTracerMixin {
//     pkg_core::Logger log_{"Foo"};
//     void bar() { trace(log_, "x"); }   // INFO record "Foo.bar(x)"
//   };
//
// The caller is taken from the compiler's source location of the call.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "pkg_core/logging.h"

namespace pkg_core {

class RVTracerMixin {
 public:
  // INFO: "Class.method", or "Class.method(message)".
  static void trace(const Logger& logger,
                    std::source_location where = std::source_location::current());
  static void trace(const Logger& logger, std::string_view message,
                    std::source_location where = std::source_location::current());
  // The same at SEVERE.
  static void error(const Logger& logger,
                    std::source_location where = std::source_location::current());
  static void error(const Logger& logger, std::string_view message,
                    std::source_location where = std::source_location::current());

  // "Class.method" from a compiler function name such as
  // "void ns::Class::method(int)"; a free function gives its bare name, an
  // empty name "<unknown>".
  static std::string callerContext(std::string_view functionName);
};

}  // namespace pkg_core
