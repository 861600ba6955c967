/*
 * Checks brand words and colours, dividers, theme lookups, Tab order, snack bars, toasts and the
 * manual clock. Snack bar and toast tests hand an RVManualTimers to the widget and move time with
 * advance(), while the end of a toast's fade needs the real event loop. Theme tests install a
 * theme on a host before the widgets are built beneath it. Widgets made with new mostly pass to a
 * parent on the stack, so they go when the test ends.
 */
#include <gtest/gtest.h>

#include <platform_engine/testing.h>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "pkg_application_scaffold/header_footer.h"
#include "pkg_application_scaffold/rv_app_bar.h"
#include "pkg_application_scaffold/rv_scaffold.h"
#include "pkg_application_scaffold/rv_snack_bars.h"
#include "pkg_application_scaffold/rv_timers.h"
#include "pkg_core_ui/color_extension.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_themes/rv_button_theme_extension.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_themes/rv_themes.h"

namespace pkg_application_scaffold {
namespace {

using namespace std::chrono_literals;
using pkg_themes::RVColor;
using pkg_themes::RVThemeData;
using pkg_themes::RVThemeScope;

// A title is cut at the first " - ", or failing that at the first blank; a leading blank therefore
// yields an empty brand.
TEST(HeaderIconTest, BrandWordOfTitles) {
  struct Case {
    const char* title;
    const char* brand;
  } cases[] = {
      {"KORVO vantor", "KORVO"},
      {"KORVO big vantor", "KORVO"},
      {"Acme Tools - Sheet maker", "Acme Tools"},
      {"A - B - C", "A"},
      {"Single", "Single"},
      {"", ""},
      {" lead", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(brandWord(QString::fromUtf8(c.title)), QString::fromUtf8(c.brand)) << c.title;
  }
}

TEST(HeaderIconTest, SameBrandSameColourAndAContrastingIcon) {
  EXPECT_EQ(brandColor("KORVO vantor"), brandColor("KORVO other"));
  EXPECT_EQ(brandColor("KORVO vantor"), pkg_core_ui::ColorExtension::fromText("KORVO"));
  EXPECT_NE(brandColor("KORVO vantor"), brandColor("LUMA vantor"));
  HeaderIcon icon("KORVO vantor");
  EXPECT_EQ(icon.iconColor(),
            pkg_core_ui::ColorExtension::mostContrastingBlackOrWhite(brandColor("KORVO")));
  // 24 for the icon, a third of 20 around it, a ring of 2 around that.
  EXPECT_EQ(icon.sizeHint(), QSize(42, 42));
}

TEST(AppBarTest, DividersStandOnlyBetweenNeighbours) {
  for (int count = 0; count <= 4; ++count) {
    std::vector<QWidget*> actions;
    for (int i = 0; i < count; ++i) actions.push_back(new QLabel(QString::number(i)));
    std::vector<QWidget*> result = withDividers(actions);
    // Zero is a case of its own, because 2 * 0 - 1 would be negative; four actions give seven
    // widgets.
    ASSERT_EQ(result.size(), static_cast<std::size_t>(count == 0 ? 0 : 2 * count - 1));
    for (std::size_t i = 0; i < result.size(); ++i) {
      bool divider = qobject_cast<RVAppBarActionsDivider*>(result[i]) != nullptr;
      EXPECT_EQ(divider, i % 2 == 1) << count << " actions, item " << i;
      if (!divider) {
        EXPECT_EQ(result[i], actions[i / 2]);
      }
    }
    // The bar's layouts bring the widgets under it, so they are deleted with it at the end of the
    // pass.
    RVAppBar bar({new QLabel("title")}, result);
    EXPECT_EQ(bar.actions().size(), result.size());
    EXPECT_EQ(bar.sizeHint().height(), 56);
  }
}

// A light theme uses the divider colour as given, or a translucent grey without one; a dark theme
// turns a near-black colour into white and a near-white one into black.
TEST(AppBarTest, DividerColourFollowsTheBrightness) {
  struct Case {
    pkg_themes::RVBrightness brightness;
    std::optional<RVColor> dividerColor;
    QColor expected;
  } cases[] = {
      {pkg_themes::RVBrightness::light, std::nullopt, QColor(189, 189, 189, 100)},
      {pkg_themes::RVBrightness::light, RVColor::rgb(0x123456), QColor(0x12, 0x34, 0x56)},
      {pkg_themes::RVBrightness::dark, RVColor::rgb(0x101010), QColor(Qt::white)},
      {pkg_themes::RVBrightness::dark, RVColor::rgb(0xF0F0F0), QColor(Qt::black)},
  };
  for (const Case& c : cases) {
    QWidget host;
    RVThemeData theme = pkg_themes::defaultThemeData(c.brightness);
    theme.dividerTheme.color = c.dividerColor;
    RVThemeScope::install(&host, theme);
    auto* divider = new RVAppBarActionsDivider(&host);
    EXPECT_EQ(divider->lineColor(), c.expected);
    EXPECT_EQ(divider->sizeHint().width(), 20);
  }
}

TEST(AppBarTest, ActionsGetTheBarsIconColourAndTheButtonExtension) {
  QWidget host;
  RVThemeData theme = pkg_themes::defaultThemeData(pkg_themes::RVBrightness::light);
  theme.appBarTheme.foregroundColor = RVColor::rgb(0xAA0000);
  RVThemeScope::install(&host, theme);
  auto* action = new QLabel("action");
  auto* bar = new RVAppBar({}, {action}, &host);
  // The action is looked up after the bar is built, so the lookup starts in its holder and meets
  // the override there.
  auto inner = RVThemeScope::of(action);
  ASSERT_TRUE(inner->iconTheme.color.has_value());
  EXPECT_EQ(*inner->iconTheme.color, RVColor::rgb(0xAA0000));
  // The override replaces the list of extensions instead of adding to it, whatever the host's
  // theme carried.
  ASSERT_EQ(inner->extensions.size(), 1u);
  auto extension = RVThemeScope::extensionOf<pkg_themes::RVButtonThemeExtension>(action);
  ASSERT_TRUE(extension);
  EXPECT_FALSE(extension->minWidth.has_value());
  EXPECT_EQ(extension->showIcon, std::optional<bool>(true));
  // The bar stands outside the holder, so it reads its colour from the host's theme; the palette
  // shows that the watch callback has run already.
  EXPECT_EQ(bar->foregroundColor(), QColor(0xAA, 0, 0));
  EXPECT_EQ(bar->palette().color(QPalette::WindowText), QColor(0xAA, 0, 0));
}

// Brinkmor's dark app bar: black title and icons on D8D8D8, the actions'
// icons in the actions icon colour the theme keeps (white).
TEST(AppBarTest, ActionsTakeTheActionsIconColourWhereTheThemeSetsOne) {
  const struct {
    RVThemeData theme;
    RVColor foreground;
    RVColor actions;
  } cases[] = {
      {pkg_themes::ThemeBrinkmor::instance().dark(), RVColor::black(), RVColor::white()},
      {pkg_themes::ThemeTallisMerrow::instance().light(), RVColor::white(), RVColor::white()},
  };
  // In the first case bar and action must differ, which shows that the actions icon colour wins
  // over the foreground; in the second they agree.
  for (const auto& c : cases) {
    QWidget host;
    RVThemeScope::install(&host, c.theme);
    auto* action = new QLabel("action");
    auto* bar = new RVAppBar({}, {action}, &host);
    EXPECT_EQ(bar->foregroundColor(), pkg_themes::toQColor(c.foreground));
    EXPECT_EQ(*RVThemeScope::of(action)->iconTheme.color, c.actions);
  }
}

TEST(ScaffoldTest, RendersAgainWhenTheModelNotifies) {
  QWidget window;
  // Kept here as well as in the provider so the test can notify through it, hence no disposal by
  // the provider.
  auto model = std::make_shared<RVScaffoldModel>();
  auto* scope = new pkg_state_management::RVMultiProvider(
      {pkg_state_management::RVProvider<RVScaffoldModel>{
          .create = [model](QWidget*) { return model; }, .dispose = false}},
      {}, &window);
  // The scaffold needs a parent here, since without one it sets up no consumer and would not
  // follow the model.
  auto* scaffold =
      new RVScaffold(new RVAppBar({new QLabel("t")}, {}), new QLabel("body"), true, false, scope);
  // Building the scaffold has already rendered it once through the consumer.
  EXPECT_EQ(scaffold->renderCount(), 1);
  EXPECT_EQ(model->flags(), (std::array<bool, 4>{false, false, false, false}));
  model->notifyListeners();
  QCoreApplication::processEvents();
  EXPECT_EQ(scaffold->renderCount(), 2);
  EXPECT_TRUE(scaffold->appBar()->actions().empty());
}

// Tab follows the controls' places, not the order they were made in: rows
// from the top, each from the left, also when a control is made anew.
TEST(ScaffoldTest, TabGoesByPlaceRowsFromTheTopEachFromTheLeft) {
  QWidget window;
  auto* scope = new pkg_state_management::RVMultiProvider(
      {pkg_state_management::RVProvider<RVScaffoldModel>::make()}, {}, &window);
  auto* body = new QWidget;
  new RVScaffold(new RVAppBar({new QLabel("t")}, {}), body, true, false, scope);
  scope->resize(400, 300);
  window.resize(400, 300);
  // Made in a scrambled order; "tall" spans its row and is its leftmost.
  struct Placed {
    const char* name;
    QRect rect;
    bool enabled = true;
  };
  // "tall" covers y 50 to 109 and so shares a row with "right" from 60 and "middle" from 70,
  // although the tops differ; "below" and "low" make rows of their own.
  const std::vector<Placed> places{{"right", {200, 60, 80, 20}},  {"low", {10, 200, 80, 20}},
                                   {"tall", {10, 50, 80, 60}},    {"off", {10, 150, 80, 20}, false},
                                   {"middle", {100, 70, 80, 20}}, {"below", {100, 120, 80, 20}}};
  for (const Placed& place : places) {
    auto* button = new QPushButton(QString::fromLatin1(place.name), body);
    button->setObjectName(QString::fromLatin1(place.name));
    button->setGeometry(place.rect);
    button->setEnabled(place.enabled);
  }
  window.show();
  QApplication::setActiveWindow(&window);  // focus goes only to the active window
  // "middle" made anew: it comes last in the chain but keeps its place.
  delete body->findChild<QPushButton*>("middle");
  auto* again = new QPushButton("middle", body);
  again->setObjectName("middle");
  again->setGeometry(100, 70, 80, 20);
  again->show();

  // Activating the window focused its first control in the chain; start from nothing.
  if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
  // Sends the key to the focused widget, or to the window when there is none, where the scaffold's
  // event filter picks the entry point. The result is the name of the widget focused afterwards.
  const auto press = [&](Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Tab, modifiers);
    QApplication::sendEvent(target, &key);
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
  };
  QStringList stops;
  // Five buttons are enabled, so the sixth press shows the chain closing back to "tall".
  for (int i = 0; i < 6; ++i) stops << press(Qt::NoModifier);
  EXPECT_EQ(stops.join(' ').toStdString(), "tall middle right below low tall");
  // Shift+Tab with nothing focused starts at the last control.
  QApplication::focusWidget()->clearFocus();
  EXPECT_EQ(press(Qt::ShiftModifier).toStdString(), "low");
  // "off" lies between "low" and "below" but is disabled, so it is passed over.
  EXPECT_EQ(press(Qt::ShiftModifier).toStdString(), "below");
}

TEST(ProvidersTest, StartingValues) {
  EXPECT_EQ(HeaderProvider().flags(), (std::array<bool, 2>{true, false}));
  EXPECT_EQ(FooterProvider().flags(), (std::array<bool, 4>{true, false, false, false}));
  std::unique_ptr<QWidget> empty(emptyComponent(nullptr));
  EXPECT_EQ(empty->size(), QSize(0, 0));
}

// The second bar's 15 seconds begin when the first closes at 5, so it ends at 20 on the clock.
TEST(SnackBarTest, EachClosesAfterItsDurationAndTheNextFollows) {
  RVManualTimers clock;
  QWidget frame;
  frame.resize(800, 600);
  RVSnackBarHost host(&frame, clock);
  host.show({"first", QColor(220, 53, 69), 5s});
  host.show({"second", Qt::black, 15s});
  EXPECT_EQ(host.currentText(), "first");
  EXPECT_EQ(host.currentBackground(), QColor(0xDC, 0x35, 0x45));
  EXPECT_EQ(host.waiting(), 1u);
  clock.advance(4999ms);
  EXPECT_EQ(host.currentText(), "first");
  clock.advance(1ms);
  EXPECT_EQ(host.currentText(), "second");
  clock.advance(14999ms);
  EXPECT_TRUE(host.isShowing());
  clock.advance(1ms);
  EXPECT_FALSE(host.isShowing());
  EXPECT_EQ(host.currentText(), "");
}

TEST(SnackBarTest, ClearingDropsTheShownAndTheWaitingOnes) {
  RVManualTimers clock;
  QWidget frame;
  RVSnackBarHost host(&frame, clock);
  host.show({"old", Qt::black, 5s});
  host.show({"queued", Qt::black, 5s});
  clock.advance(2s);
  // Cleared at 2 s, so the old timer still falls due at 5 s, while the hint shown now runs until 7
  // s.
  host.clearSnackBars();
  host.show({"hint", QColor(220, 53, 69), 5s});
  // The old one's timer must not close the new one early.
  clock.advance(4s);
  EXPECT_EQ(host.currentText(), "hint");
  EXPECT_EQ(host.waiting(), 0u);
  clock.advance(1s);
  EXPECT_FALSE(host.isShowing());
  // The host is a direct child of the frame, which the lookup tests as it starts there.
  EXPECT_EQ(RVSnackBarHost::of(&frame), &host);
}

// Measured from pixels: a snack bar's text reads (4.5:1) on its bar, whatever
// colour the bar is asked for: the error red, the log's warning amber, the
// themes' blue and grey, and a grey that neither black nor white reads on.
TEST(SnackBarTest, ItsTextReadsOnEveryBarColour) {
  const QColor colours[] = {QColor(0xDC3545), QColor(0xFFC107), QColor(0x005CB2), QColor(0x323232),
                            QColor(0x777777)};
  for (const QColor& colour : colours) {
    SCOPED_TRACE(colour.name().toStdString());
    RVManualTimers clock;
    QWidget frame;
    frame.resize(800, 600);
    RVSnackBarHost host(&frame, clock);
    frame.show();
    host.show({"Completed with warnings", colour, 5s});
    auto* bar = host.findChild<QLabel*>();
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->grab().toImage();
    // This corner lies within the label's margins of 16 and 14, so no glyph reaches it and it
    // gives the plain bar colour.
    const QColor surface = image.pixelColor(2, 2);
    double best = 1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Glyph edges blend into the bar, so the strongest contrast found is taken as that of the
        // ink itself.
        best = std::max(
            best, pkg_core_ui::ColorExtension::contrastRatio(image.pixelColor(x, y), surface));
      }
    }
    EXPECT_GE(best, 4.5) << "on " << surface.name().toStdString();
  }
}

