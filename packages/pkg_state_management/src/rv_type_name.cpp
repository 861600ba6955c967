/*
 * Turns a type_info into a readable name: it demangles, falls back to the raw name on failure, and
 * cuts the leading namespaces. For ns::Box<ns::Item> the result is Box<ns::Item>.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "pkg_state_management/rv_provider.h"

namespace pkg_state_management {

std::string rvTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop the namespaces of the outer name; template arguments keep theirs.
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Parentheses count too: the :: after "(anonymous namespace)" is back at depth 0, so the cut
    // lands behind it.
    if (c == '<' || c == '(') ++depth;
    if (c == '>' || c == ')') --depth;
    if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

}  // namespace pkg_state_management
