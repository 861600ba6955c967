/*
 * Covers the path from a runner's output to log entries. Text is split into lines, and each gets a
 * severity and a bold flag according to the error word of the current language. The helpers that
 * send through a port produce typed messages for errors, warnings, progress and exceptions, which
 * the tests read back in sending order. An exception takes one of two forms: plain error lines, or
 * a single event when it carries a stack trace.
 */
#include "pkg_simple_runner/line_rule.h"

#include <gtest/gtest.h>

#include "pkg_simple_runner/send_port_extension.h"
#include "pkg_simple_runner/traced_error.h"

namespace pkg_simple_runner {
namespace {

using pkg_core::ErrorSeverity;

// A text, the error word to look for, and the expected lines with their severity and bold flag.
struct RuleCase {
  std::string text;
  std::string word;
  std::vector<TextLine> lines;
};

TEST(LineRule, ClassifiesEveryLine) {
  const ErrorSeverity E = ErrorSeverity::error;
  const ErrorSeverity I = ErrorSeverity::info;
  // If the first line holds the word, the following lines become errors too, as with "second".
  // Otherwise each line is judged by itself, so "first" stays info while the line after it turns
  // into a bold error. A leading # gives bold info. Matching respects case, and a word of the
  // other language has no effect. A final line break adds an empty line, and empty text still
  // gives one line.
  const std::vector<RuleCase> cases = {
      // The first line decides for the whole text.
      {"Error here\nsecond", "Error", {{"Error here", E, true}, {"second", E, true}}},
      {"first\nsome Error later", "Error", {{"first", I, false}, {"some Error later", E, true}}},
      {"# heading", "Error", {{"# heading", I, true}}},
      {"an error in lower case", "Error", {{"an error in lower case", I, false}}},
      {"Error in English", "Fout", {{"Error in English", I, false}}},
      {"Fout in Dutch", "Fout", {{"Fout in Dutch", E, true}}},
      {"Fout in Dutch", "Error", {{"Fout in Dutch", I, false}}},
      {"ends with a break\n", "Error", {{"ends with a break", I, false}, {"", I, false}}},
      {".", "Error", {{".", I, false}}},
      {"", "Error", {{"", I, false}}},
  };
  for (const RuleCase& c : cases) {
    EXPECT_EQ(classifyTextMessage(c.text, c.word), c.lines) << c.text;
  }
}

TEST(LineRule, ErrorWordFollowsTheRunnerTexts) {
  EXPECT_EQ(errorWord(SimpleRunnerTextEn()), "Error");
  EXPECT_EQ(errorWord(SimpleRunnerTextNl()), "Fout");
  // The same rule applied through the Dutch texts: line "a" lacks "Fout" and leaves the second
  // line to be judged alone.
  const auto entries = logInfosOfText("a\nFout b", SimpleRunnerTextNl());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].severity(), ErrorSeverity::error);
  EXPECT_TRUE(entries[1].bold());
  EXPECT_EQ(entries[1].message(), "Fout b");
}

// The region is ignored, so nl_BE and nl_NL both give Dutch. An unsupported language throws
// instead of falling back to a default.
TEST(SimpleRunnerTextLookup, PicksByLanguageOnly) {
  EXPECT_EQ(lookupSimpleRunnerText("nl_NL")->localeName(), "nl");
  EXPECT_EQ(lookupSimpleRunnerText("nl")->localeName(), "nl");
  EXPECT_EQ(lookupSimpleRunnerText("en_GB")->localeName(), "en");
  EXPECT_TRUE(isDutch(*lookupSimpleRunnerText("nl_BE")));
  EXPECT_EQ(lookupSimpleRunnerText("en_US")->readyTimed("0:00:05.123000"),
            "Ready (0:00:05.123000)");
  try {
    lookupSimpleRunnerText("de_DE");
    // Reached only if the lookup returned normally, which must count as a failure.
    FAIL() << "German is not supported";
  } catch (const std::invalid_argument& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with(
        "SimpleRunnerText.delegate failed to load unsupported locale \"de_DE\""));
  }
}

