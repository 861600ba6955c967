#pragma once

#include <string>
#include <vector>

#include "pkg_core/error_severity.h"
#include "pkg_core_ui/rv_log_info.h"
#include "pkg_simple_runner/simple_runner_text.h"

namespace pkg_simple_runner {

// One run-log line made from a text message.
struct TextLine {
  std::string message;
  pkg_core::ErrorSeverity severity;
  bool bold;

  bool operator==(const TextLine&) const = default;
};

// Splits at every "\n"; a text ending in "\n" gives a last, empty line.
std::vector<std::string> splitLines(const std::string& text);

// "Error", or "Fout" for the Dutch runner texts.
std::string errorWord(const SimpleRunnerText& texts);

// The line rule of a text message: a line is an error when the whole text
// begins with the error word or the line contains it (case-sensitive); it is
// bold when it is an error line or begins with "#".
std::vector<TextLine> classifyTextMessage(const std::string& text, const std::string& errorWord);

// The run-log entries of a text message, made now.
std::vector<pkg_core_ui::RVLogInfo> logInfosOfText(const std::string& text,
                                                   const SimpleRunnerText& texts);

}  // namespace pkg_simple_runner
