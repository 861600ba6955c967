/*
 * Drives the whole feedback overlay in a real window and checks layout, drawing, the sheet,
 * capture, submitting and theming. Fixture builds an application inside an overlay; most tests
 * open it, send synthetic mouse events to the application area or the sheet, and read the
 * resulting state back through the widget accessors. Animations and captures finish only while
 * events are processed, so tests wait with waitUntil rather than sleeping. Mouse positions are
 * worked out in application coordinates and mapped with onScreen, because the open overlay shows
 * the application shrunken.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <stdexcept>

#include <platform_engine/uncaught_error.h>

#include "pkg_icons/rv_icon.h"
#include "tp_feedback/back_button_interceptor.h"
#include "tp_feedback/controls_column.h"
#include "tp_feedback/feedback_bottom_sheet.h"
#include "tp_feedback/feedback_localizations.h"
#include "tp_feedback/feedback_overlay.h"

namespace tp_feedback {
namespace {

// Generous: a capture at ratio 3 is slow under sanitizers on a loaded machine.
template <class Pred>
bool waitUntil(Pred pred, int ms = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!pred() && timer.elapsed() < ms) {
    // Animation ticks, timers and answers queued from the encoding thread are delivered on this
    // thread, so without this call the condition could not come true.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // The predicate runs once more here, so one with side effects must tolerate an extra call after
  // it has already returned true.
  return pred();
}

// Delivers the event synchronously and straight to w, without the window's hit testing. The
// position is local to w and may lie outside it, as when a drag leaves the widget.
void send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
  QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

void drag(QWidget* w, QPointF from, QPointF to) {
  send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) {
    // The moves land on the quarter points, so the last one already reaches to: from x 100 to 500
    // they are at 200, 300, 400 and 500. The changed button is NoButton, as a move changes none,
    // while the held button stays Left.
    send(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
  }
  // On release the button is named as the changed one and is no longer among those held.
  send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A plain white 1280 x 720 application with one button, inside the overlay.
struct Fixture {
  // With ownReporter false, reportError stays unset, which lets a test watch the process-wide
  // handler instead.
  explicit Fixture(bool ownReporter = true) {
    app = new QWidget;
    app->setAutoFillBackground(true);
    QPalette pal = app->palette();
    pal.setColor(QPalette::Window, Qt::white);
    app->setPalette(pal);
    button = new QPushButton("Start", app);
    button->setGeometry(20, 20, 100, 30);
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    FeedbackOverlayOptions options;
    options.darkTheme = std::make_shared<FeedbackThemeData>(FeedbackThemeData::dark());
    if (ownReporter) {
      options.reportError = [this](std::exception_ptr, const QString& context) {
        reported.push_back(context);
      };
    }
    overlay = new FeedbackOverlay(app, options, &window);
    window.resize(1280, 720);
    overlay->setGeometry(0, 0, 1280, 720);
    window.show();
    // Tests that go through windowHandle or grab the window need it to be really on screen first.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  FeedbackWidget* widget() { return overlay->feedbackWidget(); }
  ControlsColumn* column() { return widget()->controls(); }
  // Shows the overlay and returns once the opening animation is complete, so layout read
  // afterwards is final. The default handler answers at once with no error, which counts as
  // success.
  void open(FeedbackSubmitHandler handler = [](const UserFeedback&, FeedbackDone done) {
    done(nullptr);
  }) {
    overlay->controller()->show(std::move(handler));
    // ASSERT_TRUE returns from this function only, which is why it must be void; the calling test
    // carries on after a failure here.
    ASSERT_TRUE(waitUntil([&] { return widget()->animationValue() >= 1.0 - 1e-9; }));
  }
  // A point of the application in the overlay's coordinates, while open.
  QPointF onScreen(QPointF appPoint) {
    const FeedbackLayoutResult r = widget()->currentLayout();
    const QPointF centre(640, 360);
    // Offsets from the application's centre shrink by appScale around the screenshot's centre.
    // With a screenshot of (130, 0, 960, 540) and scale 0.7375, the point (100, 100) maps to (610
    // - 540 * 0.7375, 270 - 260 * 0.7375) = (211.75, 78.25).
    return r.screenshot.center() + (appPoint - centre) * r.appScale;
  }
  // Takes application coordinates, and leaves a stroke only while the overlay is open in draw
  // mode.
  void drawStroke(QPointF from, QPointF to) {
    drag(widget()->applicationArea(), onScreen(from), onScreen(to));
  }
  // The sheet does not exist while the overlay is hidden, so this and submitButton may be called
  // only after open.
  QPlainTextEdit* field() { return widget()->sheet()->form()->textField(); }
  QPushButton* submitButton() { return widget()->sheet()->form()->submitButton(); }

  // Owns the overlay through Qt parenting, so tests must not delete what the raw pointers below
  // refer to.
  QWidget window;
  QWidget* app;
  QPushButton* button;
  FeedbackOverlay* overlay;
  int clicks = 0;
  std::vector<QString> reported;
};

TEST(FeedbackOverlay, HiddenIsTheApplicationWithInputPassedThrough) {
  Fixture f;
  EXPECT_FALSE(f.overlay->controller()->isVisible());
  EXPECT_EQ(f.app->geometry(), QRect(0, 0, 1280, 720));
  EXPECT_EQ(f.app->mapTo(&f.window, QPoint(0, 0)), QPoint(0, 0));
  EXPECT_TRUE(f.app->isVisible());
  EXPECT_EQ(f.overlay->minimumSizeHint(), f.app->minimumSizeHint());
  // The tools are not merely invisible while hidden: they have not been created.
  EXPECT_EQ(f.widget()->controls(), nullptr);
  EXPECT_EQ(f.widget()->sheet(), nullptr);
  EXPECT_FALSE(f.widget()->applicationArea()->isVisible());
  // Through the window, as the platform delivers a click.
  QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 30));
  EXPECT_EQ(f.clicks, 1);
  EXPECT_FALSE(BackButtonInterceptor::didPopRoute());  // the back action reaches the application
}

TEST(FeedbackOverlay, OpeningLaysOutAndHideResetsTheMode) {
  Fixture f;
  int notified = 0;
  f.overlay->controller()->addListener([&] { ++notified; });
  f.open();
  const FeedbackLayoutResult open = f.widget()->currentLayout();
  ASSERT_NE(f.column(), nullptr);
  EXPECT_DOUBLE_EQ(open.screenshot.height(), 540);
  // The layout gives the sheet the full height, from y 0. How much of that it covers depends on
  // its extent, so the widget's own geometry is checked separately.
  EXPECT_DOUBLE_EQ(open.sheet.y(), 0);
  EXPECT_EQ(f.column()->geometry(), open.controls.toRect());
  // The resting sheet shows its lower quarter.
  EXPECT_EQ(f.widget()->sheet()->geometry(), QRect(0, 540, 1280, 180));
  EXPECT_EQ(f.widget()->mode(), FeedbackMode::draw);
  f.widget()->setMode(FeedbackMode::navigate);
  f.overlay->controller()->hide();
  // The mode is reset by hide itself, before the closing animation has run.
  EXPECT_EQ(f.widget()->mode(), FeedbackMode::draw);
  ASSERT_TRUE(waitUntil([&] { return !f.widget()->isDisplayed(); }));
  EXPECT_EQ(f.column(), nullptr);
  f.overlay->controller()->hide();  // already hidden: notifies, no animation
  // One notification each for show, the first hide and the repeated hide.
  EXPECT_EQ(notified, 3);
  EXPECT_FALSE(f.widget()->isDisplayed());
}

// The close, undo and clear buttons show the kit's cross, undo arrow and bin.
TEST(FeedbackOverlay, ToolButtonsShowTheKitsIcons) {
  Fixture f;
  f.open();
  ControlsColumn* column = f.column();
  // The expected pictures must be drawn in the same colour as the buttons' own text, or equal
  // shapes would still differ.
  const QColor ink = column->palette().color(QPalette::ButtonText);
  const std::pair<QToolButton*, pkg_icons::RVIcons> cases[] = {
      {column->closeButton(), pkg_icons::RVIcons::close},
      {column->undoButton(), pkg_icons::RVIcons::undo},
      {column->clearButton(), pkg_icons::RVIcons::delete_},
  };
  for (const auto& [button, icon] : cases) {
    SCOPED_TRACE(pkg_icons::toString(icon));
    const QImage shown = button->icon().pixmap(QSize(24, 24), 1.0).toImage();
    // QImage compares unequal when the formats differ, so both sides are brought to the same one.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              pkg_icons::RVIcon::pixmap(icon, ink, 24, 1.0)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
  // Shows that the comparison can tell two similar arrows apart, so the matches above mean
  // something.
  EXPECT_NE(pkg_icons::RVIcon::pixmap(pkg_icons::RVIcons::undo, ink, 24, 1.0).toImage(),
            pkg_icons::RVIcon::pixmap(pkg_icons::RVIcons::refresh, ink, 24, 1.0).toImage());
}

TEST(FeedbackOverlay, EnabledStateFollowsTheMode) {
  Fixture f;
  f.open();
  ControlsColumn* column = f.column();
  struct Case {
    // Expected enabled state of the navigate button, the draw button and the undo, clear and
    // colour buttons, and whether a painter widget exists.
    FeedbackMode mode;
    bool navigate, draw, tools, painting;
  };
  // The button of the current mode is the disabled one. Navigate has to come last, because the
  // click on the draw button after the loop would do nothing if that button were disabled.
  for (const Case& c : {Case{FeedbackMode::draw, true, false, true, true},
                        Case{FeedbackMode::navigate, false, true, false, false}}) {
    f.widget()->setMode(c.mode);
    SCOPED_TRACE(toString(c.mode).toStdString());
    EXPECT_TRUE(column->closeButton()->isEnabled());
    EXPECT_EQ(column->navigateButton()->isEnabled(), c.navigate);
    EXPECT_EQ(column->drawButton()->isEnabled(), c.draw);
    EXPECT_EQ(column->undoButton()->isEnabled(), c.tools);
    EXPECT_EQ(column->clearButton()->isEnabled(), c.tools);
    ASSERT_EQ(column->colorButtons().size(), 4u);
    for (auto* b : column->colorButtons()) EXPECT_EQ(b->isEnabled(), c.tools);
    // Strokes are painted only while drawing.
    EXPECT_EQ(f.widget()->findChild<QWidget*>("painter") != nullptr, c.painting);
  }
  column->drawButton()->click();
  EXPECT_EQ(f.widget()->mode(), FeedbackMode::draw);
  column->colorButtons()[1]->click();
  EXPECT_EQ(f.widget()->painterController().drawColor(), QColor::fromRgba(0xFF4CAF50));
  // Picking one colour must also take the mark off the one chosen before.
  for (size_t i = 0; i < column->colorButtons().size(); ++i) {
    EXPECT_EQ(column->colorButtons()[i]->isCurrent(), i == 1) << i;
  }
  EXPECT_EQ(column->colorButtons()[1]->objectName(), "0xFF4CAF50");
  column->closeButton()->click();
  EXPECT_FALSE(f.overlay->controller()->isVisible());
}

TEST(FeedbackOverlay, NavigateModeHandsClicksToTheShrunkenApplication) {
  Fixture f;
  f.open();
  f.column()->navigateButton()->click();
  ASSERT_EQ(f.widget()->mode(), FeedbackMode::navigate);
  // The button covers (20, 20, 100, 30), so its centre is (70, 35) in the application's
  // coordinates.
  const QPointF onButton = f.onScreen(QPointF(70, 35));
  // The events go to the application area and not to the button, so a counted click proves that
  // they were mapped and passed on.
  send(f.widget()->applicationArea(), QEvent::MouseButtonPress, onButton, Qt::LeftButton,
       Qt::LeftButton);
  send(f.widget()->applicationArea(), QEvent::MouseButtonRelease, onButton, Qt::LeftButton,
       Qt::NoButton);
  EXPECT_EQ(f.clicks, 1);
  EXPECT_TRUE(f.widget()->painterController().strokeHistory().strokes().empty());
}

TEST(FeedbackOverlay, StrokesUndoAndBackButton) {
  Fixture f;
  f.open();
  for (int i = 0; i < 3; ++i) f.drawStroke(QPointF(100, 100 + 50 * i), QPointF(500, 120 + 50 * i));
  // A reference to the live history, so the checks below see each later change without fetching it
  // again.
  const auto& history = f.widget()->painterController().strokeHistory();
  ASSERT_EQ(history.strokes().size(), 3u);
  EXPECT_FALSE(history.strokeInProgress());
  // Kept in the application's own coordinates, not the shrunken ones.
  const QRectF first = history.strokes()[0].path.boundingRect();
  // One unit of tolerance absorbs what mapping to the screen and back may lose.
  EXPECT_NEAR(first.left(), 100, 1);
  EXPECT_NEAR(first.right(), 500, 1);
  // A press on the backdrop starts nothing.
  drag(f.widget()->applicationArea(), QPointF(2, 2), QPointF(4, 200));
  EXPECT_EQ(history.strokes().size(), 3u);
  // In draw mode each back action takes one stroke away while any is left: three become one.
  EXPECT_TRUE(BackButtonInterceptor::didPopRoute());
  EXPECT_TRUE(BackButtonInterceptor::didPopRoute());
  EXPECT_EQ(history.strokes().size(), 1u);
  f.widget()->setMode(FeedbackMode::navigate);
  // In navigate mode the back action is left to the application, even though a stroke is still
  // there to undo.
  EXPECT_FALSE(BackButtonInterceptor::didPopRoute());
  f.widget()->setMode(FeedbackMode::draw);
  f.column()->undoButton()->click();
  EXPECT_TRUE(history.strokes().empty());
  f.drawStroke(QPointF(100, 100), QPointF(200, 100));
  f.column()->clearButton()->click();
  EXPECT_TRUE(history.strokes().empty());
  EXPECT_TRUE(BackButtonInterceptor::didPopRoute());  // no stroke left: closes
  EXPECT_FALSE(f.overlay->controller()->isVisible());
}

TEST(FeedbackOverlay, ACutOffStrokeEndsAndTheNextDragStartsAnother) {
  struct Case {
    const char* name;
    // Interrupts the drag in its own way and must leave the overlay open in draw mode, as the
    // steps that follow draw again.
    std::function<void(Fixture&)> cut;
  };
  const Case cases[] = {
      {"overlay hidden and opened again",
       [](Fixture& f) {
         f.overlay->controller()->hide();
         ASSERT_TRUE(waitUntil([&] { return !f.widget()->isDisplayed(); }));
         f.open();
       }},
      {"navigate mode and back",
       [](Fixture& f) {
         f.widget()->setMode(FeedbackMode::navigate);
         f.widget()->setMode(FeedbackMode::draw);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case keeps strokes from one interruption out of the counts of the next.
    Fixture f;
    f.open();
    const auto& history = f.widget()->painterController().strokeHistory();
    // Pressed and moved, never released.
    QWidget* area = f.widget()->applicationArea();
    send(area, QEvent::MouseButtonPress, f.onScreen(QPointF(100, 100)), Qt::LeftButton,
         Qt::LeftButton);
    send(area, QEvent::MouseMove, f.onScreen(QPointF(300, 100)), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(history.strokeInProgress());
    c.cut(f);
    EXPECT_FALSE(history.strokeInProgress());
    // The interrupted stroke is ended but kept, with what was drawn so far.
    ASSERT_EQ(history.strokes().size(), 1u);

    f.drawStroke(QPointF(100, 400), QPointF(500, 400));
    ASSERT_EQ(history.strokes().size(), 2u);
    // If the second drag had extended the first stroke, its bounds would reach down to 400 instead
    // of ending at 100.
    EXPECT_NEAR(history.strokes()[0].path.boundingRect().bottom(), 100, 1);
    EXPECT_NEAR(history.strokes()[1].path.boundingRect().top(), 400, 1);
    // Undo and clear refuse to act during a stroke, so their success also shows that none was left
    // open.
    f.column()->undoButton()->click();
    EXPECT_EQ(history.strokes().size(), 1u);
    f.column()->clearButton()->click();
    EXPECT_TRUE(history.strokes().empty());
  }
}

TEST(FeedbackOverlay, PathHistoryIgnoresWhatDoesNotFit) {
  PainterController pc;
  int notes = 0;
  pc.addListener([&] { ++notes; });
  pc.undo();
  // Listeners are told even when there was nothing to undo.
  EXPECT_EQ(notes, 1);
  pc.strokeHistory().updateCurrent(QPointF(1, 1));  // no start: nothing
  EXPECT_TRUE(pc.strokeHistory().strokes().empty());
  pc.setDrawColor(Qt::red);
  pc.strokeHistory().add(QPointF(0, 0));
  pc.strokeHistory().add(QPointF(5, 5));  // second start while drawing: ignored
  pc.setDrawColor(Qt::blue);              // the stroke keeps its pen
  pc.undo();
  pc.clear();
  // Both undo and clear came while the stroke was running, so it is still there.
  ASSERT_EQ(pc.strokeHistory().strokes().size(), 1u);
  EXPECT_EQ(pc.strokeHistory().strokes()[0].paint.color(), QColor(Qt::red));
  pc.strokeHistory().endCurrent();
  pc.strokeHistory().add(QPointF(1, 1));
  pc.strokeHistory().endCurrent();
  // The blue chosen during the first stroke takes effect from the second one on.
  EXPECT_EQ(pc.strokeHistory().strokes()[1].paint.color(), QColor(Qt::blue));
  pc.clear();
  EXPECT_TRUE(pc.strokeHistory().strokes().empty());
}

TEST(FeedbackOverlay, SheetSnapsAndTheBackButtonResetsIt) {
  Fixture f;
  f.open();
  FeedbackBottomSheet* sheet = f.widget()->sheet();
  EXPECT_DOUBLE_EQ(sheet->minExtent(), 0.25);
  EXPECT_EQ(sheet->height(), 180);
  // The effect on the column carries the scale and opacity that follow the sheet, so its numbers
  // can be read without comparing pixels.
  auto* fade = dynamic_cast<ScaleAndFade*>(f.column()->graphicsEffect());
  ASSERT_NE(fade, nullptr);
  struct Case {
    double pullUp;
    double extent;
    double columnScale;  // once settled
  };
  // Released short of half way it falls back; past it, it goes to full height.
  for (const Case& c : {Case{100, 0.25, 1.0}, Case{300, 1.0, 0.7}}) {
    // The press is near the sheet's top edge, and the move goes above it by pullUp. Half way
    // between 0.25 and 1 is 0.625: a pull of 100 gives 0.25 + 100 / 720 = 0.389 and falls back,
    // while 300 gives 0.667 and goes on to full height.
    send(sheet, QEvent::MouseButtonPress, QPointF(640, 5), Qt::LeftButton, Qt::LeftButton);
    send(sheet, QEvent::MouseMove, QPointF(640, 5 - c.pullUp), Qt::NoButton, Qt::LeftButton);
    const double released = sheet->extent();
    EXPECT_NEAR(released, 0.25 + c.pullUp / 720.0, 1e-9);
    // Mid-pull the controls column is both shrunk and faded.
    const double pulled = (released - 0.25) / 0.75;
    EXPECT_DOUBLE_EQ(fade->progress(), pulled);
    EXPECT_DOUBLE_EQ(fade->scale(), 1 - 0.3 * pulled);
    EXPECT_DOUBLE_EQ(fade->opacity(), 1 - pulled);
    EXPECT_TRUE(fade->isEnabled());
    send(sheet, QEvent::MouseButtonRelease, QPointF(640, 5 - c.pullUp), Qt::LeftButton,
         Qt::NoButton);
    // It glides there rather than jumping: on release it is still where it was let go.
    EXPECT_TRUE(sheet->isSettling()) << c.pullUp;
    EXPECT_NEAR(sheet->extent(), released, 1e-9) << c.pullUp;
    std::vector<double> seen;
    ASSERT_TRUE(waitUntil([&] {
      // Each poll takes a sample, and the final one is the settled extent.
      seen.push_back(sheet->extent());
      return !sheet->isSettling();
    }));
    EXPECT_DOUBLE_EQ(sheet->extent(), c.extent) << c.pullUp;
    EXPECT_DOUBLE_EQ(f.widget()->sheetProgress(), (c.extent - 0.25) / 0.75);
    EXPECT_DOUBLE_EQ(fade->scale(), c.columnScale) << c.pullUp;
    // Every frame lies between where it was released and where it ends, moving one way.
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_GE(seen[i], std::min(released, c.extent) - 1e-9) << c.pullUp;
      EXPECT_LE(seen[i], std::max(released, c.extent) + 1e-9) << c.pullUp;
      if (i > 0) {
        // Multiplying the step by the remaining direction gives a value of at least zero for both
        // upward and downward glides, so one check serves both cases.
        EXPECT_GE((seen[i] - seen[i - 1]) * (c.extent - released), -1e-9) << c.pullUp;
      }
    }
  }
  EXPECT_EQ(sheet->height(), 720);
  EXPECT_FALSE(f.column()->isVisible());  // faded out behind the sheet
  // An expanded sheet has first claim on the back action: it is lowered, and the overlay stays
  // open.
  EXPECT_TRUE(BackButtonInterceptor::didPopRoute());
  // No waiting is needed here, as the reset puts the sheet at rest at once instead of gliding.
  EXPECT_DOUBLE_EQ(sheet->extent(), 0.25);
  EXPECT_DOUBLE_EQ(f.widget()->sheetProgress(), 0.0);
  EXPECT_TRUE(f.overlay->controller()->isVisible());
  EXPECT_TRUE(f.column()->isVisible());
  EXPECT_DOUBLE_EQ(fade->scale(), 1.0);
  EXPECT_FALSE(fade->isEnabled());  // drawn untouched at rest

  // On screen: the card's left edge shows at rest and gives way to the
  // backdrop once the card has shrunk towards its centre.
  const QRect card = f.column()->geometry();
  // Just inside the card's left edge, a spot the card uncovers as soon as it shrinks towards its
  // centre.
  const QPoint edge(card.left() + 2, card.top() + 40);
  EXPECT_EQ(f.window.grab().toImage().pixelColor(edge).rgb(), QColor::fromRgba(0xFFFAFAFA).rgb());
  send(sheet, QEvent::MouseButtonPress, QPointF(640, 5), Qt::LeftButton, Qt::LeftButton);
  // From 5 to -295 is a pull of 300, which leaves the sheet past half way.
  send(sheet, QEvent::MouseMove, QPointF(640, -295), Qt::NoButton, Qt::LeftButton);
  // If the sheet reached this spot, the colour below would say nothing about the card.
  ASSERT_GT(sheet->y(), edge.y());  // the sheet does not cover the spot
  EXPECT_EQ(f.window.grab().toImage().pixelColor(edge).rgb(), QColor::fromRgba(0xFF9E9E9E).rgb());
  send(sheet, QEvent::MouseButtonRelease, QPointF(640, -295), Qt::LeftButton, Qt::NoButton);
  // Caught again mid-glide, it stops and follows the pointer.
  EXPECT_TRUE(sheet->isSettling());
  const double caught = sheet->extent();
  send(sheet, QEvent::MouseButtonPress, QPointF(640, 5), Qt::LeftButton, Qt::LeftButton);
  EXPECT_FALSE(sheet->isSettling());
  EXPECT_DOUBLE_EQ(sheet->extent(), caught);
  send(sheet, QEvent::MouseButtonRelease, QPointF(640, 5), Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(waitUntil([&] { return !sheet->isSettling(); }));
  // It was caught above 0.625 and let go without moving, so it still goes to full height.
  EXPECT_DOUBLE_EQ(sheet->extent(), 1.0);
}

TEST(FeedbackOverlay, SheetWithoutRoomToPullProgressStaysZero) {
  const auto& texts = *GlobalFeedbackLocalizationsDelegate::textsByLanguage().front().texts;
  std::vector<double> progress;
  // Used without an overlay, so the progress callback is the only place the pull is reported to.
  FeedbackBottomSheet sheet(texts, {}, [&](double p) { progress.push_back(p); });
  sheet.resize(800, 100);
  // A keyboard over most of the screen: the rest size already is the whole room.
  sheet.setAvailable(100, sheetRestFraction(0.25, 800, 0, 700));
  // A quarter of 800 is 200, more than the 100 left above the keyboard, so the rest extent is
  // clamped to 1.
  EXPECT_DOUBLE_EQ(sheet.minExtent(), 1.0);
  drag(&sheet, QPointF(400, 50), QPointF(400, 0));
  ASSERT_FALSE(progress.empty());
  // With rest and full extent equal there is no distance to divide by, and progress must stay 0,
  // not become NaN.
  for (double p : progress) EXPECT_EQ(p, 0.0);
  // A form outside a sheet keeps the smaller top padding.
  std::vector<QString> submitted;
  StringFeedback* alone = simpleFeedbackBuilder(
      texts, [&](const QString& t) { submitted.push_back(t); }, false, nullptr);
  EXPECT_EQ(alone->layout()->contentsMargins().top(), 16);
  // An empty remark is handed on as it is.
  alone->submitButton()->click();
  ASSERT_EQ(submitted.size(), 1u);
  EXPECT_TRUE(submitted[0].isEmpty());
  // The same form inside a sheet gets 20 above it instead of 16.
  EXPECT_EQ(sheet.form()->layout()->contentsMargins().top(), 20);
  // Built with a null parent, so no widget deletes it.
  delete alone;
}

TEST(FeedbackOverlay, CaptureWithoutAWidgetIsReportedAndFails) {
  // No widget is attached, which leaves capture without a target.
  ScreenshotController detached;
  QStringList reports, failures;
  detached.capture(
      3, [](QByteArray) { ADD_FAILURE() << "no widget, no picture"; },
      [&](std::exception_ptr error) {
        failures.push_back(platform_engine::uncaughtErrorText(error));
      },
      [&](std::exception_ptr, const QString& context) { reports.push_back(context); });
  // capture calls the reporter before the failure callback, so once a failure has arrived the
  // report is there too.
  ASSERT_TRUE(waitUntil([&] { return !failures.empty(); }));
  EXPECT_EQ(failures, QStringList{"Could not take screenshot"});
  EXPECT_EQ(reports, QStringList{"Tried to find a context to use it to create a screenshot"});
}

TEST(FeedbackOverlay, CaptureAtRatioThreeShowsTheStrokes) {
  // 1000.5 * 3 = 3001.5 is rounded up, so a partly covered pixel column is kept.
  EXPECT_EQ(ScreenshotController::imageSize(QSizeF(1000.5, 10), 3), QSize(3002, 30));
  Fixture f;
  f.open();
  auto& pc = f.widget()->painterController();
  // A wide line keeps the sampled pixel well inside the stroke, away from its smoothed edges.
  pc.setThickness(20);
  f.drawStroke(QPointF(400, 400), QPointF(800, 400));
  QByteArray png;
  f.widget()->screenshotController().capture(
      3, [&](QByteArray bytes) { png = bytes; }, [](std::exception_ptr) {});
  ASSERT_TRUE(waitUntil([&] { return !png.isEmpty(); }));
  const QImage image = QImage::fromData(png, "PNG");
  // The capture has the application's full size times three, even though it appears shrunken on
  // screen.
  EXPECT_EQ(image.size(), QSize(3840, 2160));
  // The stroke runs from x 400 to 800 at y 400, so (600, 400) is its middle; sampling multiplies
  // by the ratio. No colour was chosen, so this is the one drawing starts with.
  EXPECT_EQ(image.pixelColor(600 * 3, 400 * 3).rgb(), QColor::fromRgba(0xFFF44336).rgb());
  // 200 units below the stroke, where the plain application shows.
  EXPECT_EQ(image.pixelColor(600 * 3, 600 * 3).rgb(), QColor(Qt::white).rgb());
}

TEST(FeedbackOverlay, SecondSubmitWhileOneRunsDoesNothing) {
  Fixture f;
  std::vector<UserFeedback> received;
  FeedbackDone pending;
  f.open([&](const UserFeedback& fb, FeedbackDone done) {
    received.push_back(fb);
    // The answer is kept back, which holds the submission open until the test gives it.
    pending = done;
  });
  f.drawStroke(QPointF(300, 100), QPointF(500, 200));
  f.field()->setPlainText("menu is cut off");
  f.submitButton()->click();
  f.submitButton()->click();  // while the first waits for its capture
  ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
  f.submitButton()->click();  // while the handler has not answered
  // Waits for something that must not happen, so the limit is short: the full default would be
  // spent on each run.
  EXPECT_FALSE(waitUntil([&] { return received.size() > 1; }, 400));
  EXPECT_TRUE(f.overlay->controller()->isVisible());  // the handler is awaited
  // Null means success, and only then does the overlay close and drop its strokes.
  pending(nullptr);
  pending(nullptr);  // a second answer changes nothing
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].text, "menu is cut off");
  EXPECT_EQ(QImage::fromData(received[0].screenshot, "PNG").size(), QSize(3840, 2160));
  EXPECT_FALSE(f.overlay->controller()->isVisible());
  EXPECT_TRUE(f.widget()->painterController().strokeHistory().strokes().empty());
  EXPECT_TRUE(f.reported.empty());
}

TEST(FeedbackOverlay, ThrowingHandlerGoesToTheCrashHandlerAndTheOverlayStaysOpen) {
  std::vector<std::string> crashes;
  // This handler belongs to the whole process and refers to the local vector, so it must be taken
  // out again before the test returns.
  platform_engine::setUncaughtErrorHandler([&](std::exception_ptr error) {
    crashes.push_back(platform_engine::uncaughtErrorText(error).toStdString());
  });
  {
    Fixture f(false);  // no reporter of its own: the process's handler serves
    int calls = 0;
    f.open([&](const UserFeedback&, FeedbackDone) {
      ++calls;
      throw std::runtime_error("mail server down");
    });
    f.drawStroke(QPointF(300, 100), QPointF(500, 200));
    f.field()->setPlainText("keep me");
    f.submitButton()->click();
    // The handler runs after the asynchronous capture, so the error turns up some time after the
    // click.
    ASSERT_TRUE(waitUntil([&] { return !crashes.empty(); }));
    EXPECT_EQ(crashes, std::vector<std::string>{"mail server down"});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(f.overlay->controller()->isVisible());
    // After a failure the drawing and the text remain, so the user can send them again.
    EXPECT_EQ(f.widget()->painterController().strokeHistory().strokes().size(), 1u);
    EXPECT_EQ(f.field()->toPlainText(), "keep me");
    // If this flag stayed set, the second try below would be ignored as a repeated submit.
    EXPECT_FALSE(f.widget()->isSubmitting());
    f.submitButton()->click();  // a second try runs again
    EXPECT_TRUE(waitUntil([&] { return calls == 2; }));
  }
  platform_engine::setUncaughtErrorHandler({});
}

TEST(FeedbackOverlay, ThemeIsBuiltAfreshAfterALightDarkSwitch) {
  Fixture f;
  f.open();
  EXPECT_EQ(f.overlay->theme().brightness, RVBrightness::light);
  const QImage light = f.column()->grab().toImage();
  // Four pixels above the bottom in the middle, where the card's own background shows.
  EXPECT_EQ(light.pixelColor(light.width() / 2, light.height() - 4).rgb(),
            QColor::fromRgba(0xFFFAFAFA).rgb());
  f.widget()->setMode(FeedbackMode::navigate);
  f.overlay->setThemeMode(pkg_dark_mode::ThemeMode::dark);
  EXPECT_EQ(f.overlay->theme().feedbackSheetColor.value(), 0xFF303030u);
  // The column is fetched again, since the theme switch may have replaced the widget.
  const QImage dark = f.column()->grab().toImage();
  EXPECT_EQ(dark.pixelColor(dark.width() / 2, dark.height() - 4).rgb(),
            QColor::fromRgba(0xFF303030).rgb());
  EXPECT_EQ(f.column()->palette().color(QPalette::ButtonText), QColor(Qt::white));
  auto* description = f.widget()->sheet()->findChild<QWidget*>("feedback_description");
  // The white comes from the description style set in the dark theme.
  EXPECT_EQ(description->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(f.widget()->mode(), FeedbackMode::draw);  // a rebuild above resets the mode
}

TEST(FeedbackOverlay, OfOutsideAnOverlayIsAProgrammingError) {
  QWidget lone;
  // of throws instead of returning null, so a misplaced call shows up at once.
  EXPECT_THROW(FeedbackOverlay::of(&lone), std::logic_error);
}

// Dev hook: TP_FEEDBACK_OPEN_SHOT=file.png saves the open overlay as a picture.
TEST(FeedbackOverlay, OpenOverlayPicture) {
  Fixture f;
  f.open();
  f.widget()->painterController().setThickness(5);
  f.drawStroke(QPointF(200, 300), QPointF(700, 420));
  f.field()->setPlainText("The Start button is hard to find");
  // Lets pending layout and paint work finish before the picture is taken.
  QCoreApplication::processEvents();
  const QImage shot = f.window.grab().toImage();
  // The backdrop shows beside the shrunken application.
  EXPECT_EQ(shot.pixelColor(20, 200).rgb(), QColor::fromRgba(0xFF9E9E9E).rgb());
  EXPECT_EQ(shot.pixelColor(640, 200).rgb(), QColor(Qt::white).rgb());
  // With the variable unset no file is written, but the colour checks above still run.
  const QString file = qEnvironmentVariable("TP_FEEDBACK_OPEN_SHOT");
  if (!file.isEmpty()) {
    EXPECT_TRUE(shot.save(file));
  }
}

}  // namespace
}  // namespace tp_feedback
