// Shows a subtree disabled: it takes no input and is drawn at half opacity.
// Only the outermost disabled wrapper dims, so nested ones give 0.5, not 0.25.
//
//   auto* field = new RVDisabled(busy, content, parent);
//   field->setDisabled(false);
#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;

namespace pkg_widgets {

class RVDisabled : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kOpacity = 0.5;

  RVDisabled(bool disabled, QWidget* child, QWidget* parent = nullptr);

  bool disabled() const { return disabled_; }
  // Hides QWidget::setDisabled: this one also dims, once per subtree.
  void setDisabled(bool disabled);
  QWidget* child() const { return child_; }

  // The opacity this wrapper draws its child at (1 when an outer wrapper
  // already dims it).
  double ownOpacity() const;
  // The opacity its content ends up with from this and every outer wrapper.
  double effectiveOpacity() const;

 protected:
  bool event(QEvent* event) override;

 private:
  // Whether a disabled wrapper above already dims this one.
  bool dimmedAbove() const;
  void refresh();

  bool disabled_;
  QWidget* child_;
  QGraphicsOpacityEffect* effect_ = nullptr;
};

}  // namespace pkg_widgets
