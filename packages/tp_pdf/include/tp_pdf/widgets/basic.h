// Concrete layout elements: the page-sized root, free placement in a stack,
// matrix transforms and drawing callbacks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tp_pdf/widgets/widget.h"

namespace tp_pdf {

// Covers the whole page and paints its child in page coordinates.
class FullPage : public SingleChildWidget {
 public:
  FullPage(bool ignoreMargins, std::unique_ptr<Widget> child);
  bool ignoreMargins;

  void layout(const Context& context, const BoxConstraints& constraints,
              bool parentUsesSize = false) override;
  void paint(const Context& context) override;
  BoxConstraints getConstraints(const Context& context) const;
  PdfRect getBox(const Context& context) const;
};

enum class StackFit { loose, expand, passthrough };
enum class Overflow { visible, clip };
std::string toString(StackFit f);
std::string toString(Overflow o);

// A stack child placed by left (from the stack's left edge) and top
// (downwards from the stack's top edge).
class Positioned : public SingleChildWidget {
 public:
  Positioned(double left, double top, std::unique_ptr<Widget> child);
  double left;
  double top;
};

class Stack : public MultiChildWidget {
 public:
  explicit Stack(std::vector<std::unique_ptr<Widget>> children,
                 Alignment alignment = Alignment::topLeft(), StackFit fit = StackFit::loose,
                 Overflow overflow = Overflow::visible);
  Alignment alignment;
  StackFit fit;
  Overflow overflow;

  void layout(const Context& context, const BoxConstraints& constraints,
              bool parentUsesSize = false) override;
  void paint(const Context& context) override;
};

// Paints its child under a matrix applied about an alignment point of the
// child's box (about the box origin without one). Layout is the child's.
class Transform : public SingleChildWidget {
 public:
  Transform(const glm::dmat4& transform, std::unique_ptr<Widget> child,
            std::optional<Alignment> alignment = std::nullopt, bool adjustLayout = false);
  static std::unique_ptr<Transform> translate(double dx, double dy, std::unique_ptr<Widget> child);
  static std::unique_ptr<Transform> rotate(double angle, std::unique_ptr<Widget> child,
                                           std::optional<Alignment> alignment = std::nullopt);

  glm::dmat4 transform;
  std::optional<Alignment> alignment;
  bool adjustLayout;

  void paint(const Context& context) override;
  glm::dmat4 effectiveTransform(const Context& context) const;
};

// Calls its painter with the canvas and its size, in its own coordinates
// (origin at its lower-left corner); nothing is clipped.
class CustomPaint : public SingleChildWidget {
 public:
  using Painter = std::function<void(PdfGraphics& canvas, PdfPoint size)>;
  CustomPaint(Painter painter, PdfPoint size = PdfPoint(100, 100),
              std::unique_ptr<Widget> child = nullptr);
  Painter painter;
  PdfPoint size;

  void layout(const Context& context, const BoxConstraints& constraints,
              bool parentUsesSize = false) override;
  void paint(const Context& context) override;
};

}  // namespace tp_pdf
