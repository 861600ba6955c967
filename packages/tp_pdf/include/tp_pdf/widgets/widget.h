// The element protocol of the layout layer: layout sets box, paint writes
// operators through the context's canvas. Elements own their children.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "tp_pdf/pdf_document.h"
#include "tp_pdf/pdf_graphics.h"
#include "tp_pdf/widgets/geometry.h"
#include "tp_pdf/widgets/theme.h"

namespace tp_pdf {

class Context {
 public:
  using InheritedMap = std::map<std::type_index, std::shared_ptr<const Inherited>>;

  Context(PdfGraphics& canvas, PdfDocument& document, PdfPage& page);

  PdfPage& page() const { return *page_; }
  PdfGraphics& canvas() const { return *canvas_; }
  PdfDocument& document() const { return *document_; }
  const InheritedMap& inherited() const { return inherited_; }

  Context inheritFromAll(const std::vector<std::shared_ptr<const Inherited>>& values) const;
  Context copyWith(InheritedMap inherited) const;

  template <class T>
  std::shared_ptr<const T> dependsOn() const {
    auto it = inherited_.find(std::type_index(typeid(T)));
    if (it == inherited_.end()) return nullptr;
    return std::static_pointer_cast<const T>(it->second);
  }

  PdfRect localToGlobal(const PdfRect& rect) const;

 private:
  PdfPage* page_;
  PdfGraphics* canvas_;
  InheritedMap inherited_;
  PdfDocument* document_;
};

struct Directionality {
  static TextDirection of(const Context& context);
};

class Widget {
 public:
  virtual ~Widget() = default;

  // Absent until laid out; relative to the parent's coordinate space.
  std::optional<PdfRect> box;

  virtual void layout(const Context& context, const BoxConstraints& constraints,
                      bool parentUsesSize = false) = 0;
  virtual void paint(const Context& context) = 0;

 protected:
  // The box, or a std::logic_error when layout was not called.
  const PdfRect& laidOutBox() const;
};

class SingleChildWidget : public Widget {
 public:
  explicit SingleChildWidget(std::unique_ptr<Widget> child = nullptr) : child(std::move(child)) {}
  std::unique_ptr<Widget> child;

  void layout(const Context& context, const BoxConstraints& constraints,
              bool parentUsesSize = false) override;
  void paint(const Context& context) override { paintChild(context); }
  void paintChild(const Context& context);
};

class MultiChildWidget : public Widget {
 public:
  explicit MultiChildWidget(std::vector<std::unique_ptr<Widget>> children = {})
      : children(std::move(children)) {}
  // Painting order: later children paint over earlier ones.
  std::vector<std::unique_ptr<Widget>> children;
};

// 4x4 helpers on glm::dmat4 (column-major).
glm::dmat4 translationMatrix(double dx, double dy, double dz = 0);
glm::dmat4 rotationZMatrix(double radians);

}  // namespace tp_pdf
