#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rur_eridu/graphics_state.h"
#include "rur_eridu/graphics_token.h"
#include "rur_eridu/pdf_filters.h"
#include "rur_eridu/x_page.h"

namespace rur_eridu {

class GraphicsOperators;
class PDFObjecter;

// Runs the content of one page once and collects the paths it paints,
// grouped by their stroking and non-stroking colour spaces. Text, images,
// shadings, clipping and dashes are not interpreted.
//
// Steps of parse(): the first state on the stack; the content cut into
// tokens as it is decoded, each token's handler run as soon as it is cut (a
// form's tokens run where it is drawn); the paths still open and the stack
// balance reported. The parser reads the content and draws the forms; the
// operators (src/graphics_operators.h) hold the state they change.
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
  // Called when a form's own resources come into use, so that the page
  // lists what they name before the form's content runs.
  using ResourcesUsed = void (*)(XPage& page, const PdfValue* resources,
                                 const PDFObjecter& objecter, ContentBudget& budget);

  // Without a budget the parser draws on one of its own.
  GraphicsParser(ByteList data, const PDFObjecter& objecter, XPage& page,
                 ContentBudget* budget = nullptr, ResourcesUsed resourcesUsed = nullptr);
  ~GraphicsParser();

  // Runs `data`. Throws ReaderError (content syntax, an operator with too few
  // operands), std::out_of_range (a line cap or join outside 0-2) and the
  // errors of XColorSpace (through resourcesUsed).
  void parse();
  // Runs the page's content streams in order, decoding each as it is read
  // (`data` is not used). Throws as parse() and as PDFObject::readData; what
  // was drawn before stays on the page.
  void parseStreams(const std::vector<PDFObject*>& contents);

  // The errors of one page's content, its operands and the colour spaces it
  // names: they end that page only. The others end the view.
  static bool endsPageOnly(const std::exception& e);

  // Cuts content bytes into operators and their operand texts. Throws
  // ReaderError for an unbalanced "]" or ")" and for a word in operator
  // position that is no operator. Inline image data (ID ... EI) is skipped.
  static std::vector<GraphicsToken> tokenizeData(std::span<const std::uint8_t> bytes);
  // At most maxTokens tokens; *truncated tells whether more followed.
  static std::vector<GraphicsToken> tokenizeData(std::span<const std::uint8_t> bytes,
                                                 std::size_t maxTokens, bool* truncated);

  // The graphics state the content has reached.
  const GraphicsState& state() const;

  XPage& page;
  ByteList data;
  const PDFObjecter& objecter;

 private:
  using Tokens = std::shared_ptr<const std::vector<GraphicsToken>>;
  // A form being drawn: its tokens (null while it runs streamed) and the next one.
  struct FormFrame {
    Tokens tokens;
    std::size_t index = 0;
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
  glm::dmat4 formMatrix(const PDFObject& form) const;
  void endForm();

  ContentBudget ownBudget_;
  ContentBudget* budget_;
  ResourcesUsed resourcesUsed_;
  std::unique_ptr<GraphicsOperators> operators_;
  std::vector<FormFrame> forms_;  // beside operators_->forms(), one for one
  struct HeldForm {
    Tokens tokens;
    std::size_t bytes = 0;
  };
  std::unordered_map<const PDFObject*, HeldForm> formTokens_;
  std::unordered_set<const PDFObject*> streamedForms_;  // too large to hold
  std::size_t heldFormBytes_ = 0;                       // in formTokens_
  std::size_t growth_ = 0;                              // of the page stream being cut (firstRead)
  bool stopped_ = false;
};

}  // namespace rur_eridu
