// Every icon name with its drawing in the theme's icon colour.
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "gallery.h"
#include "pkg_icons/rv_icon.h"

namespace gallery {

// Returns a titled section whose builder makes one cell for each value of allRVIcons, the drawing
// above its name, and fills a grid row by row. The gallery state is ignored. Every widget gets a
// parent, which owns it, so nothing is deleted here.
GallerySection iconsSection() {
  return {"Icons", [](QWidget* parent, const GalleryState&) {
            auto* grid = new QWidget(parent);
            auto* layout = new QGridLayout(grid);
            constexpr int columns = 10;
            int index = 0;
            for (pkg_icons::RVIcons icon : pkg_icons::allRVIcons()) {
              auto* cell = new QWidget(grid);
              auto* column = new QVBoxLayout(cell);
              column->setContentsMargins(2, 4, 2, 4);
              auto* drawing = new pkg_icons::RVIcon(icon, std::nullopt, 32.0, cell);
              column->addWidget(drawing, 0, Qt::AlignHCenter);
              auto* name = new QLabel(QString::fromStdString(pkg_icons::nameOf(icon)), cell);
              name->setTextFormat(Qt::PlainText);
              name->setAlignment(Qt::AlignHCenter);
              QFont font = name->font();
              font.setPixelSize(10);
              name->setFont(font);
              column->addWidget(name);
              // Division gives the row and the remainder the column: with ten columns, index 23
              // lands in row 2, column 3.
              layout->addWidget(cell, index / columns, index % columns);
              ++index;
            }
            return grid;
          }};
}

}  // namespace gallery
