/*
 * Carries what widgets need while they are laid out and painted: the canvas, the page, the
 * document and values inherited by type. Contexts are changed by copying, so values added for one
 * subtree stay invisible to its surroundings. A widget's layout has to store a box before painting
 * reads it, and single-child widgets hand both steps on to their child.
 */
#include "tp_pdf/widgets/widget.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

namespace tp_pdf {

glm::dmat4 translationMatrix(double dx, double dy, double dz) {
  return glm::translate(glm::dmat4(1.0), glm::dvec3(dx, dy, dz));
}

glm::dmat4 rotationZMatrix(double radians) {
  glm::dmat4 m(1.0);
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // glm indexes by column first, so m[0] is the image of the x axis. A positive angle turns
  // anticlockwise with y pointing up: a quarter turn sends (1, 0) to (0, 1).
  m[0][0] = c;
  m[0][1] = s;
  m[1][0] = -s;
  m[1][1] = c;
  return m;
}

Context::Context(PdfGraphics& canvas, PdfDocument& document, PdfPage& page)
    : page_(&page), canvas_(&canvas), document_(&document) {}

Context Context::inheritFromAll(const std::vector<std::shared_ptr<const Inherited>>& values) const {
  InheritedMap map = inherited_;
  for (auto& value : values) {
    // typeid on the reference yields the object's dynamic type, which becomes the key. Of two
    // values of one type the later wins, and the pointers must not be null.
    const Inherited& ref = *value;
    map[std::type_index(typeid(ref))] = value;
  }
  return copyWith(std::move(map));
}

Context Context::copyWith(InheritedMap inherited) const {
  Context c(*canvas_, *document_, *page_);
  c.inherited_ = std::move(inherited);
  return c;
}

// Returns the upright bounding box of the transformed rectangle. All four corners are needed,
// since a rotation changes which are outermost: 10 x 20 at the origin, turned by 90 degrees, spans
// x from -20 to 0 and y from 0 to 10.
PdfRect Context::localToGlobal(const PdfRect& rect) const {
  const glm::dmat4 m = canvas_->getTransform();
  double xs[4], ys[4];
  const double cx[4] = {rect.x, rect.x, rect.x + rect.width, rect.x + rect.width};
  const double cy[4] = {rect.y, rect.y + rect.height, rect.y, rect.y + rect.height};
  for (int i = 0; i < 4; ++i) {
    glm::dvec4 p = m * glm::dvec4(cx[i], cy[i], 0.0, 1.0);
    xs[i] = p.x;
    ys[i] = p.y;
  }
  return PdfRect::fromLBRT(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                           *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4));
}

TextDirection Directionality::of(const Context& context) {
  auto value = context.dependsOn<InheritedDirectionality>();
  (void)value;  // pages never set a direction; alignments are not mirrored
  return TextDirection::ltr;
}

const PdfRect& Widget::laidOutBox() const {
  if (!box) throw std::logic_error("A layout element was painted or measured before its layout");
  return *box;
}

void SingleChildWidget::layout(const Context& context, const BoxConstraints& constraints,
                               bool parentUsesSize) {
  if (child) {
    child->layout(context, constraints, parentUsesSize);
    box = child->box;
  } else {
    // Without a child it shrinks to the minimum the constraints allow.
    PdfPoint s = constraints.smallest();
    box = PdfRect(0, 0, s.x, s.y);
  }
}

void SingleChildWidget::paintChild(const Context& context) {
  // A missing child returns before the box is read, so it does not throw even without a layout.
  if (!child) return;
  const PdfRect& b = laidOutBox();
  PdfGraphics& canvas = context.canvas();
  canvas.saveContext();
  canvas.setTransform(translationMatrix(b.x, b.y));
  child->paint(context);
  canvas.restoreContext();
}

}  // namespace tp_pdf
