/*
 * Builds the header row and the two footer items of the scaffold and keeps the footer pinned to
 * the bottom corners of a body. A builder found through the providers may add a widget of its own
 * to either row, and an empty placeholder stands in where none is set. footerWidgets() makes the
 * items, and placeFooter() moves them into the body and leaves behind a FooterPlacer that sets
 * their geometry again as the body changes.
 */
#include "pkg_application_scaffold/header_footer_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>

#include "pkg_application_scaffold/header_footer.h"
#include "pkg_application_scaffold/rv_app_bar.h"
#include "pkg_locale/rv_locale_model.h"
#include "pkg_locale/rv_locale_picker.h"
#include "pkg_run_status/run_status_providers.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_state_management/rv_selector.h"
#include "pkg_widgets/rv_about.h"
#include "pkg_widgets/rv_build_version_text.h"

namespace pkg_application_scaffold {

using pkg_state_management::RVProvider;

std::vector<QWidget*> headerWidgets(QWidget* context) {
  RVProvider<HeaderProvider>::of(context);
  auto& builder = RVProvider<HeaderWidgetsBuilder>::of(context);
  auto* row = new QWidget(context);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  layout->addWidget(builder.build ? builder.build(row) : emptyComponent(row));
  auto* picker = new pkg_locale::RVLocalePicker(false, pkg_locale::RVLocaleModel::kCookieKey, row);
  layout->addWidget(picker);
  // The selector's callback holds a guarded pointer, which turns null should the picker be
  // destroyed first.
  QPointer<pkg_locale::RVLocalePicker> watched(picker);
  new pkg_state_management::RVSelector<pkg_run_status::BusyProvider, bool>(
      row, [](pkg_run_status::BusyProvider& busy) { return busy.busy(); },
      [watched](pkg_run_status::BusyProvider&, const bool& busy) {
        // While a run is busy the picker shows but takes no input.
        if (watched) watched->setDisabled(busy);
      });
  // The row is built under the context and then detached, so the caller gets a parentless widget
  // and must give it a parent.
  row->setParent(nullptr);
  return withDividers({row});
}

std::vector<RVFooterItem> footerWidgets(QWidget* context, const QString& title) {
  RVProvider<FooterProvider>::of(context);
  auto& builder = RVProvider<FooterWidgetsBuilder>::of(context);
  auto* left = new QWidget(context);
  auto* row = new QHBoxLayout(left);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(new pkg_widgets::RVAbout(title, left));
  row->addWidget(builder.build ? builder.build(left) : emptyComponent(left));
  auto* right = new pkg_widgets::RVBuildVersionText(context);
  return {{left, Qt::BottomLeftCorner, 20, 10}, {right, Qt::BottomRightCorner, 20, 10}};
}

namespace {

class FooterPlacer : public QObject {
 public:
  FooterPlacer(QWidget* body, std::vector<RVFooterItem> items)
      : QObject(body), body_(body), items_(std::move(items)) {
    body->installEventFilter(this);
    place();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
        event->type() == QEvent::LayoutRequest)
      place();
    return false;
  }

 private:
  void place() {
    for (const RVFooterItem& item : items_) {
      QWidget* w = item.widget;
      w->adjustSize();
      const QSize size = w->sizeHint().expandedTo(w->minimumSizeHint());
      // In a body 800 wide and 600 high, an item of 100 by 30 with side 20 and bottom 10 lands at
      // y 560, and at x 20 on the left or 680 on the right.
      const int y = body_->height() - item.bottom - size.height();
      const int x = item.corner == Qt::BottomLeftCorner ? item.side
                                                        : body_->width() - item.side - size.width();
      w->setGeometry(x, y, size.width(), size.height());
      w->raise();
    }
  }
  QWidget* body_;
  std::vector<RVFooterItem> items_;
};

}  // namespace

void placeFooter(QWidget* body, const std::vector<RVFooterItem>& items) {
  for (const RVFooterItem& item : items) {
    item.widget->setParent(body);
    // Changing the parent hides a widget, so it has to be shown again.
    item.widget->show();
  }
  new FooterPlacer(body, items);
}

}  // namespace pkg_application_scaffold
