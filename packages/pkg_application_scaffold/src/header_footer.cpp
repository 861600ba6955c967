/*
 * Supplies a parentless zero-size widget that fills an unused layout slot.
 */
#include "pkg_application_scaffold/header_footer.h"

namespace pkg_application_scaffold {

QWidget* emptyComponent(QWidget*) {
  auto* box = new QWidget();
  box->setFixedSize(0, 0);
  return box;
}

}  // namespace pkg_application_scaffold