// Empties the port without waiting, so it returns just what has been queued so far. It has to run
// on the thread that owns the port.
std::vector<RunMessage> drain(ReceivePort& port) {
  std::vector<RunMessage> messages;
  while (auto m = port.tryReceive()) messages.push_back(std::move(*m));
  return messages;
}

// One message of each kind is sent and then picked by position, so the order of the sends and the
// indexes below belong together.
TEST(SendPortExtension, BuildsTheMessageKinds) {
  ReceivePort receive;
  const SendPort port = receive.sendPort();
  SendPortExtension::sendError(port, "plain");
  SendPortExtension::sendError(port, "strong", true);
  SendPortExtension::sendWarning(port, "careful");
  SendPortExtension::sendProgress(port, 3, 10);
  SendPortExtension::sendBreadCrumb(port, "A5");
  // A bare string arrives as a TextMessage, not yet split or classified.
  port.send("text line");
  const auto messages = drain(receive);
  ASSERT_EQ(messages.size(), 6u);

  const auto& plain = std::get<pkg_core_ui::RVLogInfo>(messages[0]);
  EXPECT_EQ(plain.severity(), ErrorSeverity::error);
  EXPECT_FALSE(plain.bold());
  EXPECT_TRUE(std::get<pkg_core_ui::RVLogInfo>(messages[1]).bold());
  const auto& warning = std::get<pkg_core_ui::RVLogInfo>(messages[2]);
  EXPECT_EQ(warning.severity(), ErrorSeverity::warning);
  // A warning is bold without being asked to, whereas an error is bold only with the extra
  // argument.
  EXPECT_TRUE(warning.bold());
  const auto& progress = std::get<ProgressEvent>(messages[3]);
  EXPECT_EQ(progress.current, 3);
  EXPECT_EQ(progress.total, 10);
  EXPECT_FALSE(progress.secondary);
  EXPECT_EQ(std::get<BreadCrumb>(messages[4]).text, "A5");
  EXPECT_EQ(std::get<TextMessage>(messages[5]).text, "text line");
}

// The first thrown value is a plain string, not derived from std::exception, and its text must
// still come through. The second has a line break and is split into two entries, which makes three
// messages in total.
TEST(SendPortExtension, ExceptionWithoutTraceBecomesErrorLines) {
  ReceivePort receive;
  SendPortExtension::sendException(receive.sendPort(),
                                   std::make_exception_ptr(std::string("thrown text")));
  SendPortExtension::sendException(receive.sendPort(),
                                   std::make_exception_ptr(std::runtime_error("one\ntwo")));
  const auto messages = drain(receive);
  ASSERT_EQ(messages.size(), 3u);
  std::vector<std::string> texts;
  for (const auto& m : messages) {
    const auto& entry = std::get<pkg_core_ui::RVLogInfo>(m);
    EXPECT_EQ(entry.severity(), ErrorSeverity::error);
    EXPECT_FALSE(entry.bold());
    texts.push_back(entry.message());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"thrown text", "one", "two"}));
}

TEST(SendPortExtension, ExceptionWithTraceCrossesWhole) {
  ReceivePort receive;
  // No trace is passed in here, yet the event must have one, so TracedError has to supply it on
  // construction.
  SendPortExtension::sendException(receive.sendPort(),
                                   std::make_exception_ptr(TracedError("went wrong")));
  const auto messages = drain(receive);
  // A single event keeps message and trace together, unlike the separate lines of an untraced
  // exception.
  ASSERT_EQ(messages.size(), 1u);
  const auto& event = std::get<ExceptionEvent>(messages[0]);
  EXPECT_EQ(event.message, "went wrong");
  EXPECT_FALSE(event.stackTrace.empty());
}

}  // namespace
}  // namespace pkg_simple_runner
