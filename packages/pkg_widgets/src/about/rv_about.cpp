#include "pkg_widgets/rv_about.h"

#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "pkg_core_ui/color_extension.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/pkg_widgets_text.h"
#include "pkg_widgets/rv_focus_ring.h"
#include "pkg_widgets/rv_license_registry.h"
#include "pkg_widgets/rv_monospace_font.h"
#include "pkg_widgets/rv_tooltip.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

namespace {

using pkg_core_ui::RVLocale;
using pkg_core_ui::RVLocalizations;

constexpr char kMaker[] = "Tallis Merrow";
constexpr int kDialogLogo = 48;
constexpr int kLicenceColumns = 80;
constexpr int kScrollBarRoom = 12;  // the theme's scroll bars are this wide

// The dialog's own buttons and headings, as the toolkit words them.
struct DialogTexts {
  QString viewLicenses;
  QString close;
  QString licenses;
};

DialogTexts dialogTexts(const QObject* context) {
  const RVLocalizations* scope = RVLocalizations::nearest(context);
  if (scope != nullptr && scope->locale().languageCode() == QLatin1String("nl")) {
    return {QStringLiteral("Licenties bekijken"), QStringLiteral("Sluiten"),
            QStringLiteral("Licenties")};
  }
  return {QStringLiteral("View licenses"), QStringLiteral("Close"), QStringLiteral("Licenses")};
}

// The kit's texts of the context, English where no scope serves them.
std::shared_ptr<const PkgWidgetsText> widgetsText(const QObject* context) {
  if (const RVLocalizations* scope = RVLocalizations::nearest(context)) {
    if (auto found = scope->findShared<PkgWidgetsText>()) return found;
  }
  return lookupPkgWidgetsText(RVLocale(QStringLiteral("en")));
}

// A dialog is a window of its own: the theme around its parent does not
// reach it by itself, so it takes it, and again when it changes; its scroll
// bars take the theme's rules too.
void followThemeAndLanguage(QDialog* dialog) {
  pkg_themes::RVThemeScope::watch(dialog, [dialog] {
    const auto theme = pkg_themes::RVThemeScope::of(dialog);
    pkg_themes::applyTheme(dialog, *theme);
    // Through the palette, not a style sheet, so every label keeps the theme's text colour.
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window,
                     pkg_themes::toQColor(theme->dialogTheme.backgroundColor.value_or(
                         theme->scaffoldBackgroundColor)));
    dialog->setPalette(palette);
    for (QScrollBar* bar : dialog->findChildren<QScrollBar*>()) {
      pkg_themes::applyScrollBarStyle(bar, *theme);
    }
  });
}

