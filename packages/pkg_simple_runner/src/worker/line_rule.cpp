/*
 * Turns a text message into log entries, one per line: logInfosOfText() picks the error word for
 * the language, and classifyTextMessage() matches it against the pieces from splitLines() to set
 * severity and boldness.
 */
#include "pkg_simple_runner/line_rule.h"

namespace pkg_simple_runner {

// Gives one piece more than there are newlines, so a trailing newline adds an empty last line and
// an empty text yields one empty line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (true) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string errorWord(const SimpleRunnerText& texts) { return isDutch(texts) ? "Fout" : "Error"; }

// The match is case-sensitive. A text that opens with the word makes all its lines errors;
// otherwise only lines containing it are.
std::vector<TextLine> classifyTextMessage(const std::string& text, const std::string& errorWord) {
  const bool textIsError = text.starts_with(errorWord);
  std::vector<TextLine> result;
  for (std::string& line : splitLines(text)) {
    const bool isError = textIsError || line.find(errorWord) != std::string::npos;
    const bool bold = isError || line.starts_with("#");
    result.push_back(
        TextLine{std::move(line),
                 isError ? pkg_core::ErrorSeverity::error : pkg_core::ErrorSeverity::info, bold});
  }
  return result;
}

std::vector<pkg_core_ui::RVLogInfo> logInfosOfText(const std::string& text,
                                                   const SimpleRunnerText& texts) {
  std::vector<pkg_core_ui::RVLogInfo> entries;
  for (TextLine& line : classifyTextMessage(text, errorWord(texts))) {
    entries.emplace_back(line.severity, std::move(line.message), line.bold);
  }
  return entries;
}

}  // namespace pkg_simple_runner
