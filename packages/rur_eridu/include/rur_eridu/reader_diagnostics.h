#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace rur_eridu {

// Bounds on what one document may cost; hitting one is a ReaderError or a
// warning that names the limit.
struct ReaderLimits {
  int maxDepth = 200;                                    // nested arrays/dictionaries
  std::size_t maxStreamOutput = std::size_t{256} << 20;  // decoded bytes per stream
  std::size_t maxDocumentOutput = std::size_t{1} << 30;  // decoded bytes per object table
  // What the table's large buffers (stages decoded whole, the kept bytes of
  // object streams) may hold at once: what a small file can make the program
  // hold beside its own rendering.
  std::size_t maxDocumentMemory = std::size_t{384} << 20;
  std::size_t maxObjects = 10'000'000;
  std::size_t maxObjectStreamObjects = 1'000'000;
  // What one object's parsed value may take in memory (a flat /Kids of
  // maxPages references fits); an array or dictionary past it reads as null.
  std::size_t maxValueBytes = std::size_t{160} << 20;
  int maxXrefSections = 4096;
  int maxPageTreeDepth = 256;
  std::size_t maxPages = 1'000'000;
  // Content interpretation.
  int maxGraphicsStateDepth = 256;  // q nesting
  int maxFormDepth = 32;            // forms drawn inside forms
  // Budgets of one document view (ContentBudget). They bound what a small
  // file costs that runs content again and again (forms drawn by forms,
  // streams shared by pages, blanks), not what a long document costs: every
  // operator cut the first time from a stream of the document (each stream
  // counted once, also a form's) adds one operator to what the view may run
  // and `contentBytesPerOperator` bytes to what it may decode, beyond these
  // fixed allowances, which repeated content, empty pages and blanks draw on.
  // A stream's operators count as its own only up to
  // `contentOperatorsPerFileByte` for each byte it takes in the file, so that
  // a few KB that inflate to millions of operators buy little. A caller that must read long shared
  // content whole raises the fixed allowances.
  std::size_t maxContentOperators = 2'000'000;
  // Every filter stage's output of every read, and the operand text of every
  // run of a held form.
  std::size_t maxContentBytes = std::size_t{128} << 20;
  std::size_t contentBytesPerOperator = 64;
  std::size_t contentOperatorsPerFileByte = 4;
  // Ceiling on the memory a view keeps, whatever the document's size: its
  // pages' paths (each path and its operations) and their colour and
  // graphics-state entries.
  std::size_t maxKeptBytes = std::size_t{128} << 20;
  // Forms a page holds cut, to draw them again; a form that does not fit
  // runs streamed from its stream instead, as page content does.
  std::size_t maxHeldFormBytes = std::size_t{48} << 20;
  std::size_t maxOperandBytes = std::size_t{1} << 20;  // operand text of one operator
  // Resource dictionaries first walked for one page (its own, its forms'):
  // past it the walk stops, told, and the page is marked incomplete.
  std::size_t maxResourceWalks = 4096;
  // What walking one entry of a resource dictionary costs the view's content
  // byte budget; each dictionary is walked once per view.
  std::size_t bytesPerResourceEntry = 64;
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

class PDFObject;
struct ContentCaches;

// What the content of one document view has used of its budgets
// (ReaderLimits), and what they allow so far. Once one runs out, no further
// content of the view is read: the pages keep what they had drawn.
struct ContentBudget {
  std::size_t operators = 0;     // run
  std::size_t ownOperators = 0;  // cut the first time from each stream
  std::size_t bytes = 0;         // decoded at every stage of every read; held operands run
  std::size_t keptBytes = 0;     // held by the view's pages (ReaderLimits::maxKeptBytes)
  std::size_t pages = 0;         // pages begun
  std::unordered_set<const PDFObject*> streamsRead;
  // What the view reads once for all its pages (resources, device colours).
  std::shared_ptr<ContentCaches> caches;
  bool spent = false;
  // The work the view's reading did, counted where it is done whether or not
  // a budget charged it: what tests hold against what the budgets charged.
  struct Work {
    std::size_t stageBytes = 0;     // decoded at every filter stage of every read
    std::size_t operandBytes = 0;   // operand text operators read, every run
    std::size_t entriesWalked = 0;  // resource dictionary entries visited
    std::size_t inputBytes = 0;     // taken in by the filters of every read
    std::size_t streamReads = 0;    // content and form streams read, each time
    std::size_t textBytes = 0;      // text made of colour-space values
  } work;
  // The index of the first page (among those begun) whose content is
  // incomplete: a cut, or a form left out.
  std::optional<std::size_t> cutAtPage;

  std::size_t operatorAllowance(const ReaderLimits& limits) const;
  std::size_t byteAllowance(const ReaderLimits& limits) const;
};

// Where the reader's messages go: standard output unless a sink is given.
// Capped per document (a notice passes the cap); long messages are cut.
class ReaderDiagnostics {
 public:
  using Sink = std::function<void(const std::string&)>;

  explicit ReaderDiagnostics(Sink sink = {}, ReaderLimits limits = {});

  void message(const std::string& text);
  // A line the caller must see (a budget's cut): it passes the message cap.
  void notice(const std::string& text);
  std::size_t count() const { return count_; }
  const ReaderLimits& limits() const { return limits_; }
  // Decoded bytes and what the table builds (entries, objects, parsed
  // values) charged to this object table, before the memory is taken (a
  // view's content draws on the view's budget instead); throws when past
  // the document cap.
  void chargeOutput(std::size_t bytes);
  // What objects made for the table cost, charged alike; the refusal names
  // the objects rather than decoded data.
  void chargeObjects(std::size_t bytes);
  // Memory charged that is given back (a value released).
  void refund(std::size_t bytes) { output_ -= std::min(bytes, output_); }
  // A large buffer's block, charged before it is taken (throws when the
  // blocks held would pass the document's memory allowance), and given back
  // once it is freed.
  void takeMemory(std::size_t bytes);
  void giveMemory(std::size_t bytes) { memory_ -= std::min(bytes, memory_); }
  // All ever charged.
  std::size_t charged() const { return charged_; }
  // The work the table's build did, counted where it is done whether or not
  // it was charged: what tests hold against what was charged.
  struct Work {
    std::size_t builtBytes = 0;  // values parsed, entries and objects made, bytes decoded
  } work;

  // A sink that drops everything (fuzzing, benchmarks).
  static Sink quiet();

 private:
  Sink sink_;
  ReaderLimits limits_;
  std::size_t count_ = 0;
  std::size_t output_ = 0;
  std::size_t memory_ = 0;
  std::size_t charged_ = 0;
};

}  // namespace rur_eridu
