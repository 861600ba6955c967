/*
 * Shows the running build as one grey line, followed by a notice that is either a blinking newer
 * version to click, an error icon with a tooltip, or nothing at all. RVBuildVersionText reads the
 * build from the provider once, in its constructor, so its text stays fixed while its colour
 * follows the theme. The notice changes later through setState, which stores the new state and
 * builds the row afresh.
 */
#include "pkg_widgets/rv_build_version_text.h"

#include <QHBoxLayout>

#include "pkg_core/rv_build_version.h"
#include "pkg_core_ui/color_extension.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_icons/rv_icon.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/blink_text.h"
#include "pkg_widgets/pkg_widgets_text.h"
#include "pkg_widgets/rv_text.h"
#include "pkg_widgets/rv_tooltip.h"
#include "url_launch.h"

namespace pkg_widgets {

namespace {

const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kAlert(0xED, 0x2E, 0x1C);
const QColor kError(0xDC, 0x35, 0x45);
constexpr int kFontSize = 12;
constexpr char kSeparator[] = " \u2022 ";

RVText* greyText(const QString& text, QWidget* parent) {
  pkg_themes::RVTextStyle style;
  style.fontSize = kFontSize;
  // The same grey as kGrey, so the line and the first colour of the blinking version match; change
  // both together.
  style.color = pkg_themes::RVColor::rgb(0x9E9E9E);
  return new RVText({.style = style, .text = text, .softWrap = false, .maxLines = std::nullopt},
                    parent);
}

pkg_core::RVBuildVersion providedVersion(const QObject* context) {
  const auto* provided =
      pkg_state_management::RVProvider<pkg_core::RVBuildVersion>::maybeOf(context);
  return provided ? *provided : pkg_core::RVBuildVersion{};
}

}  // namespace

RVQuorvelVersion::RVQuorvelVersion(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("versionNotice"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  rebuild();
}

void RVQuorvelVersion::setState(State state) {
  state_ = std::move(state);
  rebuild();
}

// takeAt hands over the layout item but not the widget in it, so each is freed on its own. The
// widget goes by deleteLater, because a setState called from its own click handler would otherwise
// destroy it while it is still emitting.
void RVQuorvelVersion::rebuild() {
  QLayout* row = layout();
  while (QLayoutItem* item = row->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  shows_ = false;
  // A version without a URL is not shown, as a click would lead nowhere. When both are there they
  // win over a failed fetch.
  if (state_.newVersion && state_.downloadUrl) {
    row->addWidget(greyText(QString::fromUtf8(kSeparator), this));
    pkg_themes::RVTextStyle style;
    style.fontSize = kFontSize;
    auto* blink = new BlinkText(
        {.text = *state_.newVersion, .style = style, .beginColor = kGrey, .endColor = kAlert},
        this);
    blink->setObjectName(QStringLiteral("newVersion"));
    blink->setCursor(Qt::PointingHandCursor);
    // Copied into the handler, so the click does not depend on state_, which a later setState
    // replaces.
    const QUrl url = *state_.downloadUrl;
    connect(blink, &BlinkText::clicked, this, [url] { launchUrl(url, "RVQuorvelVersion"); });
    row->addWidget(blink);
    shows_ = true;
  } else if (state_.fetchFailed) {
    // addSpacing belongs to the box layout, not to QLayout. The cast holds because the constructor
    // installs a QHBoxLayout.
    static_cast<QHBoxLayout*>(row)->addSpacing(10);
    auto* icon = new pkg_icons::RVIcon(pkg_icons::RVIcons::error, kError, 18, this);
    icon->setObjectName(QStringLiteral("fetchFailed"));
    auto* tooltip = new RVTooltip(
        [this] {
          const pkg_core_ui::RVLocalizations* scope = pkg_core_ui::RVLocalizations::nearest(this);
          const PkgWidgetsText* texts = scope ? scope->find<PkgWidgetsText>() : nullptr;
          return texts ? texts->couldNotFetchVersionInfo()
                       : PkgWidgetsTextEn().couldNotFetchVersionInfo();
        },
        icon, this);
    tooltip->setObjectName(QStringLiteral("fetchFailedTooltip"));
    row->addWidget(tooltip);
    shows_ = true;
  }
  // Hidden when there is nothing to tell, so the surrounding row keeps no room for it.
  setVisible(shows_);
}

RVBuildVersionText::RVBuildVersionText(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("buildVersion"));
  const pkg_core::RVBuildVersion version = providedVersion(this);
  text_ = QString::fromStdString(version.build) + QString::fromUtf8(kSeparator) +
          QString::fromStdString(version.revision) + QString::fromUtf8(kSeparator) +
          QString::fromStdString(version.version);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* label = greyText(text_, this);
  label->setObjectName(QStringLiteral("buildVersionLine"));
  row->addWidget(label);
  // The grey reads on black but not on white: there the nearest shade that does.
  pkg_themes::RVThemeScope::watch(label, [label] {
    const auto theme = pkg_themes::RVThemeScope::of(label);
    RVText::Params params = label->params();
    // greyText gave the params a style, so there is one to change. The shade is worked out from
    // kGrey each time, not from the current colour, so repeated theme changes do not drift.
    params.style->color = pkg_themes::fromQColor(pkg_core_ui::ColorExtension::readableOn(
        kGrey, pkg_themes::toQColor(theme->scaffoldBackgroundColor)));
    label->setParams(std::move(params));
  });
  notice_ = new RVQuorvelVersion(this);
  row->addWidget(notice_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

}  // namespace pkg_widgets
