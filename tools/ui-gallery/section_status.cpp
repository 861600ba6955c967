// The About box, the build line and its notice, the animations, the failed-start
// screen and the language and country pickers.
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <map>

#include <ardentis_build_info.h>

#include "gallery.h"
#include "pkg_core/rv_build_version.h"
#include "pkg_core_ui/i_application.h"
#include "pkg_locale/pkg_locale_text.h"
#include "pkg_locale/rv_locale_model.h"
#include "pkg_locale/rv_locale_picker.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_widgets/blink_text.h"
#include "pkg_widgets/pkg_widgets_text.h"
#include "pkg_widgets/rv_about.h"
#include "pkg_widgets/rv_build_version_text.h"
#include "pkg_widgets/rv_failed_application.h"
#include "pkg_widgets/rv_spinner.h"
#include "pkg_widgets/rv_tetris_animation.h"
#include "tp_country_pickers/country_picker_dropdown.h"
#include "tp_country_pickers/utils.h"

namespace gallery {

namespace {

using pkg_state_management::RVMultiProvider;
using pkg_state_management::RVProvider;

// Cookies kept in memory for the gallery's pickers.
class GalleryApplication : public pkg_core_ui::IApplication {
 public:
  // An unknown key gives done an empty string, the same answer as for a cookie stored empty. done
  // runs before this method returns, so the caller must be ready for it at once.
  void getCookie(const std::string& key, GetDone done) override {
    auto it = cookies_.find(key);
    done(it == cookies_.end() ? std::string() : it->second, nullptr);
  }
  // Replaces an earlier value under the same key. The value is stored before done runs, so a
  // getCookie made from within done already finds it.
  void setCookie(const std::string& key, const std::string& value, SetDone done) override {
    cookies_[key] = value;
    done(nullptr);
  }

 private:
  // Lasts as long as its application object. statusSection makes a new one for each build, so
  // cookies do not carry over to a rebuilt section.
  std::map<std::string, std::string> cookies_;
};

// Lays the children out from left to right in the order of the list, whatever parent they were
// made with.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> children) {
  auto* box = new QWidget(parent);
  auto* layout = new QHBoxLayout(box);
  layout->setSpacing(24);
  for (QWidget* child : children) {
    // The child leaves the parent it was made under; from here the box owns it and deletes it.
    child->setParent(box);
    layout->addWidget(child, 0, Qt::AlignVCenter);
  }
  // The stretch takes the spare width, so the children stay together at the left.
  layout->addStretch();
  return box;
}

// Puts a caption above content and takes content over as a child of the new box. The parent given
// here may be temporary: row moves the finished box into its own.
QWidget* labelled(const QString& label, QWidget* content, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(plainLabel(label, box));
  content->setParent(box);
  // With an alignment set, content keeps its preferred width; without one the column would stretch
  // it to the full width of the box.
  column->addWidget(content, 0, Qt::AlignLeft);
  return box;
}

// Fills the page it is given from top to bottom and returns that same page. statusSection has
// already installed the texts on it and placed it under the providers' host.
QWidget* statusWidgets(QWidget* page, const GalleryState&) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);

  // About logo and the footer's build line, with this build's texts.
  auto* about = new pkg_widgets::RVAbout("KORVO vantor", page);
  auto* line = new pkg_widgets::RVBuildVersionText(page);
  auto* offered = new pkg_widgets::RVQuorvelVersion(page);
  // The state is set by hand, so the notice needs no real newer version to show. Fields that are
  // not named here keep their defaults.
  offered->setState({.newVersion = "Version 9.9.9", .downloadUrl = QUrl("https://example.com")});
  auto* failed = new pkg_widgets::RVQuorvelVersion(page);
  // The same class as the notice above, with only fetchFailed set, so both outcomes can be seen
  // side by side.
  failed->setState({.fetchFailed = true});
  column->addWidget(
      row(page, {labelled("RVAbout", about, page), labelled("RVBuildVersionText", line, page),
                 labelled("notice: newer version", offered, page),
                 labelled("notice: lookup failed", failed, page)}));

  // Animations.
  pkg_themes::RVTextStyle small;
  small.fontSize = 12;
  auto* blink = new pkg_widgets::BlinkText({.text = "Version 9.9.9",
                                            .style = small,
                                            .beginColor = QColor(0x9E, 0x9E, 0x9E),
                                            .endColor = QColor(0xED, 0x2E, 0x1C)},
                                           page);
  auto* busy = new pkg_widgets::RVProcessingAnimation(page);
  auto* tetris = new pkg_widgets::RVTetrisAnimation(page);
  column->addWidget(
      row(page, {labelled("RVProcessingAnimation", busy, page),
                 labelled("RVTetrisAnimation", tetris, page), labelled("BlinkText", blink, page)}));

  // Pickers: the language drop-down (enabled and busy), all countries, flags.
  auto* picker = new pkg_locale::RVLocalePicker(false, "userlocale", page);
  // Differs from the picker above only in its first argument, so any difference between the two
  // comes from that flag.
  auto* busyPicker = new pkg_locale::RVLocalePicker(true, "userlocale", page);
  // The callback is empty: picking a country changes nothing else in the gallery.
  auto* countries = new tp_country_pickers::CountryPickerDropdown(
      {.initialValue = "nl", .onValuePicked = [](const tp_country_pickers::Country&) {}}, page);
  auto* flags = new QWidget(page);
  auto* flagRow = new QHBoxLayout(flags);
  // The flags appear in the order of this list. The caption further down spells out the same three
  // codes, so the two must be changed together.
  for (const char* code : {"NL", "US", "DE"}) {
    flagRow->addWidget(tp_country_pickers::CountryPickerUtils::getDefaultFlagImage({code}, flags));
  }
  column->addWidget(row(page, {labelled("RVLocalePicker", picker, page),
                               labelled("RVLocalePicker (busy)", busyPicker, page),
                               labelled("CountryPickerDropdown (all, flag only)", countries, page),
                               labelled("flags NL, US, DE (no picture)", flags, page)}));

  // The failed-start screen, at a reduced size.
  auto* screen = new pkg_widgets::RVFailedApplication(
      "KORVO vantor",
      "The local service \"pdf-tools\" is missing.\nInstall it with: sudo apt install "
      "pdf-tools\nHelp: https://example.com/help or support@example.com <not markup>",
      page, [](const QUrl&) {});
  // A fixed size keeps the layout from stretching the screen or squeezing it when the page is
  // resized.
  screen->setFixedSize(720, 280);
  column->addWidget(labelled("RVFailedApplication", screen, page));
  return page;
}

}  // namespace

