#include "pkg_widgets/rv_failed_application.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <vector>

namespace pkg_widgets {
namespace {

QString link(const QString& target, const QString& text) {
  return QStringLiteral("<a href=\"%1\" style=\"color:#FFEB3B\">%2</a>").arg(target, text);
}

TEST(RVFailedApplicationTest, MessageIsEscapedAndOnlyWebAndMailAddressesBecomeLinks) {
  const std::pair<QString, QString> cases[] = {
      {"The SQL connector is missing", "The SQL connector is missing"},
      {"Install it from https://example.com/get.",
       "Install it from " + link("https://example.com/get", "https://example.com/get") + "."},
      {"Ask admin@example.org, please",
       "Ask " + link("mailto:admin@example.org", "admin@example.org") + ", please"},
      {"see www.example.com", "see " + link("https://www.example.com", "www.example.com")},
      {"<b>bold</b> & <script>alert(1)</script>",
       "&lt;b&gt;bold&lt;/b&gt; &amp; &lt;script&gt;alert(1)&lt;/script&gt;"},
      {"javascript:alert(1) ftp://host/x file:///etc/passwd",
       "javascript:alert(1) ftp://host/x file:///etc/passwd"},
      {"http://a.com/?q=<img src=x>",
       link("http://a.com/?q=", "http://a.com/?q=") + "&lt;img src=x&gt;"},
      {"https://e.com/\"onmouseover=\"x",
       link("https://e.com/", "https://e.com/") + "&quot;onmouseover=&quot;x"},
      {"http://a.com/?x=1&y=2", link("http://a.com/?x=1&amp;y=2", "http://a.com/?x=1&amp;y=2")},
      {"apt install x\nthen restart", "apt install x<br>then restart"},
  };
  for (const auto& [message, html] : cases) {
    EXPECT_EQ(RVFailedApplication::messageHtml(message), html) << message.toStdString();
  }
}

TEST(RVFailedApplicationTest, OnlyWebAndMailLinksOpen) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com", true},
      {"http://example.com/x", true},
      {"mailto:a@b.org", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com", false},
      {"http://", false},
      {"mailto:", false},
  };
  for (auto [url, openable] : cases) {
    EXPECT_EQ(RVFailedApplication::isOpenable(QUrl(QString::fromLatin1(url))), openable) << url;
  }
  std::vector<QUrl> opened;
  RVFailedApplication screen("KORVO vantor", "Get it at https://example.com", nullptr,
                             [&](const QUrl& url) { opened.push_back(url); });
  QLabel* message = screen.messageLabel();
  EXPECT_EQ(message->textFormat(), Qt::RichText);
  EXPECT_TRUE(message->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
  emit message->linkActivated("https://example.com");
  emit message->linkActivated("javascript:alert(1)");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl("https://example.com"));
  EXPECT_EQ(screen.findChild<QLabel*>("failedTitle")->text(), "KORVO vantor");
  EXPECT_EQ(screen.findChild<QWidget*>("failedBox")->palette().color(QPalette::Window),
            QColor(0xF4, 0x43, 0x36));
}

// The message box is as tall as its wrapped text at every window width: the
// last line is never cut off.
TEST(RVFailedApplicationTest, TheMessageKeepsAllItsLinesAtAnyWidth) {
  const QString message =
      "The program needs the SQL connector, which is not installed on this computer. Install "
      "it with the package manager, then start the program again. Questions go to "
      "support@example.org or see https://example.com/install for the steps.";
  for (const int width : {640, 800, 1280, 1920}) {
    RVFailedApplication screen("KORVO vantor", message);
    screen.resize(width, 720);
    screen.show();
    QLabel* label = screen.messageLabel();
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << width;
    EXPECT_GT(label->height(), 2 * label->fontMetrics().lineSpacing()) << width;
    EXPECT_LE(label->width(), 560) << width;
  }
}

}  // namespace
}  // namespace pkg_widgets
