#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rur_eridu {

// Bounds on what one document may cost; hitting one is a ReaderError or a
// warning that names the limit.
struct ReaderLimits {
  int maxDepth = 200;                                    // nested arrays/dictionaries
  std::size_t maxStreamOutput = std::size_t{256} << 20;  // decoded bytes per stream
  std::size_t maxDocumentOutput = std::size_t{1} << 30;  // decoded bytes per document
  std::size_t maxObjects = 10'000'000;
  std::size_t maxObjectStreamObjects = 1'000'000;
  int maxXrefSections = 4096;
  int maxPageTreeDepth = 256;
  std::size_t maxPages = 1'000'000;
  // Content interpretation.
  int maxGraphicsStateDepth = 256;  // q nesting
  int maxFormDepth = 32;            // forms drawn inside forms
  // Budgets of the whole document: every page and form draws on them in turn.
  std::size_t maxContentOperators = 2'000'000;           // operators run
  std::size_t maxPathOperations = 1'000'000;             // path operations kept
  std::size_t maxContentBytes = std::size_t{128} << 20;  // content bytes decoded
  std::size_t maxOperandBytes = std::size_t{1} << 20;    // operand text of one operator
  std::size_t maxResourceWalks = 4096;                   // resource dictionaries walked
  std::size_t maxMessages = 100;
  std::size_t maxMessageLength = 300;
};

// Why an encrypted file was not opened: a password would open it, or no
// password would (a handler or revision the reader lacks, a broken /Encrypt).
enum class EncryptionReason { none, needsPassword, unsupportedScheme };

class ReaderError : public std::runtime_error {
 public:
  enum class Kind { format, limit, filter, encrypted };
  ReaderError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// What the content of one document has used of its budgets (ReaderLimits).
// Once one runs out, no further content is read: the pages keep what they
// had drawn.
struct ContentBudget {
  std::size_t operators = 0;
  std::size_t pathOperations = 0;
  std::size_t bytes = 0;
  bool spent = false;
};

// Where the reader's messages go: standard output unless a sink is given.
// Capped per document; long messages are cut.
class ReaderDiagnostics {
 public:
  using Sink = std::function<void(const std::string&)>;

  explicit ReaderDiagnostics(Sink sink = {}, ReaderLimits limits = {});

  void message(const std::string& text);
  std::size_t count() const { return count_; }
  const ReaderLimits& limits() const { return limits_; }
  // Decoded bytes charged to this document; throws when past the document cap.
  void chargeOutput(std::size_t bytes);

  ContentBudget& contentBudget() { return content_; }

  // A sink that drops everything (fuzzing, benchmarks).
  static Sink quiet();

 private:
  Sink sink_;
  ReaderLimits limits_;
  std::size_t count_ = 0;
  std::size_t output_ = 0;
  ContentBudget content_;
};

}  // namespace rur_eridu
