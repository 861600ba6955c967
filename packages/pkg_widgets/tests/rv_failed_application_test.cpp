/*
 * Checks the screen shown when the program cannot start: how its message becomes rich text, which
 * links may be opened, and whether everything on it can be read. The message is escaped and its
 * addresses are turned into links first; a clicked link is then tested again by isOpenable before
 * it reaches the callback. The layout is checked at several window widths and the colours are
 * measured from a grab of the screen.
 */
#include "pkg_widgets/rv_failed_application.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <functional>
#include <vector>

#include "pkg_core_ui/color_extension.h"

namespace pkg_widgets {
namespace {

// Expects both parts to be escaped already. One arg call with two values fills both places in a
// single pass, so a percent sign in an address is not taken for a placeholder.
QString link(const QString& target, const QString& text) {
  return QStringLiteral("<a href=\"%1\" style=\"color:#FFEB3B\">%2</a>").arg(target, text);
}

TEST(RVFailedApplicationTest, MessageIsEscapedAndOnlyWebAndMailAddressesBecomeLinks) {
  // The full stop and comma after an address stay outside its link. An address ends at a quote or
  // an angle bracket, so what follows is escaped as text and cannot add an attribute or a tag.
  // Within an address & becomes &amp; in both target and text. A www address gets https in its
  // target only.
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
  // The callback takes the place of really opening an address, so the test can record what would
  // have been opened.
  RVFailedApplication screen("KORVO vantor", "Get it at https://example.com", nullptr,
                             [&](const QUrl& url) { opened.push_back(url); });
  QLabel* message = screen.messageLabel();
  EXPECT_EQ(message->textFormat(), Qt::RichText);
  EXPECT_TRUE(message->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
  // Emitting the label's signal stands for a click on a link. It passes any string, so the second
  // call shows that the handler itself filters and does not rely on which links the message
  // contains.
  emit message->linkActivated("https://example.com");
  emit message->linkActivated("javascript:alert(1)");
  // Stops the test before opened[0] is read from an empty list.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl("https://example.com"));
  EXPECT_EQ(screen.findChild<QLabel*>("failedTitle")->text(), "KORVO vantor");
  EXPECT_EQ(screen.findChild<QWidget*>("failedBox")->palette().color(QPalette::Window),
            QColor(0xCF, 0x19, 0x0B));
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
    // heightForWidth is the height the wrapped text needs at the width the layout really gave; a
    // smaller label would lose its last line.
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << width;
    // Being taller than two lines proves that the text did wrap; on a single line the check above
    // would say little.
    EXPECT_GT(label->height(), 2 * label->fontMetrics().lineSpacing()) << width;
    // The width is capped, so on a 1920-pixel window the lines stay short enough to read and do
    // not run across the screen.
    EXPECT_LE(label->width(), 560) << width;
  }
}

// The strongest contrast against `background` of the pixels in `area` that
// `counts` accepts: the ink of what is drawn there.
double inkContrast(const QImage& image, const QRect& area, const QColor& background,
                   const std::function<bool(const QColor&)>& counts = nullptr) {
  // 1 is the lowest possible ratio. It is also the result when the area is empty or no pixel is
  // accepted, so text that was not drawn fails a limit of 4.5.
  double best = 1;
  // Clipped to the image, because a pixel outside it has no valid colour.
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (counts && !counts(pixel)) continue;
      best = std::max(best, pkg_core_ui::ColorExtension::contrastRatio(pixel, background));
    }
  }
  return best;
}

// The title on its bar, the message and its links on the red box each read
// at 4.5:1, measured from the drawn screen.
TEST(RVFailedApplicationTest, TitleMessageAndLinksReadOnTheirBackgrounds) {
  RVFailedApplication screen("KORVO vantor",
                             "The SQL connector is missing: get it from https://example.com/sql");
  screen.resize(900, 500);
  screen.show();
  const QImage shot = screen.grab().toImage();
  // ARDENTIS_TEST_SHOT_DIR keeps the screen for a person to look at.
  if (const QByteArray dir = qgetenv("ARDENTIS_TEST_SHOT_DIR"); !dir.isEmpty()) {
    shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/failed-start.png"));
  }
  // mapTo gives the place within the screen widget, which is also the place in the grab as long as
  // one unit of the widget is one pixel of the image.
  auto areaOf = [&](const QWidget* w) { return QRect(w->mapTo(&screen, QPoint(0, 0)), w->size()); };
  const QWidget* bar = screen.findChild<QWidget*>("failedAppBar");
  const QWidget* box = screen.findChild<QWidget*>("failedBox");
  const QLabel* title = screen.findChild<QLabel*>("failedTitle");
  ASSERT_TRUE(bar && box && title);
  // Two pixels in from the corner is past a thin edge and before the content, so it gives the
  // plain background.
  const QColor barColour = shot.pixelColor(areaOf(bar).topLeft() + QPoint(2, 2));
  const QColor boxColour = shot.pixelColor(areaOf(box).topLeft() + QPoint(2, 2));
  // Message and links share one label, so each ink is picked out by colour. The link colour
  // #FFEB3B has a blue of 59 and passes only this filter; white passes only the next, and the red
  // box passes neither. Measured together, the stronger white would hide a link that cannot be
  // read.
  const auto yellow = [](const QColor& c) {
    return c.red() > 160 && c.green() > 160 && c.blue() < 140;
  };
  const auto white = [](const QColor& c) { return c.blue() > 200; };
  // The title needs no filter, since it is the one text in its area.
  const struct {
    const char* what;
    QRect area;
    QColor background;
    std::function<bool(const QColor&)> counts;
  } cases[] = {
      {"title", areaOf(title), barColour, nullptr},
      {"message", areaOf(screen.messageLabel()), boxColour, white},
      {"link", areaOf(screen.messageLabel()), boxColour, yellow},
  };
  for (const auto& c : cases) {
    EXPECT_GE(inkContrast(shot, c.area, c.background, c.counts), 4.5) << c.what;
  }
}

}  // namespace
}  // namespace pkg_widgets
