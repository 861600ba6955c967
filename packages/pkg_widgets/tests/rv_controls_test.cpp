/*
 * Checks the labels, buttons, tooltips, borders and texts through their accessors, through events
 * sent by hand and through the pixels they draw. Tables of cases hold the rules for what is shown,
 * and grabbed images are measured with contrastRatio where a colour has to be readable. Tests that
 * depend on a theme or language install a scope on a root widget before they build the control
 * under it. Tests of keyboard focus show their window and make it active first, since hasFocus()
 * stays false in an inactive one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "pkg_core_ui/color_extension.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_themes/rv_theme_model.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/pkg_widgets_text.h"
#include "pkg_widgets/rv_border_container.h"
#include "pkg_widgets/rv_border_decoration.h"
#include "pkg_widgets/rv_check_box.h"
#include "pkg_widgets/rv_disabled.h"
#include "pkg_widgets/rv_filled_button.h"
#include "pkg_widgets/rv_icon_button.h"
#include "pkg_widgets/rv_label.h"
#include "pkg_widgets/rv_nothing.h"
#include "pkg_widgets/rv_text.h"
#include "pkg_widgets/rv_tooltip.h"
#include "platform_engine/testing.h"

namespace pkg_widgets {
namespace {

using pkg_core_ui::ViewType;

// The string is captured by value, so the returned function stays valid after the argument is
// gone, as when it is kept in a table of cases.
RVTextFn fixed(const QString& s) {
  return [s] { return s; };
}

// A widget that paints itself black.
class Ink : public QWidget {
 protected:
  // Solid black on a white ground turns opacity into a number: at half opacity a pixel comes out
  // near 128, at a quarter near 191.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

TEST(RVLabelTest, ViewsByType) {
  struct Case {
    ViewType type;
    QString text;
    RVLabel::Shown shown;
    QString shownText;  // for text views
  };
  // The type decides first: list and orderLine show nothing whatever the text says. In the other
  // types here the content decides between swatch, tree and text, and text comes out in capitals.
  // The double hyphen of the last row becomes one U+00AD, the soft hyphen, which marks a place
  // where a line may break.
  const Case cases[] = {
      {ViewType::list, "anything", RVLabel::Shown::nothing, ""},
      {ViewType::orderLine, "anything", RVLabel::Shown::nothing, ""},
      {ViewType::form, "hello", RVLabel::Shown::text, "HELLO"},
      {ViewType::form, "#FF0000", RVLabel::Shown::swatch, ""},
      {ViewType::form, "#ABC", RVLabel::Shown::nothing, ""},  // looks hex, does not parse
      {ViewType::form, "[1, 2]", RVLabel::Shown::jsonTree, ""},
      {ViewType::form, "{not json}", RVLabel::Shown::text, "{NOT JSON}"},
      {ViewType::tile, "#00FF00", RVLabel::Shown::swatch, ""},
      {ViewType::table, "plain", RVLabel::Shown::text, "PLAIN"},
      {ViewType::grid, "a--b", RVLabel::Shown::text, QString("A") + QChar(0xAD) + "B"},
  };
  for (const Case& c : cases) {
    RVLabel label({}, fixed(c.text), c.type);
    EXPECT_EQ(label.shown(), c.shown) << c.text.toStdString();
    if (c.shown == RVLabel::Shown::text) {
      auto* text = label.findChild<RVText*>();
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text(), c.shownText);
    }
    // Showing nothing still means having a view, so view() can be used here, but with no size it
    // takes up no room.
    if (c.shown == RVLabel::Shown::nothing) {
      EXPECT_EQ(label.view()->size(), QSize(0, 0));
    }
  }
}

TEST(RVLabelTest, SwatchIsAnEighteenPixelBoxInTheColour) {
  RVLabel label({}, fixed("#FF0000"), ViewType::form);
  auto* box = label.findChild<RVDecoratedBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size(), QSize(18, 18));
  // The colour comes from the label's text, while the black border, its width and the corner
  // radius are fixed parts of the swatch.
  EXPECT_EQ(box->boxStyle().color, QColor(Qt::red));
  EXPECT_EQ(box->boxStyle().borderColor, QColor(Qt::black));
  EXPECT_EQ(box->boxStyle().borderWidth, 2);
  EXPECT_EQ(box->boxStyle().topLeft, 2.5);
}

TEST(RVLabelTest, JsonArrayBecomesOneKeyNamedArray) {
  RVLabel label({}, fixed("[1, 2]"), ViewType::form);
  auto* tree = label.findChild<QTreeWidget*>();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  // A bare array has no key of its own, so it is filed under "array" and its two elements become
  // the children of that item.
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "array");
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
  // Pairs keep the order of the source, "b" before "a", which a sorted map would lose. Values
  // arrive as strings, the number 1 as "1". Text that does not parse is kept whole under the key
  // "error".
  EXPECT_EQ(RVLabel::toMap("{\"b\": 1, \"a\": \"x\"}"),
            (std::vector<std::pair<std::string, std::string>>{{"b", "1"}, {"a", "x"}}));
  EXPECT_EQ(RVLabel::toMap("{broken"),
            (std::vector<std::pair<std::string, std::string>>{{"error", "{broken"}}));
}

TEST(RVLabelTest, TileTextIsShortenedAndFaded) {
  // 70 characters of JSON without separators to space out.
  const QString long70 = "{\"k\":\"" + QString(62, 'v') + "\"}";
  // Six characters open the object, 62 follow as the value and two close it. The blank after the
  // colon makes 71, past the limit of 64.
  ASSERT_EQ(long70.size(), 70);
  // 61 characters that grow to exactly 64 with the blanks.
  const QString exact = "{\"a\":\"" + QString(24, 'x') + "\",\"b\":\"" + QString(22, 'y') + "\"}";
  // The limit counts the text after blanks are added. The first value grows to 71 characters and
  // is cut to 64 plus three dots; the second grows by three blanks, from 61 to 64, and stays
  // whole. A test at 64 or more instead of above 64 would wrongly cut the second.
  const std::pair<QString, QString> cases[] = {
      {long70, ("{\"K\": \"" + QString(62, 'V') + "\"}").left(64) + "..."},
      {exact, "{\"A\": \"" + QString(24, 'X') + "\", \"B\": \"" + QString(22, 'Y') + "\"}"},
      // Upper-cased literals no longer decode: no blanks are added.
      {"{\"a\":true,\"b\":\"c\"}", "{\"A\":TRUE,\"B\":\"C\"}"},
      {"plain", "PLAIN"},
  };
  // Guards the table itself: if this expected text were not exactly 64 long, its row would no
  // longer test the edge.
  ASSERT_EQ(cases[1].second.size(), 64);
  for (const auto& [value, shown] : cases) {
    EXPECT_EQ(RVLabel::shorten(value), shown) << value.toStdString();
  }
  RVLabel tile({}, fixed(long70), ViewType::tile);
  auto* text = tile.findChild<RVText*>();
  ASSERT_NE(text, nullptr);
  // Shortening limits the characters, not the pixels, so the tile also holds its text to one line
  // of fixed width and fades what runs over.
  EXPECT_TRUE(text->params().fade);
  EXPECT_EQ(text->params().maxLines, 1);
  EXPECT_EQ(text->width(), RVLabel::kTileWidth);
}

TEST(RVLabelTest, TextsFollowTheLanguageOfTheirSubtree) {
  QWidget host;
  // The scope goes onto the host before the first lookup, because PkgWidgetsText::of searches from
  // the host for its texts.
  auto* scope = pkg_core_ui::RVLocalizations::install(&host, pkg_core_ui::RVLocale("en", "US"),
                                                      {PkgWidgetsText::delegate()});
  auto* layout = new QVBoxLayout(&host);
  // The text is a function and not a string, so it can be asked again after a change of language.
  // It refers to host, which outlives the label and button laid out in it.
  const RVTextFn about = [&host] { return PkgWidgetsText::of(&host).about("x"); };
  auto* label = new RVLabel({}, about, ViewType::form);
  auto* button = new RVFilledButton({.label = about, .tooltip = fixed("tip")});
  layout->addWidget(label);
  layout->addWidget(button);
  host.show();
  // Taken before the locale changes; asked for later, it would be Dutch as well and the comparison
  // would prove nothing.
  const QString english = PkgWidgetsText::of(&host).about("x").toUpper();
  EXPECT_EQ(label->findChild<RVText*>()->text(), english);
  scope->setLocale(pkg_core_ui::RVLocale("nl", "NL"));
  const QString dutch = PkgWidgetsText::of(&host).about("x").toUpper();
  // If both languages gave the same text, the two checks below would pass even for controls that
  // never updated.
  ASSERT_NE(dutch, english);
  EXPECT_EQ(label->findChild<RVText*>()->text(), dutch);
  EXPECT_EQ(button->findChild<RVText*>()->text(), dutch);
}

TEST(RVDisabledTest, NestedDisabledDimsOnceAndBlocksInput) {
  auto* ink = new Ink;
  auto* inner = new RVDisabled(true, ink);
  RVDisabled outer(true, inner);
  outer.resize(20, 20);
  // ownOpacity is what a wrapper applies itself, effectiveOpacity what results with its ancestors.
  // The outer one dims by 0.5 and the inner one adds 1.0, so the inner content ends at 0.5 * 1.0 =
  // 0.5.
  EXPECT_DOUBLE_EQ(outer.ownOpacity(), 0.5);
  EXPECT_DOUBLE_EQ(inner->ownOpacity(), 1.0);
  EXPECT_DOUBLE_EQ(inner->effectiveOpacity(), 0.5);

  // Drawn like a single disabled wrapper: half grey on white, not a quarter.
  const auto grey = [](QWidget& w) {
    // The white ground must be filled in first, because the image starts uninitialised and the
    // half-transparent black is blended with what is there.
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    w.render(&image);
    return qGray(image.pixel(10, 10));
  };
  RVDisabled single(true, new Ink);
  single.resize(20, 20);
  // Comparing with a single wrapper makes this independent of rounding; the check against 128 then
  // rules out that both are wrong in the same way.
  EXPECT_EQ(grey(outer), grey(single));
  EXPECT_NEAR(grey(outer), 128, 10);

  // When the outer one lets go, the inner one dims by itself.
  outer.setDisabled(false);
  // The inner wrapper was not touched itself, so it has to take over the dimming when the state of
  // the one around it changes.
  EXPECT_DOUBLE_EQ(inner->ownOpacity(), 0.5);
  EXPECT_DOUBLE_EQ(inner->effectiveOpacity(), 0.5);
  inner->setDisabled(false);
  EXPECT_DOUBLE_EQ(inner->effectiveOpacity(), 1.0);
  // A widget is enabled only while no ancestor is disabled, so this holds only once both wrappers
  // have let go.
  EXPECT_TRUE(ink->isEnabled());
}

TEST(RVDisabledTest, ClicksOnADisabledSubtreeAreIgnored) {
  auto* button = new QPushButton("x");
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  RVDisabled wrapper(true, button);
  wrapper.show();
  // Press and release go straight to the button, so the wrapper has to work through the button's
  // disabled state and not merely by lying over it. The release carries no held buttons, as in a
  // real click.
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &e);
  }
  EXPECT_EQ(clicks, 0);
  wrapper.setDisabled(false);
  // The same connection now counts one click, which shows that the zero above came from the
  // wrapper and not from a missing connection.
  button->click();
  EXPECT_EQ(clicks, 1);
}

TEST(RVFilledButtonTest, TooltipAndAlignmentRules) {
  struct Case {
    const char* name;
    RVFilledButton::Params params;
    bool tooltip;
    bool iconShown;
    Qt::Alignment alignment;
  };
  // A tooltip is built only if it says something the label does not: "Start" on "Start" gets none.
  // Content is centred when just an icon or just a label is given and starts at the left when both
  // are. An empty label still counts as given, so the last row is left-aligned although only its
  // icon is there to see.
  const Case cases[] = {
      {"icon only",
       {.icon = pkg_icons::RVIcons::folder, .tooltip = fixed("Open")},
       true,
       true,
       Qt::AlignCenter},
      {"label equals tooltip",
       {.label = fixed("Start"), .tooltip = fixed("Start")},
       false,
       false,
       Qt::AlignCenter},
      {"icon and label",
       {.icon = pkg_icons::RVIcons::gear, .label = fixed("Run"), .tooltip = fixed("Run it")},
       true,
       true,
       Qt::AlignLeft | Qt::AlignVCenter},
      {"empty label shows the icon",
       {.icon = pkg_icons::RVIcons::gear, .label = fixed("")},
       false,
       true,
       Qt::AlignLeft | Qt::AlignVCenter},
  };
  for (const Case& c : cases) {
    RVFilledButton button(c.params);
    EXPECT_EQ(button.tooltipWrapper() != nullptr, c.tooltip) << c.name;
    EXPECT_EQ(button.iconShown(), c.iconShown) << c.name;
    EXPECT_EQ(button.contentAlignment(), c.alignment) << c.name;
  }
}

TEST(RVFilledButtonTest, LabelInCapitalsInTheContrastColourAndPressCalls) {
  int presses = 0;
  RVFilledButton button({.onPressed = [&] { ++presses; },
                         .label = fixed("Start processing"),
                         .color = QColor(0x198754)});
  // QColor takes a bare RGB number as opaque, so 0x198754 is a full green and the contrast colour
  // chosen on it is white.
  EXPECT_EQ(button.contrastColor(), QColor(Qt::white));
  auto* text = button.findChild<RVText*>();
  ASSERT_NE(text, nullptr);
  // The label is given in mixed case and turned into capitals by the button, so callers and
  // translations need not do it.
  EXPECT_EQ(text->text(), "START PROCESSING");
  EXPECT_EQ(text->effectiveColor(), QColor(Qt::white));
  button.button()->click();
  EXPECT_EQ(presses, 1);

  button.setDisabled(true);
  // click() does nothing on a disabled QAbstractButton, so the count stays at one.
  button.button()->click();
  EXPECT_EQ(presses, 1);
  auto* dim = button.findChild<RVDisabled*>();
  ASSERT_NE(dim, nullptr);
  EXPECT_DOUBLE_EQ(dim->ownOpacity(), 0.5);
  // The pointing hand promises a press, so it must go while the button is off and come back with
  // it.
  EXPECT_EQ(button.button()->cursor().shape(), Qt::ArrowCursor);
  button.setDisabled(false);
  EXPECT_EQ(button.button()->cursor().shape(), Qt::PointingHandCursor);
}

// Measured from pixels, in the program's themes, light and dark: under the
// pointer and while pressed the surface shows its state (1.3:1 from the
// surface at rest) and the label still reads at 4.5:1 on it (the Start green
// and the theme's own colour).
TEST(RVFilledButtonTest, HoverAndPressShowAndTheLabelReadsOnThem) {
  const pkg_themes::RVThemeModel themes;
  struct Case {
    const char* name;
    std::optional<QColor> color;
    bool pressed;
  };
  const Case cases[] = {
      {"green hovered", QColor(0x198754), false},
      {"green pressed", QColor(0x198754), true},
      {"theme colour hovered", std::nullopt, false},
      {"theme colour pressed", std::nullopt, true},
  };
  // The surface: the colour at the left end of the label's row.
  auto surfaceOf = [](const QImage& image, const QRect& label) {
    // Four pixels from the left edge lies before the label, so no letter is sampled; the label's
    // middle row keeps clear of rounded corners.
    return image.pixelColor(4, label.center().y());
  };
  for (const bool dark : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(dark ? "dark, " : "light, ") + c.name);
      QWidget root;
      pkg_themes::RVThemeScope::install(&root, dark ? themes.dark() : themes.light());
      // Declared after root, the button is destroyed first and leaves its parent's list of
      // children. In the other order root would delete an object that lives on the stack.
      RVFilledButton button(
          {.onPressed = [] {}, .label = fixed("Start processing"), .color = c.color}, &root);
      root.show();
      auto* text = button.findChild<RVText*>();
      ASSERT_NE(text, nullptr);
      const QRect area(text->mapTo(&button, QPoint(0, 0)), text->size());
      // This grab has to come before the hover and press flags are set, since it is the measure
      // for the change they make.
      const QColor resting = surfaceOf(button.grab().toImage(), area);
      QAbstractButton* body = button.button();
      // No real pointer is over the window, so the hover flag is set by hand. setDown gives the
      // pressed look without releasing, so onPressed is not called.
      body->setAttribute(Qt::WA_UnderMouse, true);
      body->setDown(c.pressed);
      const QImage image = button.grab().toImage();
      const QColor surface = surfaceOf(image, area);
      EXPECT_GE(pkg_core_ui::ColorExtension::contrastRatio(surface, resting), 1.3)
          << surface.name().toStdString() << " against " << resting.name().toStdString();
      // A contrast ratio is at least 1, which makes 1 the neutral start. Letters have smoothed
      // edges in blended shades, so the strongest pixel stands for the ink and an average would be
      // too low.
      double best = 1;
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
          best = std::max(
              best, pkg_core_ui::ColorExtension::contrastRatio(image.pixelColor(x, y), surface));
        }
      }
      EXPECT_GE(best, 4.5) << "on " << surface.name().toStdString();
    }
  }
}

TEST(RVTooltipTest, EmptyMessageIsJustTheChild) {
  RVTooltip tip(fixed(""), new QWidget);
  EXPECT_FALSE(tip.active());
  // Without a cursor of its own the wrapper inherits its parent's, so an empty tooltip shows no
  // help cursor over the child.
  EXPECT_FALSE(tip.testAttribute(Qt::WA_SetCursor));
  // An absent text function has to be treated like an empty text and must not be called.
  RVTooltip none({}, new QWidget);
  EXPECT_FALSE(none.active());
}

TEST(RVTooltipTest, ShowsAfterHoveringWithTheHelpCursor) {
  QString message = "<b>not bold</b>";
  RVTooltip tip([&] { return message; }, new QWidget);
  tip.resize(50, 20);
  tip.show();
  EXPECT_EQ(tip.cursor().shape(), Qt::WhatsThisCursor);
  // The text is handed back as written, tags included, so markup in a message has not been
  // interpreted or removed at this point.
  EXPECT_EQ(tip.text(), message);
  // An enter event sent by hand starts the hover delay without a real pointer; it is tied to no
  // window system event.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), tip.mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(&tip, &enter);
  EXPECT_EQ(tip.popup(), nullptr);  // not before 500 ms
  ASSERT_TRUE(platform_engine::testing::waitUntil([&] { return tip.popup() != nullptr; }));
  EXPECT_GE(tip.popup()->width(), 2 * RVTooltip::kPaddingH);
  // A press on the child dismisses it.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), tip.mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The press goes to the child and not to the tooltip widget, so the tooltip has to watch its
  // child's events to close. It must do so at once, because the popup is checked without waiting.
  QApplication::sendEvent(tip.child(), &press);
  EXPECT_EQ(tip.popup(), nullptr);
}

// The tooltip's text is black or white, whichever reads on its background:
// white on the light theme's dark grey, black on the dark theme's light grey.
TEST(RVTooltipTest, TextIsBlackOrWhiteWhicheverReads) {
  const pkg_themes::RVThemeModel themes;
  const struct {
    pkg_themes::RVThemeData theme;
    QColor ink;
  } cases[] = {{themes.light(), Qt::white}, {themes.dark(), Qt::black}};
  for (const auto& c : cases) {
    QWidget root;
    pkg_themes::RVThemeScope::install(&root, c.theme);
    // The tooltip is built under root after the theme is installed there, so its colours come from
    // that theme; the child only gives it something to wrap.
    auto* tip = new RVTooltip(fixed("MMMMMMMM"), new QWidget, &root);
    root.resize(50, 20);
    root.show();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), tip->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(tip, &enter);
    ASSERT_TRUE(platform_engine::testing::waitUntil([&] { return tip->popup() != nullptr; }));
    const QImage shot = tip->popup()->grab().toImage();
    // Sampled near the top edge, above the row of letters, so this is the ground and not the ink.
    const QColor background = shot.pixelColor(shot.width() / 2, 2);
    // Only exact matches count: smoothed edges are blends, while the thick stems of the Ms have
    // pixels in the full colour. More than ten are asked for so that a stray pixel does not pass
    // as text.
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) ink += shot.pixelColor(x, y) == c.ink ? 1 : 0;
    }
    EXPECT_GT(ink, 10) << c.ink.name().toStdString();
    EXPECT_GE(pkg_core_ui::ColorExtension::contrastRatio(c.ink, background), 4.5);
  }
}

// Hovering does not switch the ink on at once: it grows over 200 ms, and a
// new colour is blended in over the same time.
TEST(RVIconButtonTest, InkAndColourChangesAnimateOver200ms) {
  RVIconButton button({}, pkg_icons::RVIcons::gear, QColor(Qt::black));
  button.resize(40, 40);
  button.show();
  auto* animation = button.findChild<QVariantAnimation*>();
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->duration(), 200);
  button.grab();  // the first paint settles the resting look
  EXPECT_EQ(button.shownInk(), 0.0);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(&button, &enter);
  ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
  // Setting the time by hand replaces waiting. Half of 200 ms gives half of the full ink, 0.08 / 2
  // = 0.04, with some room for the clock having moved.
  animation->setCurrentTime(100);
  EXPECT_NEAR(button.shownInk(), 0.04, 0.005);
  // Reaching the end also stops the animation, which is why the new colour below has to start it
  // again.
  animation->setCurrentTime(200);
  EXPECT_NEAR(button.shownInk(), 0.08, 1e-9);

  button.setColor(QColor(Qt::white));
  ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
  animation->setCurrentTime(100);
  // Halfway from black to white each channel is near 0.5; a colour switched at once would already
  // read 1.0 here.
  EXPECT_NEAR(button.shownColor().redF(), 0.5, 0.01);
  animation->setCurrentTime(200);
  EXPECT_EQ(button.shownColor(), QColor(Qt::white));
}

// Tabbing onto a button draws a ring, so the keyboard's place is always seen.
TEST(RVIconButtonTest, KeyboardFocusIsDrawn) {
  QWidget root;
  auto* first = new RVIconButton({}, pkg_icons::RVIcons::gear, QColor(Qt::black), &root);
  auto* second = new RVFilledButton({.onPressed = [] {}, .label = fixed("Go")}, &root);
  second->move(50, 0);
  root.resize(200, 60);
  root.show();
  QApplication::setActiveWindow(&root);  // focus goes only to the active window
  root.setFocusPolicy(Qt::StrongFocus);
  // The filled button is a wrapper whose keyboard focus sits on the inner button(), while the icon
  // button takes it itself, so the list holds the widget that gets the focus in each case.
  for (QWidget* control : std::vector<QWidget*>{first, second->button()}) {
    root.setFocus();  // an active window hands its focus to the first control
    // The picture without focus is only valid if the control really lacks it; otherwise both grabs
    // would show the ring and be equal.
    ASSERT_FALSE(control->hasFocus());
    const QImage before = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_NE(control->grab().toImage(), before) << control->metaObject()->className();
  }
}

// A button builds its surface anew when its look changes; the keyboard focus
// stays on it, also when it changed while a dialog it opened was in front.
TEST(RVFilledButtonTest, KeepsTheFocusWhenBuiltAnew) {
  QWidget root;
  auto* other = new QPushButton("other", &root);
  auto* button = new RVFilledButton({.onPressed = [] {}, .label = fixed("Go")}, &root);
  button->move(80, 0);
  root.resize(300, 60);
  root.show();
  QApplication::setActiveWindow(&root);  // focus goes only to the active window
  button->button()->setFocus(Qt::TabFocusReason);
  // QPointer turns null once the old surface is deleted. A plain pointer could by chance equal the
  // address of the new one and make the comparison fail.
  const QPointer<QAbstractButton> before = button->button();
  button->setParams({.onPressed = [] {}, .label = fixed("Again")});
  ASSERT_NE(button->button(), before.data());
  EXPECT_TRUE(button->button()->hasFocus());

  QWidget dialog;
  dialog.show();
  // While the dialog is active hasFocus() is false for the button, although its window still
  // remembers it as the focus widget. The rebuild has to carry that memory over, or the focus is
  // lost when the window comes back.
  QApplication::setActiveWindow(&dialog);
  button->rebuild();
  dialog.hide();
  QApplication::setActiveWindow(&root);
  EXPECT_TRUE(button->button()->hasFocus());

  // A button without the focus does not take it.
  other->setFocus(Qt::TabFocusReason);
  // Restoring focus after a rebuild must depend on having had it, or a change of look would pull
  // the cursor away from another control.
  button->rebuild();
  EXPECT_TRUE(other->hasFocus());

  // Turned off, it hands the focus on to the next control.
  auto* next = new QPushButton("next", &root);
  // A child added to a window that is already visible stays hidden until shown, and a hidden
  // widget is passed over when focus moves on.
  next->show();
  QApplication::processEvents();  // the surface built last shows on a later turn
  QApplication::setActiveWindow(&root);
  button->button()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(button->button()->hasFocus());
  button->setDisabled(true);
  EXPECT_TRUE(next->hasFocus());
}

TEST(RVCheckBoxTest, ClickAsksForTheOppositeValue) {
  std::vector<bool> asked;
  RVCheckBox box(false, [&](bool v) { asked.push_back(v); });
  EXPECT_EQ(box.size(), QSize(24, 24));
  EXPECT_EQ(box.button()->rvIcon(), pkg_icons::RVIcons::checkboxUnchecked);
  box.button()->click();
  EXPECT_EQ(asked, std::vector<bool>{true});
  EXPECT_FALSE(box.value());  // the owner sets the new value
  box.setValue(true);
  EXPECT_EQ(box.button()->rvIcon(), pkg_icons::RVIcons::checkboxChecked);
  box.button()->click();
  // setValue added nothing to the list: only clicks ask, so an owner that sets the value from
  // within its callback does not start a loop.
  EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

// The box and its focus ring stand out from the page (3:1) in both themes,
// measured from the drawn pixels: the dark theme's icon grey on its black
// page is taken in the nearest shade that does.
TEST(RVCheckBoxTest, TheBoxAndItsRingStandOutOnThePageOfBothThemes) {
  const pkg_themes::RVThemeModel themes;
  const struct {
    const char* theme;
    pkg_themes::RVThemeData data;
  } cases[] = {{"light", themes.light()}, {"dark", themes.dark()}};
  for (const auto& c : cases) {
    for (const bool value : {false, true}) {
      SCOPED_TRACE(std::string(c.theme) + (value ? " checked" : " unchecked"));
      QWidget root;
      pkg_themes::RVThemeScope::install(&root, c.data);
      pkg_themes::applyTheme(&root, c.data);
      root.setFocusPolicy(Qt::StrongFocus);
      auto* box = new RVCheckBox(
          value, [](bool) {}, &root);
      // The 24-pixel box at (8, 8) ends before 32 in a 40-pixel page, which leaves 8 pixels of
      // bare page on each side to compare with.
      box->move(8, 8);
      root.resize(40, 40);
      root.show();
      QApplication::setActiveWindow(&root);  // focus goes only to the active window
      root.setFocus();
      const QColor page = pkg_themes::toQColor(c.data.scaffoldBackgroundColor);
      const QImage resting = root.grab().toImage();
      // Pixel (1, 1) lies outside the box. If it did not have the theme's page colour, the ratios
      // below would be measured against the wrong ground.
      ASSERT_EQ(resting.pixelColor(1, 1), page);
      double ink = 1;
      // The whole page can be searched because the box is the only thing on it: bare page pixels
      // give a ratio of 1 and never win.
      for (int y = 0; y < resting.height(); ++y) {
        for (int x = 0; x < resting.width(); ++x) {
          ink = std::max(
              ink, pkg_core_ui::ColorExtension::contrastRatio(resting.pixelColor(x, y), page));
        }
      }
      EXPECT_GE(ink, 3.0);
      box->button()->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(box->button()->hasFocus());
      const QImage focused = root.grab().toImage();
      double ring = 1;
      int changed = 0;
      for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
          // Pixels equal in both pictures belong to the box or the page. Leaving them out keeps a
          // strong box from hiding a faint ring.
          if (focused.pixel(x, y) == resting.pixel(x, y)) continue;
          ++changed;
          ring = std::max(
              ring, pkg_core_ui::ColorExtension::contrastRatio(focused.pixelColor(x, y), page));
        }
      }
      // The count also guards the ratio: a few odd pixels with good contrast are not a ring.
      EXPECT_GT(changed, 20);
      EXPECT_GE(ring, 3.0);
      // A square ring around the square box, not a round one inside it
      // (which reads as a radio button): its corners are drawn too.
      for (const QPoint corner : {QPoint(1, 1), QPoint(22, 1), QPoint(1, 22), QPoint(22, 22)}) {
        // The offsets 1 and 22 lie one pixel inside the edges of a box that spans 0 to 23; adding
        // the box's position turns them into page coordinates.
        const QPoint at = box->pos() + corner;
        EXPECT_NE(focused.pixel(at), resting.pixel(at)) << corner.x() << "," << corner.y();
      }
    }
  }
}

TEST(RVBorderDecorationTest, CornersAndShadow) {
  const QColor fill(Qt::white), border(Qt::black);
  // The flags only choose corners; the radius is the number before them, so all four flags with
  // radius 0 still give a square box.
  const RVBoxStyle square = RVBorderDecoration::all(
      fill, border, 0,
      {.bottomLeft = true, .bottomRight = true, .topLeft = true, .topRight = true});
  EXPECT_EQ(square.topLeft + square.topRight + square.bottomLeft + square.bottomRight, 0);

  const RVBoxStyle top =
      RVBorderDecoration::all(fill, border, 8, {.shadow = true, .topLeft = true, .topRight = true});
  EXPECT_EQ(top.topLeft, 8);
  EXPECT_EQ(top.bottomLeft, 0);
  // The shadow is optional and is read through in the next lines, so the test has to stop here if
  // there is none.
  ASSERT_TRUE(top.shadow);
  EXPECT_EQ(top.shadow->offset, QPointF(0, 0));
  EXPECT_EQ(top.shadow->spread, 5);
  EXPECT_EQ(top.shadow->blur, 13);
  // rgb() reports full alpha whatever the colour holds, so the shade is compared here and its
  // transparency separately.
  EXPECT_EQ(top.shadow->color.rgb(), QColor(0x9E9E9E).rgb());
  EXPECT_NEAR(top.shadow->color.alphaF(), 0.8, 0.01);

  const RVBoxStyle round = RVBorderDecoration::all(
      fill, border, 8,
      {.bottomLeft = true, .bottomRight = true, .shadow = true, .topLeft = true, .topRight = true});
  // With all four corners rounded the shadow drops 3 pixels, while the box rounded only at the top
  // keeps it centred.
  EXPECT_EQ(round.shadow->offset, QPointF(0, 3));

  // Only the border colour is given, so the transparent fill, the width of 1, the radius of 10 and
  // the absent shadow are the defaults.
  const RVBoxStyle defaults = RVBorderDecoration::allRound(border);
  EXPECT_EQ(defaults.color, QColor(Qt::transparent));
  EXPECT_EQ(defaults.borderWidth, 1);
  EXPECT_EQ(defaults.bottomRight, 10);
  EXPECT_FALSE(defaults.shadow);
}

TEST(RVBorderDecorationTest, InputDecorationFollowsTheThemesBrightness) {
  const QColor primary(0x005CB2);
  QWidget light;
  pkg_themes::RVThemeScope::install(&light,
                                    pkg_themes::defaultThemeData(pkg_themes::RVBrightness::light));
  const RVInputDecoration l = RVRoundedBorderInputDecoration(primary, &light, "Options");
  EXPECT_EQ(l.labelText, "Options");
  // On a light theme the plain and the enabled border both take the colour that was passed in.
  EXPECT_EQ(l.enabledBorder, RVRoundedBorderInput(primary));
  EXPECT_EQ(l.border.color, primary);
  EXPECT_EQ(l.enabledBorder.radius, 5);
  EXPECT_EQ(l.enabledBorder.gapPadding, 4);

  QWidget dark;
  pkg_themes::RVThemeData darkTheme = pkg_themes::defaultThemeData(pkg_themes::RVBrightness::dark);
  // Clearing the label style makes the function fall back on its own: the size 14 and the grey
  // checked below then cannot come from the theme.
  darkTheme.inputDecorationTheme.floatingLabelStyle.reset();
  pkg_themes::RVThemeScope::install(&dark, darkTheme);
  const RVInputDecoration d = RVRoundedBorderInputDecoration(primary, &dark, "Options");
  EXPECT_EQ(d.enabledBorder.color, primary);
  // On a dark theme only the enabled border keeps the given colour; the plain one turns to a
  // near-white.
  EXPECT_EQ(d.border.color, QColor(0xFAFAFA));
  EXPECT_EQ(d.labelStyle.fontSize, 14);
  EXPECT_EQ(d.labelStyle.color, pkg_themes::RVColor::rgb(0xDCDCDC));
}

TEST(RVBorderContainerTest, TitleAndDisabledFlag) {
  RVBorderContainer box("Options", new QWidget, true);
  EXPECT_EQ(box.label(), "Options");
  EXPECT_TRUE(box.disabled());
  // The flag given at construction already has to reach the child, without a later call to
  // setDisabled.
  EXPECT_FALSE(box.child()->isEnabled());
  box.setDisabled(false);
  EXPECT_TRUE(box.child()->isEnabled());
  EXPECT_EQ(box.decoration().labelText, "Options");
}

TEST(RVTextTest, FadeKeepsOneLineAndWrapOtherwise) {
  const QString words = "one two three four five six seven eight nine ten";
  // No line limit is given here: fade alone keeps the text on one line, even though the height of
  // 100 has room for more.
  RVText faded({.text = words, .fade = true});
  faded.resize(60, 100);
  EXPECT_TRUE(faded.overflows());
  EXPECT_EQ(faded.lineCount(), 1);
  RVText wrapped(words);
  wrapped.resize(60, 100);
  EXPECT_GT(wrapped.lineCount(), 2);
  // A layout asks for the height at a given width, so the answer has to grow as the width shrinks
  // and the text wraps more.
  EXPECT_GT(wrapped.heightForWidth(60), wrapped.heightForWidth(600));
  RVText cut({.text = words, .maxLines = 2});
  cut.resize(60, 100);
  EXPECT_EQ(cut.lineCount(), 2);
  // Without soft wrapping only line breaks in the text itself could start a new line, and this one
  // has none.
  RVText noWrap({.text = words, .softWrap = false});
  noWrap.resize(60, 100);
  EXPECT_EQ(noWrap.lineCount(), 1);
}

}  // namespace
}  // namespace pkg_widgets