// The builder sets up the providers first and then, through the second argument of
// RVMultiProvider, the page that stands under them. The inner functions hold copies of state and
// of the shared pointer, not references, so they stay valid if they are called after the builder
// has returned.
GallerySection statusSection() {
  return {"About box, animations, failed start and pickers",
          [](QWidget* parent, const GalleryState& state) {
            // Made once per build, outside create, so repeated calls of create would hand out the
            // same object with the same cookies.
            auto application = std::make_shared<GalleryApplication>();
            auto* scope = new RVMultiProvider(
                {RVProvider<pkg_core_ui::IApplication>{
                     .create = [application](QWidget*) { return application; }},
                 RVProvider<pkg_core::RVBuildVersion>::make(
                     pkg_core::RVBuildVersion{ARDENTIS_PACKAGE_NAME, ARDENTIS_BUILD_TEXT,
                                              ARDENTIS_REVISION_TEXT, ARDENTIS_VERSION_TEXT}),
                 RVProvider<pkg_locale::RVLocaleModel>{
                     .create =
                         [state](QWidget*) {
                           // The locale is set before the model is handed out, so its readers
                           // start from the gallery's language and not from the model's initial
                           // value.
                           auto model = std::make_shared<pkg_locale::RVLocaleModel>();
                           model->setLocale(state.locale.toString().toStdString());
                           return model;
                         }}},
                [state](QWidget* host) {
                  auto* page = new QWidget(host);
                  // The texts go on the page before its contents are built, so a widget that looks
                  // them up in its constructor can already find them.
                  pkg_core_ui::RVLocalizations::install(page, state.locale,
                                                        {pkg_locale::PkgLocaleText::delegate(),
                                                         pkg_widgets::PkgWidgetsText::delegate()});
                  return statusWidgets(page, state);
                },
                parent);
            return scope;
          }};
}

}  // namespace gallery
