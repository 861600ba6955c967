#include "pkg_widgets/rv_single_directory_selector.h"

// A choice, step by step: find the application's cookies; take the start
// folder (the shown one, else the remembered one); mark the selector busy;
// walk up to a folder that exists; open the dialog there (at the platform's
// own start when there is no start folder) and wait; clear busy
// (on every way out); show and remember a chosen folder, then tell the owner.

#include <QFuture>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "pkg_core/file_extension.h"
#include "pkg_core_ui/color_extension.h"
#include "pkg_core_ui/i_application.h"
#include "pkg_core_ui/rv_directory_picker.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_themes/rv_theme_data.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/rv_border_container.h"
#include "pkg_widgets/rv_disabled.h"
#include "pkg_widgets/rv_filled_button.h"
#include "pkg_widgets/rv_text.h"
#include "pkg_widgets/rv_tooltip.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

namespace {

constexpr int kGap = 10;
constexpr auto kEmptyColor = pkg_themes::RVColor::rgb(0xDCDCDC);

QString resolved(const QString& path) {
  return QString::fromStdString(pkg_core::DirectoryExtension::resolvedPath(path.toStdString()));
}

// Parts of a path split at "/", empty ones included ("/" has two).
std::size_t partCount(const std::string& path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')) + 1;
}

}  // namespace

QString RVSingleDirectorySelector::nearestExistingFolder(const QString& start) {
  std::string path = start.toStdString();
  for (;;) {
    std::error_code error;
    const bool exists = std::filesystem::is_directory(path, error);
    if (error && error != std::errc::no_such_file_or_directory &&
        error != std::errc::not_a_directory) {
      throw std::filesystem::filesystem_error("Exists failed", path, error);
    }
    if (exists) break;
    if (partCount(pkg_core::DirectoryExtension::resolvedPath(path)) <= 1) break;
    const std::string parent = pkg_core::FileExtension::parentOf(path);
    if (parent == path) break;  // the root's parent is the root: stop there
    path = parent;
  }
  return resolved(QString::fromStdString(path));
}

RVSingleDirectorySelector::RVSingleDirectorySelector(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
  if (params_.directory) {
    path_ = *params_.directory;
    resolvedPath_ = resolved(path_);
  }
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, kGap, 0, 0);

  auto* rowWidget = new QWidget;
  rowLayout_ = new QHBoxLayout(rowWidget);
  rowLayout_->setContentsMargins(0, 0, 0, 0);
  rowLayout_->setSpacing(kGap);

  text_ = new RVText(RVText::Params{});
  tooltip_ = new RVTooltip([this] { return resolvedPath_; }, text_);
  field_ = new RVBorderContainer(QString(), tooltip_);
  rowLayout_->addWidget(field_, 1);
  button_ = new RVFilledButton({.onPressed = [this] { choose(); },
                                .icon = pkg_icons::RVIcons::folder,
                                .tooltip = [this] { return params_.hint; },
                                .iconSize = 24});
  rowLayout_->addWidget(button_);
  takeTrailing(params_.trailing);

  row_ = new RVDisabled(params_.disabled, rowWidget);
  outer->addWidget(row_);
  // The empty field's text takes its shade from the background of the theme around it.
  pkg_themes::RVThemeScope::watch(this, [this] { refresh(); });
}

RVSingleDirectorySelector::~RVSingleDirectorySelector() = default;

void RVSingleDirectorySelector::takeTrailing(QWidget* trailing) {
  if (trailing == trailing_.data()) return;
  delete trailing_.data();
  trailing_ = trailing;
  if (trailing != nullptr) rowLayout_->insertWidget(1, trailing);
}

void RVSingleDirectorySelector::setParams(Params params) {
  params_ = std::move(params);
  if (params_.directory) {
    path_ = *params_.directory;
    resolvedPath_ = resolved(path_);
  }
  takeTrailing(params_.trailing);
  refresh();
}

