/*
 * Builds the page shown when an application has failed: a bar with the title above a centred red
 * box with the message. The message is plain text; messageHtml escapes it and turns web and mail
 * addresses into links. A click on a link goes through openLink, which checks the address again
 * and hands it to the given opener or, without one, to launchUrl. The label gets a fixed size from
 * sizeMessage, which runs once at construction and again when its font or style changes.
 */
#include "pkg_widgets/rv_failed_application.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

#include "pkg_core/logging.h"
#include "url_launch.h"

namespace pkg_widgets {

namespace {

// The toolkit's default primary colour (2196F3) and the red F44336, each
// deepened to the nearest shade on which the white title and message and
// the yellow links read at 4.5:1.
const QColor kAppBar(0x0B, 0x78, 0xCF);
const QColor kBox(0xCF, 0x19, 0x0B);
constexpr char kLinkColour[] = "#FFEB3B";
constexpr int kAppBarHeight = 56;
constexpr int kBoxPadding = 16;
constexpr int kMaxMessageWidth = 560;

const pkg_core::Logger& log() {
  static const pkg_core::Logger logger("RVFailedApplication");
  return logger;
}

// Web addresses with their scheme or starting with "www.", and e-mail
// addresses. Addresses stop at blanks, quotes and angle brackets.
const QRegularExpression& addressPattern() {
  // Compiled once, at first use. The group that took part, web or mail, tells messageHtml what
  // kind of address it found.
  static const QRegularExpression pattern(
      QStringLiteral(
          R"((?<web>\b(?:https?://|www\.)[^\s<>"']+))"
          R"(|(?<mail>\b[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}))"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

// A sentence's full stop or closing bracket after an address is not part of it.
QString withoutTrailingPunctuation(const QString& address) {
  // Cuts one character at a time, so an address followed by a bracket and a full stop loses both.
  QString out = address;
  while (!out.isEmpty() && QStringLiteral(".,;:!?)]}").contains(out.back())) out.chop(1);
  return out;
}

// Escapes first and adds the line breaks after; the other way round the tags themselves would be
// escaped and shown as text.
QString escapedText(const QString& text) {
  return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

}  // namespace

// Walks through the matches, writing the plain text before each one and then the link.
QString RVFailedApplication::messageHtml(const QString& message) {
  QString html;
  // Index of the first character not yet written.
  qsizetype at = 0;
  auto it = addressPattern().globalMatch(message);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    // A group that took no part in the match has start -1.
    const bool web = match.capturedStart(QStringLiteral("web")) >= 0;
    const QString address = withoutTrailingPunctuation(match.captured(0));
    if (address.isEmpty()) continue;
    QString target = address;
    if (web && address.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
      target = QStringLiteral("https://") + address;
    } else if (!web) {
      target = QStringLiteral("mailto:") + address;
    }
    // Skipping leaves the index where it was, so the refused address comes out as plain text with
    // the next piece.
    if (!isOpenable(QUrl(target, QUrl::StrictMode))) continue;
    html += escapedText(message.mid(at, match.capturedStart() - at));
    // All values go in with one arg call. An address may hold an escape such as %3C, and chained
    // calls would take its %3 for a place marker.
    html += QStringLiteral("<a href=\"%1\" style=\"color:%2\">%3</a>")
                .arg(target.toHtmlEscaped(), QLatin1String(kLinkColour), address.toHtmlEscaped());
    // Moves on by the trimmed address, not by the whole match, so the punctuation cut off is
    // written as plain text. A match of 20 characters at 4 that ends in a full stop gives 4 + 19 =
    // 23, the index of that full stop.
    at = match.capturedStart() + address.size();
  }
  html += escapedText(message.mid(at));
  return html;
}

// Lets through mail addresses with a path and web addresses with a host. Any other scheme, such as
// file, is refused.
bool RVFailedApplication::isOpenable(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

// The opener may be empty; openLink then uses launchUrl.
RVFailedApplication::RVFailedApplication(const QString& title, const QString& message,
                                         QWidget* parent, UrlOpener opener)
    : QWidget(parent), title_(title), opener_(std::move(opener)) {
  setWindowTitle(title);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* appBar = new QWidget(this);
  appBar->setObjectName(QStringLiteral("failedAppBar"));
  appBar->setAutoFillBackground(true);
  QPalette barPalette = appBar->palette();
  barPalette.setColor(QPalette::Window, kAppBar);
  barPalette.setColor(QPalette::WindowText, Qt::white);
  appBar->setPalette(barPalette);
  appBar->setFixedHeight(kAppBarHeight);
  auto* barRow = new QHBoxLayout(appBar);
  barRow->setContentsMargins(16, 0, 16, 0);
  auto* titleLabel = new QLabel(title, appBar);
  titleLabel->setObjectName(QStringLiteral("failedTitle"));
  // A title that looks like markup is shown as it is, as QLabel would otherwise guess the format.
  titleLabel->setTextFormat(Qt::PlainText);
  QFont titleFont = titleLabel->font();
  titleFont.setPixelSize(20);
  titleFont.setWeight(QFont::Medium);
  titleLabel->setFont(titleFont);
  // Its own look, whatever style sheet an embedding window carries.
  titleLabel->setStyleSheet(QStringLiteral("color: white;"));
  barRow->addWidget(titleLabel);
  barRow->addStretch();
  column->addWidget(appBar);

  auto* body = new QWidget(this);
  auto* centre = new QVBoxLayout(body);
  auto* box = new QWidget(body);
  box->setObjectName(QStringLiteral("failedBox"));
  box->setAutoFillBackground(true);
  QPalette boxPalette = box->palette();
  boxPalette.setColor(QPalette::Window, kBox);
  boxPalette.setColor(QPalette::WindowText, Qt::white);
  boxPalette.setColor(QPalette::Text, Qt::white);
  boxPalette.setColor(QPalette::Link, QColor(QLatin1String(kLinkColour)));
  box->setPalette(boxPalette);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding);
  message_ = new QLabel(box);
  message_->setObjectName(QStringLiteral("failedMessage"));
  // Rich text only for the links: messageHtml escapes everything else.
  message_->setTextFormat(Qt::RichText);
  message_->setText(messageHtml(message));
  message_->setWordWrap(true);
  message_->setStyleSheet(QStringLiteral("color: white;"));
  message_->installEventFilter(this);
  // Keeps the unescaped message, because sizeMessage measures its lines without tags. It has to be
  // set before the first call.
  messageText_ = message;
  sizeMessage();
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                    Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // The label must not open links by itself, or they would pass by the check in openLink.
  message_->setOpenExternalLinks(false);
  connect(message_, &QLabel::linkActivated, this, [this](const QString& link) { openLink(link); });
  boxLayout->addWidget(message_);
  centre->addStretch();
  // The alignment keeps the box at its own width instead of stretching it over the page.
  centre->addWidget(box, 0, Qt::AlignHCenter);
  centre->addStretch();
  column->addWidget(body, 1);
}

// As wide as its longest line, up to a readable measure (longer lines wrap),
// and as tall as its text at that width: a centred box gets the label's size
// hint, which does not follow the wrapping by itself.
void RVFailedApplication::sizeMessage() {
  const QFontMetrics metrics(message_->font());
  int widest = 0;
  for (const QString& line : messageText_.split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  // Two pixels to spare keep the longest line from wrapping: 300 gives 302, while 900 is held to
  // 560.
  const int width = std::min(widest + 2, kMaxMessageWidth);
  message_->setFixedWidth(width);
  message_->setFixedHeight(message_->heightForWidth(width));
}

bool RVFailedApplication::eventFilter(QObject* watched, QEvent* event) {
  if (watched == message_ &&
      (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
    // Another font changes both the widest line and the height, so the fixed size has to be worked
    // out again.
    sizeMessage();
  }
  return QWidget::eventFilter(watched, event);
}

// Refused addresses and failures end up in the log, and the page stays as it is.
void RVFailedApplication::openLink(const QString& link) {
  const QUrl url(link, QUrl::StrictMode);
  if (!isOpenable(url)) {
    log().warning("Not opening " + link.toStdString());
    return;
  }
  // An exception from the opener must not leave this function, as it is called from a Qt signal.
  try {
    if (opener_) {
      opener_(url);
      return;
    }
    launchUrl(url, "RVFailedApplication");
  } catch (const std::exception& e) {
    log().severe("Opening " + link.toStdString() + " failed", e.what());
  }
}

}  // namespace pkg_widgets
