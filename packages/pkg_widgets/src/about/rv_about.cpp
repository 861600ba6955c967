#include "pkg_widgets/rv_about.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "pkg_core_ui/rv_localizations.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_widgets/pkg_widgets_text.h"
#include "pkg_widgets/rv_license_registry.h"

namespace pkg_widgets {

namespace {

using pkg_core_ui::RVLocale;
using pkg_core_ui::RVLocalizations;

constexpr char kMaker[] = "Tallis Merrow";
constexpr int kDialogLogo = 48;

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

RVAbout::RVAbout(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {
  setObjectName(QStringLiteral("about"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  logo_ = logoPixmap(kLogoWidth, devicePixelRatioF());
  setFixedSize(sizeHint());
  auto retranslate = [this] { setToolTip(widgetsText(this)->about(title_)); };
  if (parent != nullptr) {
    RVLocalizations::watch(this, retranslate);
  } else {
    retranslate();
  }
}

QSize RVAbout::sizeHint() const {
  if (logo_.isNull()) return QSize(kLogoWidth, kLogoWidth);
  return (logo_.size() / logo_.devicePixelRatio());
}

void RVAbout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (underMouse() || hasFocus()) {
    // The ink of a pressable surface: a faint round highlight.
    QColor ink = palette().color(QPalette::WindowText);
    ink.setAlpha(28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(rect());
  }
  if (!logo_.isNull()) painter.drawPixmap(0, 0, logo_);
}

void RVAbout::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    onTap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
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
  auto* dialog =
      new RVAboutDialog(title_, provided ? *provided : pkg_core::RVBuildVersion{}, window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

RVAboutDialog::RVAboutDialog(const QString& title, const pkg_core::RVBuildVersion& version,
                             QWidget* parent)
    : QDialog(parent), title_(title) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(widgetsText(parent)->about(title));
  versionLine_ = QString::fromStdString(version.build + ", " + version.revision);
  const std::optional<QString> year = buildYear(version.build);
  legalLine_ = year ? QStringLiteral("© %1 %2").arg(*year, QLatin1String(kMaker))
                    : QStringLiteral("© %1").arg(QLatin1String(kMaker));
  const DialogTexts texts = dialogTexts(parent);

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
  QPushButton* licenses = buttons->addButton(texts.viewLicenses, QDialogButtonBox::ActionRole);
  licenses->setObjectName(QStringLiteral("viewLicenses"));
  QPushButton* close = buttons->addButton(texts.close, QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("closeAbout"));
  connect(licenses, &QPushButton::clicked, this, [this] { showLicenses(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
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
  const DialogTexts texts = dialogTexts(parent);
  setWindowTitle(texts.licenses);
  resize(720, 480);
  auto* column = new QVBoxLayout(this);
  column->addWidget(plainLabel(title, this, 20, true), 0, Qt::AlignHCenter);
  column->addWidget(plainLabel(versionLine, this, 14), 0, Qt::AlignHCenter);
  column->addWidget(plainLabel(legalLine, this, 12), 0, Qt::AlignHCenter);

  auto* body = new QHBoxLayout;
  auto* list = new QListWidget(this);
  list->setObjectName(QStringLiteral("licensePackages"));
  auto* text = new QPlainTextEdit(this);
  text->setObjectName(QStringLiteral("licenseText"));
  text->setReadOnly(true);
  entries_ = RVLicenseRegistry::licenses();
  for (const RVLicenseEntry& entry : entries_) {
    for (const QString& package : entry.packages) {
      if (!packages_.contains(package)) packages_.append(package);
    }
  }
  list->addItems(packages_);
  connect(list, &QListWidget::currentTextChanged, this,
          [this, text](const QString& package) { text->setPlainText(noticesOf(package)); });
  body->addWidget(list, 1);
  body->addWidget(text, 2);
  column->addLayout(body, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(texts.close, QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  if (!packages_.isEmpty()) list->setCurrentRow(0);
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
