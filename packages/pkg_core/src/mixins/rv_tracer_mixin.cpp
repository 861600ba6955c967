/*
 * Logs the place a call came from, trace at INFO and error at SEVERE. Both go through emit, which
 * has callerContext shorten the compiler's function name to "Class.method" and adds a message in
 * parentheses if there is one. The level is tested first, so a muted call skips the parsing.
 */
#include "pkg_core/rv_tracer_mixin.h"

#include <vector>

namespace pkg_core {
namespace {

void emit(const Logger& logger, Level level, const std::string_view* message,
          const CallSite& where) {
  if (!logger.isLoggable(level)) return;
  std::string text = RVTracerMixin::callerContext(where.function_name());
  if (message != nullptr) {
    text += '(';
    text.append(*message);
    text += ')';
  }
  logger.log(level, text);
}

// Removes template arguments: "Foo<int>" -> "Foo".
std::string withoutTemplateArguments(std::string_view s) {
  std::string out;
  int depth = 0;
  for (char c : s) {
    if (c == '<') ++depth;
    // Standing between the two depth changes, this test drops both the opening and the closing
    // bracket.
    if (depth == 0) out += c;
    if (c == '>' && depth > 0) --depth;
  }
  return out;
}

}  // namespace

// "void ns::Foo<int>::bar(int) [with T = int]" loses its "with" part, then its parameters and
// return type; of the remaining "ns::Foo<int>::bar" the last two parts give "Foo.bar".
std::string RVTracerMixin::callerContext(std::string_view name) {
  if (const auto with = name.find(" [with "); with != std::string_view::npos) {
    name = name.substr(0, with);
  }
  // The parameter list starts at the first "(" outside template arguments.
  int depth = 0;
  std::size_t open = name.size();
  std::size_t lastBlank = std::string_view::npos;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<') ++depth;
    if (c == '>' && depth > 0) --depth;
    if (depth != 0) continue;
    if (c == ' ') lastBlank = i;
    if (c == '(') {
      open = i;
      break;
    }
  }
  std::string_view qualified = name.substr(0, open);
  if (lastBlank != std::string_view::npos && lastBlank < open) {
    qualified = qualified.substr(lastBlank + 1);
  }
  // A return type written as "char *name()" leaves its star on the name.
  while (!qualified.empty() && (qualified.front() == '*' || qualified.front() == '&')) {
    qualified.remove_prefix(1);
  }
  std::vector<std::string_view> parts;
  depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < qualified.size(); ++i) {
    const char c = qualified[i];
    if (c == '<') ++depth;
    if (c == '>' && depth > 0) --depth;
    if (depth == 0 && c == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') {
      parts.push_back(qualified.substr(start, i - start));
      start = i + 2;
      ++i;
    }
  }
  // Runs even when no "::" was found, so `parts` has at least one entry and back() is valid.
  parts.push_back(qualified.substr(start));
  if (parts.back().empty()) return "<unknown>";
  if (parts.size() == 1) return withoutTemplateArguments(parts[0]);
  // A free function gets its namespace where a class would stand: "ns::run" gives "ns.run".
  return withoutTemplateArguments(parts[parts.size() - 2]) + "." +
         withoutTemplateArguments(parts.back());
}

void RVTracerMixin::trace(const Logger& logger, CallSite where) {
  emit(logger, Level::INFO, nullptr, where);
}

void RVTracerMixin::trace(const Logger& logger, std::string_view message, CallSite where) {
  emit(logger, Level::INFO, &message, where);
}

void RVTracerMixin::error(const Logger& logger, CallSite where) {
  emit(logger, Level::SEVERE, nullptr, where);
}

void RVTracerMixin::error(const Logger& logger, std::string_view message, CallSite where) {
  emit(logger, Level::SEVERE, &message, where);
}

}  // namespace pkg_core
