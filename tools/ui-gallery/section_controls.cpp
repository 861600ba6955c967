// The basic controls, the folder selector and the run-log viewer.
#include "gallery.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <memory>

#include "pkg_core_ui/i_application.h"
#include "pkg_core_ui/rv_log_viewer_store.h"
#include "pkg_core_ui/view_type.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_widgets/rv_border_container.h"
#include "pkg_widgets/rv_check_box.h"
#include "pkg_widgets/rv_disabled.h"
#include "pkg_widgets/rv_filled_button.h"
#include "pkg_widgets/rv_icon_button.h"
#include "pkg_widgets/rv_label.h"
#include "pkg_widgets/rv_log_viewer.h"
#include "pkg_widgets/rv_single_directory_selector.h"
#include "pkg_widgets/rv_text.h"
#include "pkg_widgets/rv_tooltip.h"

namespace gallery {

namespace {

using namespace pkg_widgets;
using pkg_core::ErrorSeverity;

// Wraps a constant text as the text function the widgets take; the lambda holds its own copy of s.
RVTextFn fixed(const QString& s) {
  return [s] { return s; };
}

// Cookies kept for the gallery's run only.
class GalleryApplication : public pkg_core_ui::IApplication {
 public:
  // An unknown key gives an empty string, with nullptr as the second argument just as for a known
  // one. The value is read now but delivered by a zero timer, so done runs from the event loop
  // after this call has returned, and a setCookie in between does not change the answer.
  void getCookie(const std::string& key, GetDone done) override {
    const std::string value = cookies_.count(key) ? cookies_[key] : "";
    QTimer::singleShot(0, [done, value] { done(value, nullptr); });
  }
  // The map changes at once and only done is delayed, so a getCookie straight after this sees the
  // new value.
  void setCookie(const std::string& key, const std::string& value, SetDone done) override {
    cookies_[key] = value;
    QTimer::singleShot(0, [done] { done(nullptr); });
  }

 private:
  std::map<std::string, std::string> cookies_;
};

QWidget* textsAndLabels() {
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->addWidget(new RVText("A text that wraps when the column is narrow enough to need it."), 0,
                  0);
  grid->addWidget(
      new RVText({.text = "A faded text that is far too long for its place here", .fade = true}), 0,
      1);
  using pkg_core_ui::ViewType;
  grid->addWidget(new RVLabel({}, fixed("form view"), ViewType::form), 1, 0);
  grid->addWidget(new RVLabel({}, fixed("#DC3545"), ViewType::form), 1, 1);
  grid->addWidget(new RVLabel({}, fixed("{\"sheet\":\"A4\",\"pages\":[1,2]}"), ViewType::form), 2,
                  0);
  // JSON text again, as in the cell to the left, but as a tile instead of a form.
  grid->addWidget(
      new RVLabel({}, fixed("{\"name\":\"a rather long value\",\"other\":\"another long value\"}"),
                  ViewType::tile),
      2, 1);
  return box;
}

QWidget* buttons() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  // QColor ignores the alpha bits of a plain number like this, so 0x198754 is opaque: red 25,
  // green 135, blue 84.
  row->addWidget(new RVFilledButton(
      {.onPressed = [] {}, .label = fixed("Start processing"), .color = QColor(0x198754)}));
  row->addWidget(new RVFilledButton({.onPressed = [] {},
                                     .icon = pkg_icons::RVIcons::folderCheck,
                                     .tooltip = fixed("Open output folder"),
                                     .color = QColor(0x198754)}));
  row->addWidget(new RVFilledButton(
      {.icon = pkg_icons::RVIcons::gear, .label = fixed("Disabled"), .disabled = true}));
  row->addWidget(new RVIconButton([] {}, pkg_icons::RVIcons::cloudUpload));
  auto* checked = new RVCheckBox(true, {});
  // The callback needs the pointer to its own box, so it is set after construction; it writes the
  // reported value back with setValue.
  checked->setOnChanged([checked](bool v) { checked->setValue(v); });
  row->addWidget(checked);
  auto* unchecked = new RVCheckBox(false, {});
  unchecked->setOnChanged([unchecked](bool v) { unchecked->setValue(v); });
  row->addWidget(unchecked);
  row->addWidget(new RVTooltip(fixed("Waits half a second"), new RVText("hover me")));
  // Two wrappers around one text show how nested disabling looks.
  row->addWidget(new RVDisabled(true, new RVDisabled(true, new RVText("nested disabled"))));
  row->addStretch();
  return box;
}

QWidget* logViewer(pkg_core_ui::RVLogViewerStore& store) {
  const std::pair<ErrorSeverity, const char*> lines[] = {
      {ErrorSeverity::info, "Opening 3 files"},
      {ErrorSeverity::ok, "Rendered 12 page images"},
      {ErrorSeverity::warning, "input-b.pdf was repaired while reading"},
      {ErrorSeverity::error, "input-c.pdf has no usable page box and is left out"},
      {ErrorSeverity::critical, "A critical line, shown in red"},
  };
  // Goes through the five lines eight times and numbers the entries 1 to 40. The last argument is
  // true only for the error line, where i % 5 is 3: entries 4, 9 and so on to 39.
  for (int i = 0; i < 40; ++i) {
    const auto& [severity, text] = lines[i % 5];
    store.actions().addItem.call(pkg_core_ui::RVLogInfo(
        severity, std::string(text) + " (" + std::to_string(i + 1) + ")", i % 5 == 3));
  }
  auto* viewer = new RVLogViewer(store);
  viewer->setMinimumHeight(220);
  return viewer;
}

}  // namespace

GallerySection controlsSection() {
  return {"Controls, folder selector, run log", [](QWidget* parent, const GalleryState&) {
            // Made inside the build function, so each change of theme, brightness or locale starts
            // with a new cookie map and a new log store.
            auto app = std::make_shared<GalleryApplication>();
            auto store = std::make_shared<pkg_core_ui::RVLogViewerStore>();
            using pkg_state_management::RVProvider;
            // Both create functions return the objects captured here instead of making new ones,
            // so the store in the scope is the one the log viewer below gets.
            return static_cast<QWidget*>(new pkg_state_management::RVMultiProvider(
                {RVProvider<pkg_core_ui::IApplication>{.create = [app](QWidget*) { return app; }},
                 RVProvider<pkg_core_ui::RVLogViewerStore>{
                     .create = [store](QWidget*) { return store; }}},
                [store](QWidget* scope) {
                  auto* page = new QWidget(scope);
                  auto* column = new QVBoxLayout(page);
                  // The panels are made without passing a parent; adding them to the column, which
                  // is the layout of page, makes page their parent, so they are deleted with it.
                  column->addWidget(new RVBorderContainer("Texts and labels", textsAndLabels()));
                  column->addWidget(
                      new RVBorderContainer("Buttons, check boxes, tool tips", buttons()));
                  column->addWidget(new RVSingleDirectorySelector(
                      {.label = "Output folder",
                       .hint = "Select output folder",
                       .cookieKey = "last.folder",
                       .onSelected = [](const QString&) {},
                       .trailing = new RVFilledButton({.icon = pkg_icons::RVIcons::folderCheck,
                                                       .tooltip = fixed("Open output folder"),
                                                       .color = QColor(0x198754),
                                                       .disabled = true})}));
                  column->addWidget(new RVBorderContainer("Run log", logViewer(*store)));
                  return page;
                },
                parent));
          }};
}

}  // namespace gallery
