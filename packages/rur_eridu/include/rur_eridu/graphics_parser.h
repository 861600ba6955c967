#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pkg_core/stack_collection.h"
#include "rur_eridu/graphics_path.h"
#include "rur_eridu/graphics_state.h"
#include "rur_eridu/graphics_token.h"
#include "rur_eridu/pdf_filters.h"
#include "rur_eridu/x_page.h"

namespace rur_eridu {

class PDFObjecter;

// Runs the content of one page once and collects the paths it paints,
// grouped by their stroking and non-stroking colour spaces. Text, images,
// shadings, clipping and dashes are not interpreted.
//
// Steps of parse(): the first state on the stack; the content cut into
// tokens as it is decoded, each token's handler run as soon as it is cut (a
// form's tokens run where it is drawn); the paths still open and the stack
// balance reported.
//
// A form runs inside a saved graphics state with its /Matrix applied; a Q
// never pops the state a form or the page started with (one warning, the Q
// is ignored). Names of colour spaces, graphics states and forms resolve in
// the resources of what is running: the innermost form's, then the
// enclosing forms', then the page's.
//
// Limits (ReaderLimits): q nesting past the limit is a warning and the q is
// not saved (its Q then restores nothing); a form that is already being drawn,
// forms nested too deep, and an operator whose operands pass the operand
// limit are left out and the view is marked incomplete (told once past the
// message cap). A form is cut once per page and held, or, when it does not
// fit beside the forms held, run streamed from its stream. The operators run,
// the content bytes (the output of every filter stage of every read, also a
// stream cut at the stream limit, and the operand text of every run of a held
// form) and the memory kept are budgets of the document view (ContentBudget):
// when one runs out, one line that passes the message cap ends the content of
// this page and every later one, and what was drawn stays.
class GraphicsParser {
 public:
  // Without a budget the parser draws on one of its own.
  GraphicsParser(ByteList data, const PDFObjecter& objecter, XPage& page,
                 ContentBudget* budget = nullptr);

  // Runs `data`. Throws ReaderError (content syntax), std::out_of_range (too
  // few numbers, a line cap or join outside 0-2) and the errors of XColorSpace.
  void parse();
  // Runs the page's content streams in order, decoding each as it is read
  // (`data` is not used). A content syntax error ends this page, told once
  // past the message cap with the page marked incomplete; other errors
  // throw as parse() and as PDFObject::readData.
  void parseStreams(const std::vector<PDFObject*>& contents);

  // Cuts content bytes into operators and their operand texts. Throws
  // ReaderError for an unbalanced "]" or ")" and for a word in operator
  // position that is no operator. Inline image data (ID ... EI) is skipped.
  static std::vector<GraphicsToken> tokenizeData(std::span<const std::uint8_t> bytes);
  // At most maxTokens tokens; *truncated tells whether more followed.
  static std::vector<GraphicsToken> tokenizeData(std::span<const std::uint8_t> bytes,
                                                 std::size_t maxTokens, bool* truncated);

  XPage& page;
  ByteList data;
  const PDFObjecter& objecter;
  std::vector<GraphicsPath> openPaths;
  int markedContentDepth = 0;
  pkg_core::StackCollection<GraphicsState> stack;

 private:
  using Tokens = std::shared_ptr<const std::vector<GraphicsToken>>;
  struct FormFrame {
    Tokens tokens;  // null while the form runs streamed
    std::size_t index = 0;
    const PDFObject* form = nullptr;
    std::size_t stackDepth = 0;           // with the state saved for the form
    const PdfValue* resources = nullptr;  // the form's own /Resources (resolved), if any
  };

  void begin();
  void end();
  // One token of the page; false once the content has ended.
  bool runToken(const GraphicsToken& token);
  // The held forms drawn above the first `base` frames, to their ends.
  void runForms(std::size_t base = 0);
  bool countOperator();
  std::size_t operatorsLeft() const;
  // Drops the cut forms that are not running, to make room for another.
  void dropIdleForms();
  // How many of this stream's operators grow the budget: none when the view
  // read it before, else as many as its size in the file allows.
  std::size_t firstRead(const PDFObject& stream);
  // One operator of a stream cut; `growth` its stream's share left.
  void grow(std::size_t& growth);
  // Feeds a stream's decoded bytes to `take` within the content byte budget
  // and the stream limit.
  void readContent(PDFObject& stream, const ByteSink& take);
  // Cuts a form whole to hold it; null when it does not fit beside the forms held.
  Tokens cutForm(PDFObject& form);
  // Runs a form from its stream, token by token, as page content runs.
  void streamForm(PDFObject& form);
  void pushForm(const PDFObject& form, Tokens tokens);
  // A budget of the view has run out: one line, and no further content.
  void spend(const std::string& what);
  // Runs one operator (GraphicsOperators; Do here).
  void dispatch(const GraphicsToken& token);
  void warn(const std::string& text) const;
  // False (the operator skipped, told) when its operands pass the operand limit.
  bool checkOperands(const GraphicsToken& token);
  // Charges a held token's operand text, read again, to the byte budget.
  bool chargeOperands(const GraphicsToken& token);

  void doXObject(const GraphicsToken& t);
  const PdfValue* findXObject(const std::string& name) const;
  // The resources of what is running, innermost first, the page's last.
  std::vector<const PdfValue*> scopes() const;
  const XPage::ResourceNames* namesOf(const PdfValue* resources) const;
  glm::dmat4 formMatrix(const PDFObject& form) const;
  void endForm();

  friend class GraphicsOperators;

  ContentBudget ownBudget_;
  ContentBudget* budget_;
  std::vector<FormFrame> forms_;
  struct HeldForm {
    Tokens tokens;
    std::size_t bytes = 0;
  };
  std::unordered_map<const PDFObject*, HeldForm> formTokens_;
  std::unordered_set<const PDFObject*> streamedForms_;  // too large to hold
  std::size_t heldFormBytes_ = 0;                       // in formTokens_
  std::size_t growth_ = 0;                              // of the page stream being cut (firstRead)
  std::unordered_map<std::string, ColorSpaceRef> deviceByKey_;
  std::unordered_map<std::string, std::size_t> openByColours_;  // into openPaths
  struct LastTarget {
    bool valid = false;
    const XColorSpace* stroke = nullptr;
    const XColorSpace* fill = nullptr;
    std::size_t index = 0;
  } last_;
  std::size_t suppressedSaves_ = 0;
  bool depthWarned_ = false;
  bool restoreWarned_ = false;
  bool stopped_ = false;
};

}  // namespace rur_eridu
