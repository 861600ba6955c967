// The furniture of the runner page: its app-bar actions and its two footer
// items.
#pragma once

#include <QWidget>
#include <vector>

namespace pkg_application_scaffold {

// The app-bar actions: one row (spacing 20) of the application's header
// component and the locale picker, which takes no input while the shared
// busy flag is set; dividers between neighbouring actions.
std::vector<QWidget*> headerWidgets(QWidget* context);

// One footer item, placed in a stack that fills the page body.
struct RVFooterItem {
  QWidget* widget;
  Qt::Corner corner;  // bottom left or bottom right
  int side;           // from the left or right edge
  int bottom;         // from the bottom edge
};

// The About logo with the application's footer component at the bottom left
// (20 from the left, 10 from the bottom), the build-version line at the
// bottom right (20 from the right, 10 from the bottom).
std::vector<RVFooterItem> footerWidgets(QWidget* context, const QString& title);

// Lays `items` over `body` and keeps them in their corners when it resizes.
void placeFooter(QWidget* body, const std::vector<RVFooterItem>& items);

}  // namespace pkg_application_scaffold