QLabel* plainLabel(const QString& text, QWidget* parent, int pixelSize, bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

QPixmap logoPixmap(int width, qreal ratio) {
  QPixmap logo(QString::fromLatin1(RVAbout::kLogo));
  if (logo.isNull()) return logo;
  QPixmap scaled = logo.scaledToWidth(static_cast<int>(width * ratio), Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(ratio);
  return scaled;
}

}  // namespace

std::optional<QString> buildYear(const std::string& buildText) {
  const std::string::size_type blank = buildText.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  std::string word = buildText.substr(blank + 1);
  word = word.substr(0, word.find(' '));
  return QString::fromStdString(word.substr(0, word.find('-')));
}

// The logo itself: a round ink under the pointer or focus, a click taps.
class RVAbout::Logo : public QWidget {
 public:
  Logo(RVAbout* about, QPixmap pixmap) : QWidget(about), about_(about), pixmap_(std::move(pixmap)) {
    setObjectName(QStringLiteral("aboutLogo"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedSize(pixmap_.isNull() ? QSize(kLogoWidth, kLogoWidth)
                                  : pixmap_.size() / pixmap_.devicePixelRatio());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    rvGuarded("RVAbout.paint", [&] {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      if (underMouse()) {
        QColor ink = palette().color(QPalette::WindowText);
        ink.setAlpha(28);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(rect());
      }
      if (!pixmap_.isNull()) painter.drawPixmap(0, 0, pixmap_);
      // The logo is all the room there is: the ring goes on its round face.
      if (about_->hasFocus()) paintFocusRing(painter, QRectF(rect()), width() / 2.0, ringInk());
    });
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      rvGuarded("RVAbout.tap", [&] { about_->onTap(); });
      return;
    }
    QWidget::mouseReleaseEvent(event);
  }

 private:
  // Black or white, whichever stands out (3:1) from more of what the ring
  // is drawn over: the logo's face all round, not the one spot of colour at
  // its top.
  QColor ringInk() const {
    if (pixmap_.isNull()) return palette().color(QPalette::WindowText);
    const QImage image = pixmap_.toImage();
    const QColor page = palette().color(QPalette::Window);
    const double ratio = pixmap_.devicePixelRatio();
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const double radius = (width() / 2.0 - 3) * ratio;  // where paintFocusRing strokes
    int blackReads = 0;
    int whiteReads = 0;
    constexpr int kSamples = 72;
    for (int i = 0; i < kSamples; ++i) {
      const double angle = 2 * M_PI * i / kSamples;
      const QPoint at = (centre + QPointF(std::cos(angle), std::sin(angle)) * radius).toPoint();
      if (!image.rect().contains(at)) continue;
      // A see-through pixel shows the page behind the logo.
      const QColor pixel = image.pixelColor(at);
      const double a = pixel.alphaF();
      const QColor under = QColor::fromRgbF(pixel.redF() * a + page.redF() * (1 - a),
                                            pixel.greenF() * a + page.greenF() * (1 - a),
                                            pixel.blueF() * a + page.blueF() * (1 - a));
      using pkg_core_ui::ColorExtension::contrastRatio;
      using pkg_core_ui::ColorExtension::kGraphicContrast;
      if (contrastRatio(Qt::black, under) >= kGraphicContrast) ++blackReads;
      if (contrastRatio(Qt::white, under) >= kGraphicContrast) ++whiteReads;
    }
    return whiteReads >= blackReads ? QColor(Qt::white) : QColor(Qt::black);
  }

  RVAbout* about_;
  QPixmap pixmap_;
};

RVAbout::RVAbout(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {
  setObjectName(QStringLiteral("about"));
  setFocusPolicy(Qt::TabFocus);
  logo_ = new Logo(this, logoPixmap(kLogoWidth, devicePixelRatioF()));
  tooltip_ = new RVTooltip([this] { return widgetsText(this)->about(title_); }, logo_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tooltip_);
  setFixedSize(sizeHint());
  if (parent != nullptr) RVLocalizations::watch(this, [this] { tooltip_->rebuild(); });
}

QString RVAbout::tooltipText() const { return tooltip_->text(); }

QSize RVAbout::sizeHint() const { return logo_->size(); }

void RVAbout::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  logo_->update();
}

void RVAbout::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  logo_->update();
}

void RVAbout::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    onTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

QDialog* RVAbout::onTap() {
  trace(log_);
  const pkg_core::RVBuildVersion* provided =
      pkg_state_management::RVProvider<pkg_core::RVBuildVersion>::maybeOf(this);
  // A child of the logo, so the dialog sits below the theme and the language
  // of the window (a window of its own all the same, modal over it).
  auto* dialog = new RVAboutDialog(title_, provided ? *provided : pkg_core::RVBuildVersion{}, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

RVAboutDialog::RVAboutDialog(const QString& title, const pkg_core::RVBuildVersion& version,
                             QWidget* parent)
    : QDialog(parent), title_(title) {
  setObjectName(QStringLiteral("aboutDialog"));
  versionLine_ = QString::fromStdString(version.build + ", " + version.revision);
  const std::optional<QString> year = buildYear(version.build);
  legalLine_ = year ? QStringLiteral("© %1 %2").arg(*year, QLatin1String(kMaker))
                    : QStringLiteral("© %1").arg(QLatin1String(kMaker));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 8);
  auto* row = new QHBoxLayout;
  row->setSpacing(24);
  auto* logo = new QLabel(this);
  logo->setPixmap(logoPixmap(kDialogLogo, devicePixelRatioF()));
  row->addWidget(logo, 0, Qt::AlignTop);
  auto* info = new QVBoxLayout;
  auto* name = plainLabel(title, this, 20, true);
  name->setObjectName(QStringLiteral("aboutTitle"));
  auto* versionLabel = plainLabel(versionLine_, this, 14);
  versionLabel->setObjectName(QStringLiteral("aboutVersion"));
  auto* legal = plainLabel(legalLine_, this, 12);
  legal->setObjectName(QStringLiteral("aboutLegal"));
  info->addWidget(name);
  info->addWidget(versionLabel);
  info->addSpacing(18);
  info->addWidget(legal);
  row->addLayout(info, 1);
  column->addLayout(row);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* licenses = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
  licenses->setObjectName(QStringLiteral("viewLicenses"));
  QPushButton* close = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("closeAbout"));
  connect(licenses, &QPushButton::clicked, this, [this] { showLicenses(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  followThemeAndLanguage(this);
  RVLocalizations::watch(this, [this, title, licenses, close] {
    const DialogTexts texts = dialogTexts(this);
    setWindowTitle(widgetsText(this)->about(title));
    licenses->setText(texts.viewLicenses);
    close->setText(texts.close);
  });
}

QDialog* RVAboutDialog::showLicenses() {
  auto* page = new RVLicensePage(title_, versionLine_, legalLine_, this);
  page->setAttribute(Qt::WA_DeleteOnClose);
  page->open();
  return page;
}

RVLicensePage::RVLicensePage(const QString& title, const QString& versionLine,
                             const QString& legalLine, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("licensePage"));
  auto* column = new QVBoxLayout(this);
  column->addWidget(plainLabel(title, this, 20, true), 0, Qt::AlignHCenter);
  column->addWidget(plainLabel(versionLine, this, 14), 0, Qt::AlignHCenter);
  column->addWidget(plainLabel(legalLine, this, 12), 0, Qt::AlignHCenter);

  auto* body = new QHBoxLayout;
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("licensePackages"));
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("licenseText"));
  text_->setReadOnly(true);
  // Licence texts are laid out for a fixed-width face (indented clauses, rules).
  // Its own spacing, too: the theme's letter spacing would widen every column.
  QFont face = RVMonospaceFont::font(13);
  face.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  text_->setFont(face);
  // The licences are laid out in lines of up to 80 columns: the text is that
  // wide, so none of them breaks in two; the few longer ones wrap.
  const double columns = QFontMetricsF(face).horizontalAdvance(QString(kLicenceColumns, 'M'));
  text_->setMinimumWidth(static_cast<int>(std::ceil(columns)) +
                         2 * static_cast<int>(std::ceil(text_->document()->documentMargin())) +
                         2 * text_->frameWidth() + kScrollBarRoom);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    text_->setPlainText(row >= 0 && row < packages_.size() ? noticesOf(packages_[row]) : QString());
  });
  body->addWidget(list_, 0);
  body->addWidget(text_, 1);
  column->addLayout(body, 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  followThemeAndLanguage(this);
  RVLocalizations::watch(this, [this, close] {
    const DialogTexts texts = dialogTexts(this);
    setWindowTitle(texts.licenses);
    close->setText(texts.close);
    fill();
  });
  // At first as large as list and text need, and no smaller than it was.
  resize(sizeHint().expandedTo(QSize(720, 480)));
}

