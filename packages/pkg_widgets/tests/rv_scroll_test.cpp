#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "pkg_core_ui/color_extension.h"
#include "pkg_themes/rv_theme_model.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/rv_custom_scroll_behavior.h"
#include "pkg_widgets/rv_scroll_container.h"
#include "pkg_widgets/rv_scrollbar.h"
#include "platform_engine/testing.h"

namespace pkg_widgets {
namespace {

using namespace std::chrono_literals;

// A column of fixed height with a button and a selectable label at its top.
struct Content {
  QWidget* widget = new QWidget;
  QPushButton* button = new QPushButton("press");
  QLabel* selectable = new QLabel("select me");
  QLabel* plain = new QLabel("plain");
  int clicks = 0;

  explicit Content(int height) {
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(button);
    layout->addWidget(selectable);
    layout->addWidget(plain);
    layout->addStretch();
    selectable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    widget->setFixedHeight(height);
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
  }
};

class ScrollTest : public ::testing::Test {
 protected:
  ScrollTest() : timers(clock.asClock()) {}
  // Time passes a millisecond at a time, so timers started by timers keep their delays.
  void advance(std::chrono::milliseconds d) {
    for (auto i = 0ms; i < d; ++i) {
      clock.advance(1ms);
      timers.runDue();
    }
  }
  pkg_rate_limit::ManualClock clock;
  pkg_rate_limit::TimerQueue timers;
};

TEST_F(ScrollTest, TwoCallsWithin50msMakeTwoJumps) {
  Content content(2000);
  RVScrollContainer scroll(content.widget, std::nullopt, nullptr, &timers);
  scroll.resize(300, 400);
  scroll.show();
  QScrollBar* bar = scroll.verticalScrollBar();
  const int firstEnd = bar->maximum();
  ASSERT_GT(firstEnd, 0);

  scroll.doScrollToBottom();
  advance(20ms);
  scroll.doScrollToBottom();
  advance(29ms);
  EXPECT_EQ(bar->value(), 0);
  advance(1ms);
  EXPECT_EQ(bar->value(), firstEnd);
  // The content grows between the jumps: the second one reaches the new end.
  content.widget->setFixedHeight(3000);
  QApplication::sendPostedEvents();
  ASSERT_GT(bar->maximum(), firstEnd);
  advance(20ms);
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ScrollTest, ContainerGoneBeforeItsJumpIsHarmless) {
  auto scroll =
      std::make_unique<RVScrollContainer>(new QLabel("x"), std::nullopt, nullptr, &timers);
  scroll->doScrollToBottom();
  scroll.reset();
  advance(50ms);
  EXPECT_TRUE(timers.empty());
}

TEST_F(ScrollTest, PromptShowsPast500AndIsJudgedAgainEvery200) {
  Content content(5000);
  RVScrollContainer scroll(content.widget, std::nullopt, nullptr, &timers);
  scroll.resize(300, 400);
  scroll.show();
  QScrollBar* bar = scroll.verticalScrollBar();
  // value, shown afterwards
  const std::pair<int, bool> steps[] = {
      {150, false},  // moved less than 200: not judged
      {450, false},  // judged at 450: not past 500
      {600, false},  // only 150 since the last judgement
      {700, true},   // judged: past 500
      {550, true},   // 150 back: not judged
      {400, false},  // judged at 400
  };
  for (const auto& [value, shown] : steps) {
    bar->setValue(value);
    EXPECT_EQ(scroll.promptShown(), shown) << value;
  }
  bar->setValue(1200);
  ASSERT_TRUE(scroll.promptShown());
  // Pressing the prompt animates to the top, which hides it again.
  static_cast<QAbstractButton*>(scroll.scrollToTopPrompt())->click();
  EXPECT_TRUE(platform_engine::testing::waitUntil([&] { return bar->value() == 0; }));
  EXPECT_FALSE(scroll.promptShown());
}

// The prompt's circle stands out from the panel under it and its arrow from
// the circle (3:1) in both themes, measured from the drawn prompt; the dark
// theme's primary is the very grey of its log panel.
TEST_F(ScrollTest, ThePromptStandsOutOnThePanelOfBothThemes) {
  const struct {
    const char* theme;
    QColor primary, onPrimary, panel;
  } cases[] = {
      {"light", QColor(0x005CB2), Qt::white, Qt::white},
      {"dark", QColor(0x4A4A4A), Qt::white, QColor(0x4A4A4A)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    Content content(5000);
    RVScrollContainer scroll(content.widget, std::nullopt, nullptr, &timers);
    QPalette palette = scroll.palette();
    palette.setColor(QPalette::Highlight, c.primary);
    palette.setColor(QPalette::HighlightedText, c.onPrimary);
    palette.setColor(QPalette::Window, c.panel);
    scroll.setPalette(palette);
    scroll.resize(300, 400);
    scroll.show();
    scroll.verticalScrollBar()->setValue(1200);
    ASSERT_TRUE(scroll.promptShown());
    QWidget* prompt = scroll.scrollToTopPrompt();
    QImage shot;
    // Grown to its full size, the circle's left edge reaches the prompt's.
    ASSERT_TRUE(platform_engine::testing::waitUntil([&] {
      shot = scroll.grab(prompt->geometry()).toImage();
      return shot.pixelColor(2, shot.height() / 2) != c.panel;
    }));
    // ARDENTIS_TEST_SHOT_DIR keeps the prompt for a person to look at.
    if (const QByteArray dir = qgetenv("ARDENTIS_TEST_SHOT_DIR"); !dir.isEmpty()) {
      shot.save(QStringLiteral("%1/scroll-prompt-%2.png")
                    .arg(QString::fromLocal8Bit(dir), QLatin1String(c.theme)));
    }
    const QColor circle = shot.pixelColor(shot.width() / 5, shot.height() / 2);
    EXPECT_EQ(shot.pixelColor(0, 0), c.panel);
    EXPECT_GE(pkg_core_ui::ColorExtension::contrastRatio(circle, c.panel), 3.0);
    double arrow = 1;
    for (int y = shot.height() / 4; y < shot.height() * 3 / 4; ++y) {
      arrow = std::max(arrow, pkg_core_ui::ColorExtension::contrastRatio(
                                  shot.pixelColor(shot.width() / 2, y), circle));
    }
    EXPECT_GE(arrow, 3.0);
  }
}

void wheel(QWidget* target, int pixels) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(0, pixels), QPoint(0, pixels * 4),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

TEST(RVScrollContainerTest, BouncingPullsPastAnEndAndSpringsBackClampingDoesNot) {
  Content content(2000);
  RVScrollContainer scroll(content.widget, RVScrollPhysics::bouncing);
  scroll.resize(300, 400);
  scroll.show();
  QWidget* viewport = scroll.scrollView()->viewport();
  const QPoint origin = viewport->pos();
  QScrollBar* bar = scroll.verticalScrollBar();

  wheel(viewport, 40);  // up, at the top
  EXPECT_EQ(scroll.overscroll(), 20);
  EXPECT_EQ(viewport->pos(), origin + QPoint(0, 20));
  wheel(viewport, 40);  // further is harder
  EXPECT_GT(scroll.overscroll(), 20);
  EXPECT_LT(scroll.overscroll(), 40);
  for (int i = 0; i < 50; ++i) wheel(viewport, 120);
  EXPECT_LE(scroll.overscroll(), RVScrollContainer::kMaxOverscroll);
  EXPECT_TRUE(platform_engine::testing::waitUntil([&] { return scroll.overscroll() == 0; }));
  EXPECT_EQ(viewport->pos(), origin);
  EXPECT_EQ(bar->value(), 0);

  bar->setValue(bar->maximum());
  wheel(viewport, -40);  // down, at the bottom: pulled up
  EXPECT_LT(scroll.overscroll(), 0);
  EXPECT_TRUE(platform_engine::testing::waitUntil([&] { return scroll.overscroll() == 0; }));

  bar->setValue(500);
  wheel(viewport, 40);  // away from the ends: an ordinary scroll
  EXPECT_EQ(scroll.overscroll(), 0);
  EXPECT_LT(bar->value(), 500);

  scroll.setPhysics(RVScrollPhysics::clamping);
  bar->setValue(0);
  wheel(viewport, 40);
  EXPECT_EQ(scroll.overscroll(), 0);
  EXPECT_EQ(viewport->pos(), origin);
}

TEST(RVScrollbarTest, ReplacesTheAreasBarAndIsAlwaysShown) {
  QScrollArea area;
  auto* bar = new RVScrollbar(&area);
  EXPECT_EQ(area.verticalScrollBar(), bar);
  EXPECT_EQ(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// Measured from pixels, on the panel of either theme: with something to
// scroll the thumb stands out (3:1) from its track; with nothing to scroll
// the bar is all track, no thumb.
TEST(RVScrollbarTest, TheThumbStandsOutFromItsTrackAndShowsOnlyWhenThereIsSomethingToScroll) {
  const pkg_themes::RVThemeModel themes;
  struct Case {
    const char* what;
    int contentHeight;
    bool scrolls;
  };
  const Case cases[] = {{"content taller than the view", 2000, true},
                        {"content that fits", 100, false}};
  for (const bool dark : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(dark ? "dark, " : "light, ") + c.what);
      Content content(c.contentHeight);
      RVScrollContainer scroll(content.widget, std::nullopt);
      scroll.setPalette(pkg_themes::toPalette(dark ? themes.dark() : themes.light()));
      scroll.setAutoFillBackground(true);
      scroll.resize(300, 400);
      scroll.show();
      QScrollBar* bar = scroll.verticalScrollBar();
      EXPECT_TRUE(bar->isVisible());
      EXPECT_EQ(bar->maximum() > 0, c.scrolls);
      bar->setValue(0);
      const QImage shot =
          scroll.grab(QRect(bar->mapTo(&scroll, QPoint(0, 0)), bar->size())).toImage();
      // The thumb, when there is one, lies at the top; the track shows below it.
      const QColor track = shot.pixelColor(shot.width() / 2, shot.height() - 10);
      double strongest = 1;
      for (int y = 0; y < shot.height(); ++y) {
        strongest = std::max(strongest, pkg_core_ui::ColorExtension::contrastRatio(
                                            shot.pixelColor(shot.width() / 2, y), track));
      }
      if (c.scrolls) {
        EXPECT_GE(strongest, 3.0) << "on " << track.name().toStdString();
      } else {
        EXPECT_LT(strongest, 1.2) << "on " << track.name().toStdString();
      }
    }
  }
}

// The pointer stays where it is on the screen while the content moves under it.
void sendAt(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void send(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
  sendAt(target, type, target->mapToGlobal(local), buttons);
}

// Press, drag 150 pixels up in steps, release, all on `target`.
void drag(QWidget* target, QPoint from) {
  const QPoint start = target->mapToGlobal(from);
  sendAt(target, QEvent::MouseButtonPress, start, Qt::LeftButton);
  for (int dy = 10; dy <= 150; dy += 10) {
    sendAt(target, QEvent::MouseMove, start - QPoint(0, dy), Qt::LeftButton);
  }
  sendAt(target, QEvent::MouseButtonRelease, start - QPoint(0, 150), Qt::NoButton);
}

TEST(RVCustomScrollBehaviorTest, DragOnTheBackgroundScrollsButNotOnControlsOrText) {
  ASSERT_NE(RVCustomScrollBehavior::install(), nullptr);
  EXPECT_EQ(RVCustomScrollBehavior::install(), RVCustomScrollBehavior::install());
  Content content(3000);
  RVScrollContainer scroll(content.widget);
  scroll.resize(300, 400);
  scroll.show();
  QScrollBar* bar = scroll.verticalScrollBar();

  drag(content.plain, QPoint(5, 5));
  EXPECT_EQ(bar->value(), 150);

  bar->setValue(0);
  drag(content.selectable, QPoint(5, 5));
  EXPECT_EQ(bar->value(), 0);

  drag(content.button, QPoint(5, 5));
  EXPECT_EQ(bar->value(), 0);

  // A plain click on the button still clicks.
  send(content.button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  send(content.button, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
  EXPECT_EQ(content.clicks, 1);
  // A short wobble on the background is a click, not a drag.
  send(content.plain, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  send(content.plain, QEvent::MouseMove, QPoint(6, 6), Qt::LeftButton);
  send(content.plain, QEvent::MouseButtonRelease, QPoint(6, 6), Qt::NoButton);
  EXPECT_EQ(bar->value(), 0);
}

}  // namespace
}  // namespace pkg_widgets