TEST(ToastTest, ShowsCentredTextUntilItsTimeIsUp) {
  RVManualTimers clock;
  RVToastLayer layer(nullptr, clock);
  layer.resize(1000, 600);
  auto* child = new QLabel("frame");
  layer.setChild(child);
  EXPECT_EQ(child->geometry(), layer.rect());
  EXPECT_EQ(RVToastLayer::of(child), &layer);
  // The toast label takes plain text, so the tags are shown as characters.
  layer.showToast("<b>not bold</b>", 2s);
  EXPECT_EQ(layer.currentToast(), "<b>not bold</b>");
  // Fires the toast's timer, which only starts the fade; the text counts as current until the
  // label is hidden.
  clock.advance(2s);
  // Fading out takes its 250 ms on the event loop.
  EXPECT_TRUE(
      platform_engine::testing::waitUntil([&] { return layer.currentToast().isEmpty(); }, 2000));
}

TEST(ManualTimersTest, RunsDueCallsInTimeOrderAndSkipsGoneContexts) {
  RVManualTimers clock;
  std::vector<int> order;
  QObject keep;
  auto gone = std::make_unique<QObject>();
  clock.singleShot(20ms, &keep, [&] { order.push_back(2); });
  // Runs at 10 and schedules 5 ms more from there, so the inner call falls due at 15, ahead of the
  // one at 20 scheduled first.
  clock.singleShot(10ms, &keep, [&] {
    order.push_back(1);
    clock.singleShot(5ms, &keep, [&] { order.push_back(15); });
  });
  clock.singleShot(10ms, gone.get(), [&] { order.push_back(-1); });
  // Destroyed before the clock moves, so its call must be dropped and -1 stay out of the order.
  gone.reset();
  clock.advance(30ms);
  EXPECT_EQ(order, (std::vector<int>{1, 15, 2}));
  EXPECT_EQ(clock.pending(), 0u);
}

}  // namespace
}  // namespace pkg_application_scaffold
