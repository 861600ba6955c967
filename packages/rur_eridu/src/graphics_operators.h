#pragma once

#include <cstddef>
#include <string>

#include "rur_eridu/graphics_parser.h"

namespace rur_eridu {

// The operators of page content that change the graphics state, build paths,
// paint them and choose colours, run against the state of one GraphicsParser
// (forms, Do, are the parser's own). Each reads no more of its operand text
// than the operands it takes (OperandReader), counted as the view's work.
class GraphicsOperators {
 public:
  explicit GraphicsOperators(GraphicsParser& parser) : p_(parser) {}

  // Runs one operator; an operator it does not know is ignored.
  void run(const GraphicsToken& t);

  // What a path costs the view beside its points: itself and its index entry.
  static std::size_t pathBytes(const GraphicsPath& path);

 private:
  enum class Need { stroke, fill, both };

  void replaceState(const GraphicsState::Changes& changes);
  std::size_t& scanned();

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
  void doXObject(const GraphicsToken& t);
  void doMarkedContentStart(const GraphicsToken& t);
  void doMarkedContentEnd(const GraphicsToken& t);
  void ignore(const GraphicsToken& t);

  PPoint patchPoint(const PPoint& p) const;
  GraphicsPath* getPathFragment();
  // Charges what a drawing added to its path; false once the view's memory is spent.
  bool keep(std::size_t bytes);
  template <class Draw>
  void draw(Draw&& drawing);
  void clearOpenPaths();
  void closeTarget();
  void commit(Need need);
  void chooseColorSpace(const GraphicsToken& t, bool stroking);
  ColorSpaceRef colorSpaceByKey(const std::string& key) const;
  void addColorSpace(ColorSpaceRef space);

  GraphicsParser& p_;
};

}  // namespace rur_eridu
