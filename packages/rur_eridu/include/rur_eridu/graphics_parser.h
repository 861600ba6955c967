#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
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
// tokens; each token's handler in turn (a form's tokens run where it is
// drawn); the paths still open and the stack balance reported.
//
// A form runs inside a saved graphics state with its /Matrix applied, and
// looks names up in its own resources before the page's.
//
// Limits (ReaderLimits): q nesting past the limit is a warning and the q is
// not saved (its Q then restores nothing); a form that is already being drawn,
// or forms nested too deep, are warnings and are not drawn; the operator
// budget (counted while cutting tokens, forms included) and the path limit
// end the page with a warning; an operator whose operands pass the operand
// limit is skipped (warning).
class GraphicsParser {
 public:
  GraphicsParser(ByteList data, const PDFObjecter& objecter, XPage& page);

  // Throws ReaderError (content syntax), std::out_of_range (a popped or empty
  // state stack, too few numbers, a line cap or join outside 0-2) and the
  // errors of XColorSpace.
  void parse();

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
  std::size_t tokenIndex = 0;
  int markedContentDepth = 0;
  pkg_core::StackCollection<GraphicsState> stack;
  std::vector<GraphicsToken> tokens;

 private:
  using Tokens = std::shared_ptr<const std::vector<GraphicsToken>>;
  struct FormFrame {
    Tokens tokens;
    std::size_t index = 0;
    const PDFObject* form = nullptr;
    std::size_t stackDepth = 0;           // with the state saved for the form
    const PdfValue* resources = nullptr;  // the form's own /Resources, if any
  };
  enum class Need { stroke, fill, both };

  void dispatch(const GraphicsToken& token);
  void replaceState(const GraphicsState::Changes& changes);
  void warn(const std::string& text) const;

  void setLineWidth(const GraphicsToken& t);
  void setLineCap(const GraphicsToken& t);
  void setLineJoin(const GraphicsToken& t);
  void setMiterLimit(const GraphicsToken& t);
  void setGraphicsState(const GraphicsToken& t);
  void doGraphicsStateStore(const GraphicsToken& t);
  void doGraphicsStateRestore(const GraphicsToken& t);
  void setTransformationMatrix(const GraphicsToken& t);
  void setCurrentPoint(const GraphicsToken& t);
  void drawLine(const GraphicsToken& t);
  void drawCurveC(const GraphicsToken& t);
  void drawCurveV(const GraphicsToken& t);
  void drawCurveY(const GraphicsToken& t);
  void drawCurveH(const GraphicsToken& t);
  void drawRectangle(const GraphicsToken& t);
  void doStroke(const GraphicsToken& t);
  void doCloseAndStroke(const GraphicsToken& t);
  void doFillNonZero(const GraphicsToken& t);
  void doStrokeAndFillNonZero(const GraphicsToken& t);
  void doCloseStrokeAndFillNonZero(const GraphicsToken& t);
  void doStrokeFillNoOp(const GraphicsToken& t);
  void setStrokeColorSpace(const GraphicsToken& t);
  void setFillColorSpace(const GraphicsToken& t);
  void setStrokeColor(const GraphicsToken& t);
  void setFillColor(const GraphicsToken& t);
  void setDeviceColor(const GraphicsToken& t, const char* prefix, bool stroking);
  void doXObject(const GraphicsToken& t);
  const PdfValue* findXObject(const std::string& name) const;
  glm::dmat4 formMatrix(const PDFObject& form) const;
  void endForm();
  void doMarkedContentStart(const GraphicsToken& t);
  void doMarkedContentEnd(const GraphicsToken& t);
  void ignore(const GraphicsToken& t);

  PPoint patchPoint(const PPoint& p) const;
  GraphicsPath* getPathFragment();
  bool keepPathOperation();
  void clearOpenPaths();
  void closeTarget();
  void commit(Need need);
  void chooseColorSpace(const GraphicsToken& t, bool stroking);
  ColorSpaceRef colorSpaceByKey(const std::string& key) const;
  void addColorSpace(ColorSpaceRef space);

  std::vector<FormFrame> forms_;
  std::unordered_map<const PDFObject*, Tokens> formTokens_;
  std::unordered_map<std::string, ColorSpaceRef> byKey_;
  std::unordered_map<std::string, std::size_t> openByColours_;  // into openPaths
  std::size_t pathOperations_ = 0;
  std::size_t operators_ = 0;
  std::size_t suppressedSaves_ = 0;
  bool depthWarned_ = false;
  bool stopped_ = false;
};

}  // namespace rur_eridu
