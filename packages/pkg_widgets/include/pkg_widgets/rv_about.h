#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "pkg_core/logging.h"
#include "pkg_core/rv_build_version.h"
#include "pkg_core/rv_tracer_mixin.h"
#include "pkg_widgets/rv_license_registry.h"

class QListWidget;
class QPlainTextEdit;

namespace pkg_widgets {

class RVTooltip;

// The year of a build text: the part before the first "-" of its second
// blank-separated word ("Build 2026-11-01 - 12:41:56" gives "2026"); nothing
// for a text without a blank.
std::optional<QString> buildYear(const std::string& buildText);

// The maker's logo (22 pixels wide) that opens the About dialog of `title`.
// Its tooltip is "About <title>" in the current language. The build texts
// come from the RVBuildVersion provided above it, else the defaults.
class RVAbout : public QWidget, public pkg_core::RVTracerMixin {
  Q_OBJECT

 public:
  static constexpr char kLogo[] = ":/packages/pkg_widgets/assets/icons/tallismerrow.png";
  static constexpr int kLogoWidth = 22;

  explicit RVAbout(QString title, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  // What a click does: opens the About dialog (deleted when closed) and returns it.
  QDialog* onTap();

  // "About <title>" as the logo's tooltip reads it now.
  QString tooltipText() const;

  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class Logo;
  QString title_;
  Logo* logo_ = nullptr;
  RVTooltip* tooltip_ = nullptr;
  pkg_core::Logger log_{"RVAbout"};
};

// The About dialog: logo, title, "<build>, <revision>", the legal line
// "© <year> Tallis Merrow", and buttons to the licences page and to close.
class RVAboutDialog : public QDialog {
  Q_OBJECT

 public:
  RVAboutDialog(const QString& title, const pkg_core::RVBuildVersion& version, QWidget* parent);

  QString versionLine() const { return versionLine_; }
  QString legalLine() const { return legalLine_; }
  // Opens the licences page (deleted when closed) and returns it.
  QDialog* showLicenses();

 private:
  QString title_;
  QString versionLine_;
  QString legalLine_;
};

// The licences page: the packages on the left, the notices of the chosen one on the right.
class RVLicensePage : public QDialog {
  Q_OBJECT

 public:
  RVLicensePage(const QString& title, const QString& versionLine, const QString& legalLine,
                QWidget* parent);
  // The package names listed, in order of their first notice.
  const QStringList& packages() const { return packages_; }
  // The notices of `package`, as the page shows them when it is chosen.
  QString noticesOf(const QString& package) const;

 private:
  void fill();

  QListWidget* list_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  std::vector<RVLicenseEntry> entries_;
  QStringList packages_;
};

}  // namespace pkg_widgets
