// The kit's monospace face on a subtree. The face is DejaVu Sans Mono (Debian's
// fonts-dejavu-core); it stands in for the kit's own monospace face, which is
// not packaged.
#pragma once

#include <QString>
#include <QWidget>

namespace pkg_widgets {

class RVMonospaceFont : public QWidget {
 public:
  // Shows `child` with the monospace family on its inherited font.
  explicit RVMonospaceFont(QWidget* child, QWidget* parent = nullptr);

  static QString family();
  // The face at a pixel size, at weight 400.
  static QFont font(int pixelSize);

  QWidget* child() const { return child_; }

 private:
  QWidget* child_;
};

}  // namespace pkg_widgets