void RVSingleDirectorySelector::setDisabled(bool disabled) {
  params_.disabled = disabled;
  refresh();
}

void RVSingleDirectorySelector::setDirectory(const std::optional<QString>& directory) {
  params_.directory = directory;
  if (directory) {
    path_ = *directory;
    resolvedPath_ = resolved(path_);
  }
  refresh();
}

void RVSingleDirectorySelector::refresh() {
  const bool empty = path_.isEmpty();
  field_->setLabel(empty ? params_.hint : params_.label);
  field_->setDisabled(params_.disabled || busy_);
  RVText::Params text{.text = empty ? params_.label : path_};
  if (empty) {
    // The Part's light grey disappears on white: the nearest shade that reads.
    const auto theme = pkg_themes::RVThemeScope::of(this);
    text.style = pkg_themes::RVTextStyle{
        .color = pkg_themes::fromQColor(pkg_core_ui::ColorExtension::readableOn(
            pkg_themes::toQColor(kEmptyColor),
            pkg_themes::toQColor(theme->scaffoldBackgroundColor)))};
  }
  text_->setParams(std::move(text));
  tooltip_->rebuild();
  button_->rebuild();
  row_->setDisabled(params_.disabled);
}

void RVSingleDirectorySelector::choose() {
  if (params_.disabled || busy_) return;
  rvGuarded("RVSingleDirectorySelector.choose", [&] {
    auto app = pkg_state_management::RVProvider<pkg_core_ui::IApplication>::sharedOf(this);
    if (!app) {
      throw std::runtime_error("Provider IApplication not found.");
    }
    if (params_.directory) {
      startAt(*params_.directory);
      return;
    }
    QPointer<RVSingleDirectorySelector> self(this);
    app->getCookie(params_.cookieKey, [self](std::string value, std::exception_ptr error) {
      if (error) {
        reportUiError("RVSingleDirectorySelector.getCookie", error);
        return;
      }
      if (self)
        rvGuarded("RVSingleDirectorySelector.choose",
                  [&] { self->startAt(QString::fromStdString(value)); });
    });
  });
}

void RVSingleDirectorySelector::startAt(const QString& start) {
  if (busy_) return;  // a second cookie answer never opens a second dialog
  busy_ = true;
  refresh();
  // Nothing shown and nothing remembered: the platform's dialog starts where
  // it starts by itself, never in the folder the program was started from.
  std::optional<QString> folder;
  try {
    if (!start.isEmpty()) folder = nearestExistingFolder(start);
  } catch (...) {
    busy_ = false;
    refresh();
    throw;
  }
  auto app = pkg_state_management::RVProvider<pkg_core_ui::IApplication>::sharedOf(this);
  QPointer<RVSingleDirectorySelector> self(this);
  pkg_core_ui::RVDirectoryPicker::pick(folder).then(
      this, [self, app](QFuture<pkg_core_ui::RVDirectoryPickerResult> answer) {
        if (!self) return;
        self->busy_ = false;
        self->refresh();
        rvGuarded("RVSingleDirectorySelector.chosen", [&] {
          const pkg_core_ui::RVDirectoryPickerResult result = answer.result();
          if (result.isEmpty()) return;  // cancelled
          const QString chosen = *result.path();
          self->path_ = chosen;
          self->resolvedPath_ = resolved(chosen);
          self->refresh();
          auto done = [self, chosen](std::exception_ptr error) {
            // Not remembering the folder must not lose the user's choice.
            if (error) reportUiError("RVSingleDirectorySelector.setCookie", error);
            if (self && self->params_.onSelected) {
              rvGuarded("RVSingleDirectorySelector.onSelected",
                        [&] { self->params_.onSelected(chosen); });
            }
          };
          if (app) {
            app->setCookie(self->params_.cookieKey, chosen.toStdString(), done);
          } else {
            done(nullptr);
          }
        });
      });
}

}  // namespace pkg_widgets