// The list and the notices in the page's language; the chosen row stays.
void RVLicensePage::fill() {
  const RVLocalizations* scope = RVLocalizations::nearest(this);
  const int row = std::max(0, list_->currentRow());
  entries_ = RVLicenseRegistry::licenses(scope ? scope->locale() : RVLocale(QStringLiteral("en")));
  packages_.clear();
  for (const RVLicenseEntry& entry : entries_) {
    for (const QString& package : entry.packages) {
      if (!packages_.contains(package)) packages_.append(package);
    }
  }
  const QSignalBlocker quiet(list_);
  list_->clear();
  list_->addItems(packages_);
  // Every name shows whole, in every language: the list is as wide as its
  // longest one ("Logo en blokkenstapelanimatie"), and no wider: the rest
  // goes to the licence text.
  list_->setFixedWidth(list_->sizeHintForColumn(0) + 2 * list_->frameWidth() +
                       list_->verticalScrollBar()->sizeHint().width() + 8);
  if (packages_.isEmpty()) return;
  list_->setCurrentRow(std::min(row, static_cast<int>(packages_.size()) - 1));
  text_->setPlainText(noticesOf(packages_[list_->currentRow()]));
}

QString RVLicensePage::noticesOf(const QString& package) const {
  QStringList notices;
  for (const RVLicenseEntry& entry : entries_) {
    if (entry.packages.contains(package)) notices.append(entry.text);
  }
  const QString rule = QStringLiteral("\n\n") + QString(40, QChar(0x2500)) + QStringLiteral("\n\n");
  return notices.join(rule);
}

}  // namespace pkg_widgets
