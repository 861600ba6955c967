#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "pkg_core/stack_collection.h"
#include "rur_eridu/graphics_path.h"
#include "rur_eridu/graphics_state.h"
#include "rur_eridu/graphics_token.h"
#include "rur_eridu/x_page.h"

namespace rur_eridu {

class PDFObjecter;

// A form being drawn, as the operators see it.
struct RunningForm {
  const PDFObject* form = nullptr;
  std::size_t stackDepth = 0;           // with the state saved for it: a Q keeps it
  const PdfValue* resources = nullptr;  // its own /Resources (resolved), if any
};

// The operators of page content that change the graphics state, build paths,
// paint them and choose colours, with the state they work on: the graphics
// state stack, the paths still open and the forms drawn around them. Reading
// the content and drawing forms (Do) is the parser's; it tells this state
// where a form begins and ends. Each operator reads no more of its operand
// text than the operands it takes (OperandReader), counted as the view's work.
class GraphicsOperators {
 public:
  GraphicsOperators(const PDFObjecter& objecter, XPage& page, ContentBudget& budget);

  // The page's first state, in the colour its content starts in.
  void begin(ColorSpaceRef initial);
  // Runs one operator; an operator it does not know, and Do, are ignored.
  // Throws ReaderError (too few operands) and std::out_of_range (a line cap
  // or join outside 0-2).
  void run(const GraphicsToken& t);
  // Drops what is still open; `quiet` when the content was cut, so that
  // nothing is told of what was left open.
  void end(bool quiet);

  // A form runs in a saved state with its matrix applied.
  void enterForm(const PDFObject& form, const PdfValue* resources, const glm::dmat4& matrix);
  // Whatever the form left on the stack goes, with the state saved for it.
  void leaveForm();
  const std::vector<RunningForm>& forms() const { return forms_; }

  const GraphicsState& state() const { return stack_.top(); }

  // What a path costs the view beside its points: itself and its index entry.
  static std::size_t pathBytes(const GraphicsPath& path);

 private:
  enum class Need { stroke, fill, both };

  void replaceState(const GraphicsState::Changes& changes);
  std::size_t& scanned();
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
  void setDeviceColor(const GraphicsToken& t, const char* prefix, std::size_t values,
                      bool stroking);
  void doMarkedContentStart(const GraphicsToken& t);
  void doMarkedContentEnd(const GraphicsToken& t);
  void ignore(const GraphicsToken& t);

  PPoint patchPoint(const PPoint& p) const;
  GraphicsPath* getPathFragment();
  // Charges what a drawing added to its path; false once the view is spent.
  bool keep(std::size_t bytes);
  template <class Draw>
  void draw(Draw&& drawing);
  void clearOpenPaths();
  void closeTarget();
  void commit(Need need);
  void chooseColorSpace(const GraphicsToken& t, bool stroking);
  // What `find` finds first for a name in the resources of what is running,
  // innermost first, the page's last. The name counts once as operand text
  // read, however many scopes it is looked up in.
  template <class Find>
  auto findByName(const std::string& name, Find&& find);
  void addColorSpace(ColorSpaceRef space);

  const PDFObjecter& objecter_;
  XPage& page_;
  ContentBudget& budget_;
  pkg_core::StackCollection<GraphicsState> stack_;
  std::vector<RunningForm> forms_;
  std::vector<GraphicsPath> openPaths_;
  std::unordered_map<std::string, std::size_t> openByColours_;  // into openPaths_
  std::unordered_map<std::string, ColorSpaceRef> deviceByKey_;
  struct LastTarget {
    bool valid = false;
    const XColorSpace* stroke = nullptr;
    const XColorSpace* fill = nullptr;
    std::size_t index = 0;
  } last_;
  int markedContentDepth_ = 0;
  std::size_t suppressedSaves_ = 0;
  bool depthWarned_ = false;
  bool restoreWarned_ = false;
};

}  // namespace rur_eridu
