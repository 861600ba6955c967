// A child inside a rounded outline in the theme's primary colour, with a
// title floating on the outline's top edge. Disabled: half opacity, no input.
#pragma once

#include <QString>
#include <QWidget>

#include "pkg_widgets/rv_border_decoration.h"

namespace pkg_widgets {

class RVDisabled;

class RVBorderContainer : public QWidget {
  Q_OBJECT

 public:
  RVBorderContainer(const QString& label, QWidget* child, bool disabled = false,
                    QWidget* parent = nullptr);

  QString label() const;
  void setLabel(const QString& label);
  bool disabled() const;
  // Hides QWidget::setDisabled: the container's own flag.
  void setDisabled(bool disabled);
  QWidget* child() const { return child_; }
  // The decoration the outline is drawn with now.
  RVInputDecoration decoration() const;

 private:
  class Frame;
  QWidget* child_;
  Frame* frame_;
  RVDisabled* disabled_;
};

}  // namespace pkg_widgets
