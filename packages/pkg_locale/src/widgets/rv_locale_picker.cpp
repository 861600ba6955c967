/*
 * Shows a drop-down of Dutch and English and carries a pick to the locale model and the cookie
 * store. A consumer of the model calls rebuild(), which replaces the drop-down when the country
 * differs from shownCountry_; a theme change or setDisabled() clears that field to force the
 * replacement. A pick goes to onValuePicked(), which sets the model first and then writes the
 * cookie. The drop-down sits inside blocker_, which carries both the mouse blocking and the
 * dimming.
 */
#include "pkg_locale/rv_locale_picker.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <exception>
#include <stdexcept>

#include "pkg_core_ui/i_application.h"
#include "pkg_core_ui/navigator_key.h"
#include "pkg_locale/pkg_locale_text.h"
#include "pkg_locale/rv_locale_model.h"
#include "pkg_state_management/rv_consumer.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "tp_country_pickers/country_picker_dropdown.h"
#include "tp_country_pickers/utils.h"
#include "utils/error_text.h"

namespace pkg_locale {

namespace {

using pkg_state_management::RVProvider;
using tp_country_pickers::Country;
using tp_country_pickers::CountryPickerDropdown;

const QColor kInactive(0xDC, 0xDC, 0xDC);
constexpr int kFlagGap = 8;
// A disabled control's strength, as the kit draws one: flag, name and arrow.
constexpr double kGreyedOpacity = 0.38;

// Outlives the picker: a cookie write may answer after it is gone.
const pkg_core::Logger& storeLog() {
  static const pkg_core::Logger logger("RVLocalePicker");
  return logger;
}

// The flag on a thin white frame.
class FramedFlag : public QWidget {
 public:
  FramedFlag(const Country& country, QWidget* parent) : QWidget(parent) {
    QWidget* flag = tp_country_pickers::CountryPickerUtils::getDefaultFlagImage(country, this);
    // One pixel in from the corner and two pixels larger in each direction: a 30 by 20 flag sits
    // in a 32 by 22 widget, with one white pixel on each side.
    flag->move(1, 1);
    setFixedSize(flag->width() + 2, flag->height() + 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

// Searches above the given context first, then above the navigator's frame. A null result makes
// onValuePicked() skip the cookie write, while the language still changes.
std::shared_ptr<pkg_core_ui::IApplication> findApplication(const QObject* context) {
  if (auto found = RVProvider<pkg_core_ui::IApplication>::sharedOf(context)) return found;
  if (QWidget* frame = pkg_core_ui::navigatorKey().currentContext()) {
    return RVProvider<pkg_core_ui::IApplication>::sharedOf(frame);
  }
  return nullptr;
}

}  // namespace

RVLocalePicker::RVLocalePicker(bool disabled, std::string cookieKey, QWidget* parent)
    : QWidget(parent), disabled_(disabled), cookieKey_(std::move(cookieKey)) {
  setObjectName(QStringLiteral("languagePicker"));
  auto* centre = new QHBoxLayout(this);
  centre->setContentsMargins(0, 0, 0, 0);
  blocker_ = new QWidget(this);
  // With this attribute Qt passes mouse events by the blocker and its children, so the drop-down
  // inside gets no clicks.
  blocker_->setAttribute(Qt::WA_TransparentForMouseEvents, disabled_);
  showGreyed();
  auto* inner = new QHBoxLayout(blocker_);
  inner->setContentsMargins(0, 0, 0, 0);
  centre->addWidget(blocker_, 0, Qt::AlignCenter);
  try {
    new pkg_state_management::RVConsumer<RVLocaleModel>(
        blocker_, [this](RVLocaleModel& model) { rebuild(model); });
  } catch (const std::exception& e) {
    log_.severe("The locale picker has no locale model above it", e.what());
    // The picker stays empty without a model, so there is no drop-down whose colour would have to
    // follow the theme.
    return;
  }
  // A new theme may bring another icon colour.
  pkg_themes::RVThemeScope::watch(this, [this] {
    // A theme with the same icon colour leaves the drop-down in place. While disabled, both
    // colours are kInactive, so the new theme is picked up only when setDisabled(false) rebuilds.
    if (!dropdown_ || dropdown_->shownIconColor() == pickerColor()) return;
    shownCountry_.clear();
    if (RVLocaleModel* model = RVProvider<RVLocaleModel>::maybeOf(this)) rebuild(*model);
  });
}

void RVLocalePicker::setDisabled(bool disabled) {
  if (disabled == disabled_) return;
  disabled_ = disabled;
  blocker_->setAttribute(Qt::WA_TransparentForMouseEvents, disabled_);
  showGreyed();
  shownCountry_.clear();  // the colours change: build the drop-down anew
  if (RVLocaleModel* model = RVProvider<RVLocaleModel>::maybeOf(this)) rebuild(*model);
}

void RVLocalePicker::showGreyed() {
  // #DCDCDC alone hardly differs from the white of an app bar, and the flag
  // kept its colours: the whole picker is dimmed while it takes no input.
  if (!disabled_) {
    // The widget owns its effect: setting null deletes the installed one, and setting another
    // replaces it, so effects do not pile up.
    blocker_->setGraphicsEffect(nullptr);
    return;
  }
  auto* dim = new QGraphicsOpacityEffect(blocker_);
  dim->setOpacity(kGreyedOpacity);
  blocker_->setGraphicsEffect(dim);
}

// Must know each country that the item filter in rebuild() lets through, or building its row
// throws.
QString RVLocalePicker::translateCountry(const std::string& isoCode) {
  if (isoCode == "NL") return QStringLiteral("Nederlands");
  if (isoCode == "US") return QStringLiteral("English");
  throw std::invalid_argument("Unhandled " + isoCode + " isoCode");
}

QColor RVLocalePicker::pickerColor() const {
  if (disabled_) return kInactive;
  // The icon colour of the theme around it, as the kit's icons take it.
  const auto theme = pkg_themes::RVThemeScope::of(this);
  return theme->iconTheme.color ? pkg_themes::toQColor(*theme->iconTheme.color) : QColor(Qt::black);
}

QWidget* RVLocalePicker::buildLanguageRow(const Country& country, bool selected) const {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kFlagGap);
  layout->addWidget(new FramedFlag(country, row));
  auto* name = new QLabel(translateCountry(country.isoCode), row);
  name->setTextFormat(Qt::PlainText);
  name->setObjectName(QStringLiteral("languageName"));
  // Only the row in the closed drop-down takes the picker's colour; rows in the open list keep the
  // palette they inherit.
  if (selected) {
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, pickerColor());
    name->setPalette(palette);
  }
  layout->addWidget(name);
  return row;
}

// setLocale() notifies twice for one change, so a repeated call with the country already shown
// must leave the drop-down alone.
void RVLocalePicker::rebuild(RVLocaleModel& model) {
  const std::string country = model.country();
  if (dropdown_ && country == shownCountry_) return;  // same key: the drop-down stays
  // A language chosen by keyboard leaves the focus on the new drop-down.
  const bool hadFocus = dropdown_ && window()->focusWidget() == dropdown_;
  if (dropdown_) {
    // Deleting at once could destroy a drop-down whose own callback is still on the stack. It is
    // hidden now and removed by the event loop.
    dropdown_->hide();
    dropdown_->deleteLater();
    dropdown_ = nullptr;
  }
  shownCountry_ = country;
  // Called only for its exception: with no texts above the picker, the rebuild stops here and
  // leaves no drop-down.
  try {
    (void)PkgLocaleText::of(this);
  } catch (const std::exception& e) {
    log_.severe("The locale picker has no locale texts above it", e.what());
    return;
  }
  // The callback holds a share of the model, so the reference passed to onValuePicked() stays
  // valid even if the provider goes first.
  std::shared_ptr<RVLocaleModel> watched = RVProvider<RVLocaleModel>::sharedOf(this);
  CountryPickerDropdown::Params params{
      .itemFilter = [](const Country& c) { return c.isoCode == "NL" || c.isoCode == "US"; },
      .itemBuilder = [this](const Country& c) { return buildLanguageRow(c, false); },
      .initialValue = country,
      .onValuePicked =
          [this, watched](const Country& c) {
            if (watched) onValuePicked(blocker_, *watched, c);
          },
      .isExpanded = false,
      .itemHeight = 48,
      .selectedItemBuilder = [this](const Country& c) { return buildLanguageRow(c, true); },
      .isDense = false,
      .iconDisabledColor = kInactive,
      .iconEnabledColor = pickerColor(),
      .iconSize = 24,
  };
  dropdown_ = new CountryPickerDropdown(std::move(params), blocker_);
  // Blocking the mouse does not stop the keyboard, which could still reach the drop-down through
  // the focus.
  if (disabled_) dropdown_->setFocusPolicy(Qt::NoFocus);
  blocker_->layout()->addWidget(dropdown_);
  dropdown_->show();
  if (hadFocus && !disabled_) dropdown_->setFocus(Qt::OtherFocusReason);
}

void RVLocalePicker::onValuePicked(QWidget* context, RVLocaleModel& watched,
                                   const Country& country) {
  trace(log_, country.isoCode);
  const std::string locale = country.isoCode == "NL" ? "nl_NL" : "en_US";
  // Setting the locale runs listeners, which may destroy this picker. The guarded pointer turns
  // null then, and no member is used afterwards.
  QPointer<RVLocalePicker> self(this);
  if (RVLocaleModel* model = RVProvider<RVLocaleModel>::maybeOf(context)) model->setLocale(locale);
  if (!self) return;
  if (auto application = findApplication(this)) {
    const std::string key = cookieKey_;
    // A store can fail at once by throwing or later through the callback. Both are only logged, so
    // the chosen language holds even when it was not saved.
    try {
      application->setCookie(key, locale, [key, locale](std::exception_ptr error) {
        if (error) {
          storeLog().severe("Storing " + locale + " under \"" + key + "\" failed",
                            errorText(error));
        }
      });
    } catch (const std::exception& e) {
      storeLog().severe("Storing " + locale + " under \"" + key + "\" failed", e.what());
    }
  }
  // Covers the case where no model was found above context. If one was, Intl normally holds this
  // locale already and the call returns without notifying.
  watched.setLocale(locale);
}

}  // namespace pkg_locale
