/*
 * Lays out and paints basic widgets in two passes. layout() settles the boxes, then paint() moves
 * the canvas origin or applies a transform inside a saved context, paints the child and restores
 * the context. Boxes are placed relative to the parent's lower left corner, with y growing upwards
 * as in PDF. Stack, Transform and CustomPaint read their box while painting, so layout() must have
 * run before. FullPage instead cancels the transform in force and places its child on the page
 * itself.
 */
#include "tp_pdf/widgets/basic.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/matrix_inverse.hpp>

namespace tp_pdf {

std::string toString(StackFit f) {
  static const char* kNames[] = {"loose", "expand", "passthrough"};
  return std::string("StackFit.") + kNames[static_cast<int>(f)];
}

std::string toString(Overflow o) {
  return o == Overflow::visible ? "Overflow.visible" : "Overflow.clip";
}

// ---- FullPage ----

FullPage::FullPage(bool ignoreMargins, std::unique_ptr<Widget> child)
    : SingleChildWidget(std::move(child)), ignoreMargins(ignoreMargins) {}

BoxConstraints FullPage::getConstraints(const Context& context) const {
  const PdfPageFormat& f = context.page().pageFormat;
  return BoxConstraints::tightFor(f.width, f.height);
}

PdfRect FullPage::getBox(const Context& context) const {
  return getConstraints(context).constrainRect();
}

// The constraints passed in are ignored, since the page format alone decides the size.
void FullPage::layout(const Context& context, const BoxConstraints&, bool) {
  if (child) child->layout(context, getConstraints(context), true);
  box = getBox(context);
}

void FullPage::paint(const Context& context) {
  if (!child) return;
  PdfGraphics& canvas = context.canvas();
  const glm::dmat4 current = canvas.getTransform();
  // A transform that flattens an axis, such as a scale by 0, has no inverse. The test comes before
  // saveContext(), so the exception leaves no open context behind.
  if (glm::determinant(current) == 0) {
    throw std::domain_error("The page transform cannot be inverted");
  }
  const PdfRect b = getBox(context);
  // Multiplied onto the current transform, the inverse leaves just the box offset. Under a shift
  // of 30, 40 it moves by -30, -40, so the child starts from the page corner.
  const glm::dmat4 matrix = glm::inverse(current) * translationMatrix(b.x, b.y);
  canvas.saveContext();
  canvas.setTransform(matrix);
  child->paint(context);
  canvas.restoreContext();
}

// ---- Stack and Positioned ----

Positioned::Positioned(double left, double top, std::unique_ptr<Widget> child)
    : SingleChildWidget(std::move(child)), left(left), top(top) {}

Stack::Stack(std::vector<std::unique_ptr<Widget>> children, Alignment alignment, StackFit fit,
             Overflow overflow)
    : MultiChildWidget(std::move(children)), alignment(alignment), fit(fit), overflow(overflow) {}

// Runs in two rounds: plain children settle the size of the stack, then each child is placed.
// Positioned children are laid out in the second round because their place depends on the final
// height.
void Stack::layout(const Context& context, const BoxConstraints& constraints, bool) {
  if (children.empty()) {
    PdfPoint b = constraints.biggest();
    box = PdfRect(0, 0, b.x, b.y);
    return;
  }
  BoxConstraints childConstraints;
  switch (fit) {
    case StackFit::loose:
      childConstraints = constraints.loosen();
      break;
    case StackFit::expand: {
      PdfPoint b = constraints.biggest();
      childConstraints = BoxConstraints::tightFor(b.x, b.y);
      break;
    }
    case StackFit::passthrough:
      childConstraints = constraints;
      break;
  }
  const std::size_t count = children.size();
  // Starting from the minimum keeps the stack from getting smaller than its parent asks for. Each
  // axis grows by itself, so children of 50 by 20 and 30 by 40 give 50 by 40.
  double width = constraints.minWidth;
  double height = constraints.minHeight;
  bool anyPlain = false;
  for (auto& child : children) {
    if (dynamic_cast<Positioned*>(child.get())) continue;
    anyPlain = true;
    child->layout(context, childConstraints, true);
    width = std::max(width, child->box->width);
    height = std::max(height, child->box->height);
  }
  if (anyPlain) {
    box = PdfRect(0, 0, width, height);
  } else {
    // Positioned children do not count towards the size, so a stack holding nothing else takes the
    // largest one allowed.
    PdfPoint b = constraints.biggest();
    box = PdfRect(0, 0, b.x, b.y);
  }
  const Alignment resolved = alignment.resolve(Directionality::of(context));
  for (auto& child : children) {
    if (auto* positioned = dynamic_cast<Positioned*>(child.get())) {
      BoxConstraints pc;
      // A box left by an earlier layout supplies the size for this one. Without it the child gets
      // default constraints, not those of the stack.
      if (positioned->box) pc = pc.tighten(positioned->box->width, positioned->box->height);
      PdfRect childBox;
      if (positioned->child) {
        positioned->child->layout(context, pc, true);
        childBox = *positioned->child->box;
      } else {
        PdfPoint s = pc.smallest();
        childBox = PdfRect(0, 0, s.x, s.y);
      }
      // top is measured downwards from the upper edge while y grows upwards. In a stack 100 high,
      // a child 20 high with top 10 gets y = 70.
      positioned->box = PdfRect(positioned->left, box->height - positioned->top - childBox.height,
                                childBox.width, childBox.height);
    } else {
      // dx and dy are half the free space, and the alignment runs from -1 to 1. A child 40 wide in
      // a stack 100 wide has dx = 30, so -1 puts it at 0, 0 at 30 and 1 at 60.
      const double dx = (box->width - child->box->width) / 2;
      const double dy = (box->height - child->box->height) / 2;
      child->box = PdfRect(box->x + dx + resolved.x * dx, box->y + dy + resolved.y * dy,
                           child->box->width, child->box->height);
    }
  }
  // Laying out a child must not add or remove entries in the list being walked.
  if (children.size() != count) {
    throw std::logic_error("Stack children changed during layout");
  }
}

void Stack::paint(const Context& context) {
  const PdfRect& b = laidOutBox();
  PdfGraphics& canvas = context.canvas();
  const std::size_t count = children.size();
  canvas.saveContext();
  canvas.setTransform(translationMatrix(b.x, b.y));
  // Children are painted in list order, so later ones cover earlier ones.
  for (auto& child : children) child->paint(context);
  canvas.restoreContext();
  if (children.size() != count) throw std::logic_error("Stack children changed during paint");
}

// ---- Transform ----

Transform::Transform(const glm::dmat4& transform, std::unique_ptr<Widget> child,
                     std::optional<Alignment> alignment, bool adjustLayout)
    : SingleChildWidget(std::move(child)),
      transform(transform),
      alignment(alignment),
      adjustLayout(adjustLayout) {}

std::unique_ptr<Transform> Transform::translate(double dx, double dy,
                                                std::unique_ptr<Widget> child) {
  return std::make_unique<Transform>(translationMatrix(dx, dy), std::move(child));
}

std::unique_ptr<Transform> Transform::rotate(double angle, std::unique_ptr<Widget> child,
                                             std::optional<Alignment> alignment) {
  return std::make_unique<Transform>(rotationZMatrix(angle), std::move(child), alignment);
}

glm::dmat4 Transform::effectiveTransform(const Context& context) const {
  const PdfRect& b = laidOutBox();
  glm::dmat4 result = translationMatrix(b.x, b.y);
  if (alignment) {
    PdfPoint p = alignment->resolve(Directionality::of(context)).alongSize({b.width, b.height});
    // The rightmost factor applies first: the pivot moves to the origin, the transform acts, and
    // the pivot moves back. With a pivot at 50, 25 a rotation leaves that point where it was.
    result = result * translationMatrix(p.x, p.y) * transform * translationMatrix(-p.x, -p.y);
  } else {
    result = result * transform;
  }
  return result;
}

void Transform::paint(const Context& context) {
  if (!child) return;
  PdfGraphics& canvas = context.canvas();
  canvas.saveContext();
  canvas.setTransform(effectiveTransform(context));
  child->paint(context);
  canvas.restoreContext();
}

// ---- CustomPaint ----

CustomPaint::CustomPaint(Painter painter, PdfPoint size, std::unique_ptr<Widget> child)
    : SingleChildWidget(std::move(child)), painter(std::move(painter)), size(size) {}

// A child decides the size, and the size member counts just when there is none, cut to what the
// constraints allow.
void CustomPaint::layout(const Context& context, const BoxConstraints& constraints,
                         bool parentUsesSize) {
  if (child) {
    child->layout(context, constraints, parentUsesSize);
    box = child->box;
  } else {
    PdfPoint s = constraints.constrain(size);
    box = PdfRect(0, 0, s.x, s.y);
  }
}

void CustomPaint::paint(const Context& context) {
  const PdfRect& b = laidOutBox();
  PdfGraphics& canvas = context.canvas();
  canvas.saveContext();
  canvas.setTransform(translationMatrix(b.x, b.y));
  // The painter runs before the child, so the child lies on top. Its origin is the box corner, and
  // it is given the size of the box. An empty painter is skipped.
  if (painter) painter(canvas, PdfPoint(b.width, b.height));
  if (child) child->paint(context);
  canvas.restoreContext();
}

}  // namespace tp_pdf
