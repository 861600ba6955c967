/*
 * Passes messages to a sink and keeps the running totals that bound what one document may cost.
 * message counts and shortens its lines, while the charging functions add bytes to shared totals
 * and throw a ReaderError of kind limit when a limit is passed. ContentBudget derives its
 * allowances from the limits and its own operator count.
 */
#include "rur_eridu/reader_diagnostics.h"

#include <cstdint>
#include <iostream>

namespace rur_eridu {

ReaderDiagnostics::ReaderDiagnostics(Sink sink, ReaderLimits limits)
    : sink_(std::move(sink)), limits_(limits) {
  if (!sink_) sink_ = [](const std::string& line) { std::cout << line << '\n'; };
}

void ReaderDiagnostics::message(const std::string& text) {
  ++count_;
  if (count_ > limits_.maxMessages) {
    // Fires once: with a limit of 100, message 101 prints this line and later ones print nothing.
    if (count_ == limits_.maxMessages + 1) {
      sink_("further messages suppressed (limit " + std::to_string(limits_.maxMessages) + ")");
    }
    return;
  }
  if (text.size() > limits_.maxMessageLength) {
    sink_(text.substr(0, limits_.maxMessageLength) + "...");
  } else {
    sink_(text);
  }
}

// Neither counted nor suppressed, so it still gets through after message has gone quiet.
void ReaderDiagnostics::notice(const std::string& text) {
  sink_(text.size() > limits_.maxMessageLength ? text.substr(0, limits_.maxMessageLength) + "..."
                                               : text);
}

void ReaderDiagnostics::chargeOutput(std::size_t bytes) {
  // Added before the test, so the total stays over the limit after a throw.
  output_ += bytes;
  charged_ += bytes;
  if (output_ > limits_.maxDocumentOutput) {
    throw ReaderError(ReaderError::Kind::limit, "decoded data exceeds the document limit of " +
                                                    std::to_string(limits_.maxDocumentOutput) +
                                                    " bytes");
  }
}

void ReaderDiagnostics::takeMemory(std::size_t bytes) {
  // Checked before adding, so a refusal leaves memory_ unchanged. The min keeps the unsigned
  // subtraction from wrapping.
  if (bytes > limits_.maxDocumentMemory - std::min(memory_, limits_.maxDocumentMemory)) {
    throw ReaderError(ReaderError::Kind::limit,
                      "decoded data held exceeds the document's memory allowance of " +
                          std::to_string(limits_.maxDocumentMemory) + " bytes");
  }
  memory_ += bytes;
  charged_ += bytes;
}

void ReaderDiagnostics::chargeObjects(std::size_t bytes) {
  // Tested first so that too many objects get their own message; chargeOutput then does the
  // adding.
  if (output_ + bytes > limits_.maxDocumentOutput) {
    throw ReaderError(ReaderError::Kind::limit,
                      "too many objects: they exceed the object table's allowance of " +
                          std::to_string(limits_.maxDocumentOutput) + " bytes");
  }
  chargeOutput(bytes);
}

namespace {
std::size_t saturatingAdd(std::size_t a, std::size_t b) {
  return a > SIZE_MAX - b ? SIZE_MAX : a + b;
}
std::size_t saturatingMul(std::size_t a, std::size_t b) {
  return b != 0 && a > SIZE_MAX / b ? SIZE_MAX : a * b;
}
}  // namespace

std::size_t ContentBudget::operatorAllowance(const ReaderLimits& limits) const {
  return saturatingAdd(limits.maxContentOperators, ownOperators);
}

std::size_t ContentBudget::byteAllowance(const ReaderLimits& limits) const {
  // With 1000 bytes allowed and 10 operators at 50 bytes each the result is 1500; a sum too large
  // stops at SIZE_MAX instead of wrapping to a small allowance.
  return saturatingAdd(limits.maxContentBytes,
                       saturatingMul(ownOperators, limits.contentBytesPerOperator));
}

ReaderDiagnostics::Sink ReaderDiagnostics::quiet() {
  return [](const std::string&) {};
}

}  // namespace rur_eridu
