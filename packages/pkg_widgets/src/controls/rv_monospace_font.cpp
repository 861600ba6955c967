/*
 * Names one monospace family and gives it out as a font of a set pixel size or through a wrapper
 * whose font its child inherits.
 */
#include "pkg_widgets/rv_monospace_font.h"

#include <QFont>
#include <QVBoxLayout>

namespace pkg_widgets {

QString RVMonospaceFont::family() { return QStringLiteral("DejaVu Sans Mono"); }

QFont RVMonospaceFont::font(int pixelSize) {
  QFont f(family());
  f.setStyleHint(QFont::Monospace);
  f.setPixelSize(pixelSize);
  f.setWeight(QFont::Normal);
  return f;
}

RVMonospaceFont::RVMonospaceFont(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Starts from the current font, so its size and weight stay.
  QFont f = QWidget::font();
  f.setFamilies({family()});
  f.setStyleHint(QFont::Monospace);
  setFont(f);
  if (child_ != nullptr) layout->addWidget(child_);
}

}  // namespace pkg_widgets
