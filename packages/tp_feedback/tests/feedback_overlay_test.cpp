#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <stdexcept>

#include "tp_feedback/back_button_interceptor.h"
#include "tp_feedback/controls_column.h"
#include "tp_feedback/feedback_bottom_sheet.h"
#include "tp_feedback/feedback_overlay.h"

namespace tp_feedback {
namespace {

template <class Pred>
bool waitUntil(Pred pred, int ms = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!pred() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return pred();
}

void click(QWidget* w, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QCoreApplication::sendEvent(w, &release);
}

void drag(QWidget* w, QPoint from, QPoint to) {
  auto send = [w](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) {
    send(QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A plain white application with one button.
struct Fixture {
  Fixture() {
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
    options.reportError = [this](std::exception_ptr, const QString& context) {
      reported.push_back(context);
    };
    overlay = new FeedbackOverlay(app, options, &window);
    window.resize(1280, 720);
    overlay->setGeometry(0, 0, 1280, 720);
    window.show();
    QCoreApplication::processEvents();
  }
  FeedbackWidget* widget() { return overlay->feedbackWidget(); }
  void open(FeedbackSubmitHandler handler = [](const UserFeedback&, FeedbackDone done) {
    done(nullptr);
  }) {
    overlay->controller()->show(std::move(handler));
    ASSERT_TRUE(waitUntil([&] { return widget()->animationValue() >= 1.0 - 1e-9; }));
  }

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
  EXPECT_EQ(f.widget()->controls(), nullptr);
  EXPECT_EQ(f.widget()->sheet(), nullptr);
  EXPECT_EQ(f.window.childAt(QPoint(50, 30)), f.button);
  click(f.button, QPoint(10, 10));
  EXPECT_EQ(f.clicks, 1);
  EXPECT_FALSE(BackButtonInterceptor::didPopRoute());  // the back action reaches the application
}

TEST(FeedbackOverlay, OpeningLaysOutAndHideResetsTheMode) {
  Fixture f;
  int notified = 0;
  f.overlay->controller()->addListener([&] { ++notified; });
  f.open();
  const FeedbackLayoutResult open = f.widget()->currentLayout();
  ASSERT_NE(f.widget()->controls(), nullptr);
  EXPECT_DOUBLE_EQ(open.screenshot.height(), 540);
  EXPECT_DOUBLE_EQ(open.sheet.y(), 0);
  EXPECT_EQ(f.widget()->controls()->geometry(), open.controls.toRect());
  EXPECT_EQ(f.widget()->mode(), FeedbackMode::draw);
  f.widget()->setMode(FeedbackMode::navigate);
  f.overlay->controller()->hide();
  EXPECT_EQ(f.widget()->mode(), FeedbackMode::draw);
  ASSERT_TRUE(waitUntil([&] { return !f.widget()->isDisplayed(); }));
  EXPECT_TRUE(waitUntil([&] { return f.widget()->controls() == nullptr; }));
  f.overlay->controller()->hide();  // already hidden: notifies, no animation
  EXPECT_EQ(notified, 3);
  EXPECT_FALSE(f.widget()->isDisplayed());
}

TEST(FeedbackOverlay, EnabledStateFollowsTheMode) {
  Fixture f;
  f.open();
  ControlsColumn* column = f.widget()->controls();
  struct Case { FeedbackMode mode; bool navigate, draw, tools; };
  for (const Case& c : {Case{FeedbackMode::draw, true, false, true},
                        Case{FeedbackMode::navigate, false, true, false}}) {
    f.widget()->setMode(c.mode);
    SCOPED_TRACE(toString(c.mode).toStdString());
    EXPECT_TRUE(column->findChild<QWidget*>("close_controls_column")->isEnabled());
    EXPECT_EQ(column->findChild<QWidget*>("navigate_button")->isEnabled(), c.navigate);
    EXPECT_EQ(column->findChild<QWidget*>("draw_button")->isEnabled(), c.draw);
    for (const char* key : {"undo_button", "clear_button", "0xFFF44336", "0xFFFFEB3B"}) {
      EXPECT_EQ(column->findChild<QWidget*>(key)->isEnabled(), c.tools) << key;
    }
  }
  f.widget()->setMode(FeedbackMode::draw);
  click(column->findChild<QWidget*>("0xFF4CAF50"), QPoint(20, 20));
  EXPECT_EQ(f.widget()->painterController().drawColor(), QColor::fromRgba(0xFF4CAF50));
  int current = 0;
  for (auto* b : column->findChildren<ColorSelectionIconButton*>()) current += b->isCurrent();
  EXPECT_EQ(current, 1);
  EXPECT_TRUE(column->findChild<ColorSelectionIconButton*>("0xFF4CAF50")->isCurrent());
}

TEST(FeedbackOverlay, StrokesUndoAndBackButton) {
  Fixture f;
  f.open();
  QWidget* area = f.widget()->findChild<QWidget*>("screenshot_id");
  const QRect shot = f.widget()->currentLayout().screenshot.toRect();
  for (int i = 0; i < 3; ++i) {
    drag(area, shot.topLeft() + QPoint(50, 50 + 40 * i), shot.topLeft() + QPoint(300, 60 + 40 * i));
  }
  const auto& history = f.widget()->painterController().strokeHistory();
  ASSERT_EQ(history.strokes().size(), 3u);
  EXPECT_FALSE(history.strokeInProgress());
  // Strokes are kept in the application's own coordinates.
  EXPECT_GT(history.strokes()[0].path.boundingRect().width(), 250 / 0.75 * 0.9);
  EXPECT_TRUE(BackButtonInterceptor::didPopRoute());
  EXPECT_TRUE(BackButtonInterceptor::didPopRoute());
  EXPECT_EQ(history.strokes().size(), 1u);
  f.widget()->setMode(FeedbackMode::navigate);
  EXPECT_FALSE(BackButtonInterceptor::didPopRoute());
  f.widget()->setMode(FeedbackMode::draw);
  EXPECT_TRUE(BackButtonInterceptor::didPopRoute());
  EXPECT_TRUE(history.strokes().empty());
  EXPECT_TRUE(BackButtonInterceptor::didPopRoute());  // no stroke left: closes
  EXPECT_FALSE(f.overlay->controller()->isVisible());
}

TEST(FeedbackOverlay, PathHistoryIgnoresWhatDoesNotFit) {
  PainterController pc;
  int notes = 0;
  pc.addListener([&] { ++notes; });
  pc.undo();
  EXPECT_EQ(notes, 1);
  pc.strokeHistory().updateCurrent(QPointF(1, 1));  // no start: nothing
  EXPECT_TRUE(pc.strokeHistory().strokes().empty());
  pc.setDrawColor(Qt::red);
  pc.strokeHistory().add(QPointF(0, 0));
  pc.strokeHistory().add(QPointF(5, 5));  // second start while drawing: ignored
  pc.setDrawColor(Qt::blue);              // the stroke keeps its pen
  pc.undo();
  pc.clear();
  ASSERT_EQ(pc.strokeHistory().strokes().size(), 1u);
  EXPECT_EQ(pc.strokeHistory().strokes()[0].paint.color(), QColor(Qt::red));
  pc.strokeHistory().endCurrent();
  pc.strokeHistory().add(QPointF(1, 1));
  pc.strokeHistory().endCurrent();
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
  drag(sheet, QPoint(640, 5), QPoint(640, -100));  // a short pull falls back
  EXPECT_DOUBLE_EQ(sheet->extent(), 0.25);
  drag(sheet, QPoint(640, 5), QPoint(640, -300));  // past half way: full height
  EXPECT_DOUBLE_EQ(sheet->extent(), 1.0);
  EXPECT_DOUBLE_EQ(f.widget()->sheetProgress(), 1.0);
  EXPECT_TRUE(BackButtonInterceptor::didPopRoute());
  EXPECT_DOUBLE_EQ(sheet->extent(), 0.25);
  EXPECT_DOUBLE_EQ(f.widget()->sheetProgress(), 0.0);
  EXPECT_TRUE(f.overlay->controller()->isVisible());
}

TEST(FeedbackOverlay, CaptureAtRatioThreeShowsTheStrokes) {
  EXPECT_EQ(ScreenshotController::imageSize(QSizeF(1000.5, 10), 3), QSize(3002, 30));
  Fixture f;
  f.open();
  auto& pc = f.widget()->painterController();
  pc.setThickness(20);
  pc.strokeHistory().add(QPointF(400, 400));
  pc.strokeHistory().updateCurrent(QPointF(800, 400));
  pc.strokeHistory().endCurrent();
  QByteArray png;
  f.widget()->screenshotController().capture(3, [&](QByteArray bytes) { png = bytes; },
                                             [](std::exception_ptr) {});
  ASSERT_TRUE(waitUntil([&] { return !png.isEmpty(); }));
  const QImage image = QImage::fromData(png, "PNG");
  EXPECT_EQ(image.size(), QSize(3840, 2160));
  EXPECT_EQ(image.pixelColor(600 * 3, 400 * 3).rgb(), QColor::fromRgba(0xFFF44336).rgb());
  EXPECT_EQ(image.pixelColor(600 * 3, 600 * 3).rgb(), QColor(Qt::white).rgb());
}

TEST(FeedbackOverlay, SubmitHandsOverTextAndScreenshotOnce) {
  Fixture f;
  std::vector<UserFeedback> received;
  FeedbackDone pending;
  f.open([&](const UserFeedback& fb, FeedbackDone done) {
    received.push_back(fb);
    pending = done;
  });
  QWidget* area = f.widget()->findChild<QWidget*>("screenshot_id");
  drag(area, QPoint(300, 100), QPoint(500, 200));
  auto* field = f.widget()->sheet()->findChild<QPlainTextEdit*>("text_input_field");
  field->setPlainText("menu is cut off");
  auto* submit = f.widget()->sheet()->findChild<QPushButton*>("submit_feedback_button");
  submit->click();
  submit->click();  // while the first runs: nothing
  ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
  submit->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.overlay->controller()->isVisible());  // the handler is awaited
  pending(nullptr);
  EXPECT_FALSE(waitUntil([&] { return received.size() > 1; }, 400));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].text, "menu is cut off");
  EXPECT_EQ(QImage::fromData(received[0].screenshot, "PNG").size(), QSize(3840, 2160));
  EXPECT_FALSE(f.overlay->controller()->isVisible());
  EXPECT_TRUE(f.widget()->painterController().strokeHistory().strokes().empty());
}

TEST(FeedbackOverlay, FailingHandlerIsReportedAndTheOverlayStaysOpen) {
  Fixture f;
  int calls = 0;
  f.open([&](const UserFeedback&, FeedbackDone) {
    ++calls;
    throw std::runtime_error("mail server down");
  });
  QWidget* area = f.widget()->findChild<QWidget*>("screenshot_id");
  drag(area, QPoint(300, 100), QPoint(500, 200));
  auto* field = f.widget()->sheet()->findChild<QPlainTextEdit*>("text_input_field");
  field->setPlainText("");
  f.widget()->sheet()->findChild<QPushButton*>("submit_feedback_button")->click();
  ASSERT_TRUE(waitUntil([&] { return !f.reported.empty(); }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(f.overlay->controller()->isVisible());
  EXPECT_EQ(f.widget()->painterController().strokeHistory().strokes().size(), 1u);
  EXPECT_FALSE(f.widget()->isSubmitting());
  field->setPlainText("second try");
  f.widget()->sheet()->findChild<QPushButton*>("submit_feedback_button")->click();
  EXPECT_TRUE(waitUntil([&] { return calls == 2; }));
}

TEST(FeedbackOverlay, ThemeFollowsALightDarkSwitch) {
  Fixture f;
  f.open();
  EXPECT_EQ(f.overlay->theme().brightness, RVBrightness::light);
  EXPECT_EQ(f.widget()->controls()->palette().color(QPalette::Window),
            QColor::fromRgba(0xFFFAFAFA));
  f.widget()->setMode(FeedbackMode::navigate);
  f.overlay->setThemeMode(pkg_dark_mode::ThemeMode::dark);
  EXPECT_EQ(f.overlay->theme().feedbackSheetColor.value(), 0xFF303030u);
  EXPECT_EQ(f.widget()->controls()->palette().color(QPalette::Window),
            QColor::fromRgba(0xFF303030));
  EXPECT_EQ(f.widget()->sheet()->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(f.widget()->mode(), FeedbackMode::draw);  // a rebuild above resets the mode
}

TEST(FeedbackOverlay, OfOutsideAnOverlayIsAProgrammingError) {
  QWidget lone;
  EXPECT_THROW(FeedbackOverlay::of(&lone), std::logic_error);
}

}  // namespace
}  // namespace tp_feedback
