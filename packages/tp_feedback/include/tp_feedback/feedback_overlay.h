// The feedback overlay around the whole application. Hidden, it is the
// application exactly as it is; opened (FeedbackController::show), the
// application shrinks into the upper part beside a column of controls and
// above a bottom sheet with a remark form, and the user draws over it and
// submits a remark with a screenshot.
//
//   auto* overlay = new FeedbackOverlay(appView, options, window);
//   FeedbackOverlay::of(anyWidgetInside)->show(handler);
#pragma once

#include <QGraphicsEffect>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

#include "pkg_dark_mode/rv_dark_mode_model.h"
#include "tp_feedback/feedback_controller.h"
#include "tp_feedback/feedback_layout.h"
#include "tp_feedback/feedback_theme_data.h"
#include "tp_feedback/painter_controller.h"
#include "tp_feedback/screenshot.h"

namespace tp_feedback {

class ControlsColumn;
class FeedbackBottomSheet;

struct FeedbackOverlayOptions {
  pkg_dark_mode::ThemeMode themeMode = pkg_dark_mode::ThemeMode::light;
  std::shared_ptr<const FeedbackThemeData> lightTheme = std::make_shared<FeedbackThemeData>();
  std::shared_ptr<const FeedbackThemeData> darkTheme;  // may be absent
  FeedbackMode initialMode = FeedbackMode::draw;
  double pixelRatio = 3;
  // Where a failed submission is reported; unset, it goes to the process's
  // uncaught-error handler, which the runner's crash report serves.
  std::function<void(std::exception_ptr error, const QString& context)> reportError;
};

// Carries the controller to every widget below the overlay.
class FeedbackData : public QObject {
 public:
  FeedbackData(FeedbackController* controller, QObject* host)
      : QObject(host), controller_(controller) {}
  FeedbackController* controller() const { return controller_; }

 private:
  FeedbackController* controller_;
};

// Fades a widget and shrinks it about its centre (to 70 %) as the sheet is
// pulled up; at rest (progress 0) the widget is drawn untouched.
class ScaleAndFade : public QGraphicsEffect {
 public:
  explicit ScaleAndFade(double opacityAtFull, QObject* parent = nullptr)
      : QGraphicsEffect(parent), opacityAtFull_(opacityAtFull) {
    setEnabled(false);
  }
  void setProgress(double progress);
  double progress() const { return progress_; }
  double opacity() const { return scaleAndFadeOpacity(opacityAtFull_, progress_); }
  double scale() const { return scaleAndFadeScale(progress_); }

 protected:
  void draw(QPainter* painter) override;

 private:
  double opacityAtFull_;
  double progress_ = 0;
};

class FeedbackWidget;

class FeedbackOverlay : public QWidget {
 public:
  FeedbackOverlay(QWidget* application, FeedbackOverlayOptions options, QWidget* parent = nullptr);
  ~FeedbackOverlay() override;

  // The controller of the overlay that holds `context`; throws
  // std::logic_error outside an overlay (a programming error).
  static FeedbackController* of(const QObject* context);

  FeedbackController* controller() { return &controller_; }
  FeedbackWidget* feedbackWidget() const { return widget_; }

  // The root view's light/dark choice; the overlay theme is chosen afresh.
  void setThemeMode(pkg_dark_mode::ThemeMode mode);
  // A rebuild from above with new themes (the root view's theme, dark-mode
  // or locale change): like every rebuild it puts the mode back.
  void setThemes(pkg_dark_mode::ThemeMode mode, std::shared_ptr<const FeedbackThemeData> light,
                 std::shared_ptr<const FeedbackThemeData> dark);
  const FeedbackThemeData& theme() const { return *theme_; }

  // The application's own, so a layout treats the overlay as the application.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void changeEvent(QEvent* event) override;

 private:
  void onUpdateOfController();
  void chooseTheme();

  FeedbackOverlayOptions options_;
  FeedbackController controller_;
  pkg_state_management::RVChangeNotifier::ListenerId listener_ = 0;
  std::shared_ptr<const FeedbackThemeData> theme_;
  FeedbackWidget* widget_ = nullptr;
};

// The overlay itself: the application chain, the animation, the controls
// column and the sheet.
class FeedbackWidget : public QWidget {
 public:
  FeedbackWidget(QWidget* application, const FeedbackOverlayOptions& options, QWidget* parent);
  ~FeedbackWidget() override;

  using QWidget::update;
  // Called on every notification of the controller and every rebuild above.
  void update(bool visible, std::shared_ptr<const FeedbackThemeData> theme);

  FeedbackMode mode() const { return mode_; }
  void setMode(FeedbackMode mode);
  PainterController& painterController() { return painter_; }
  ScreenshotController& screenshotController() { return screenshot_; }
  double animationValue() const;  // the curved t
  bool isDisplayed() const;       // the animation is not dismissed
  double sheetProgress() const { return sheetProgress_; }
  void setSheetProgress(double progress);
  bool isSubmitting() const { return submitting_; }
  FeedbackLayoutResult currentLayout() const;
  ControlsColumn* controls() const { return controls_; }
  FeedbackBottomSheet* sheet() const { return sheet_; }
  QWidget* application() const { return application_; }
  // Where the shrunken application is drawn and takes input while displayed.
  QWidget* applicationArea() const { return area_; }

  bool backButtonIntercept();
  // Hands the remark and a screenshot to the controller's handler.
  void submit(const QString& text);

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void runAnimation(double target);
  void paintArea(QPainter& p);
  void areaMouse(QMouseEvent* event);
  void areaWheel(QWheelEvent* event);
  void relayout();
  void onAnimation();
  void createOpenParts();
  void dropOpenParts();
  void applyTheme();
  void hideKeyboard();
  void refreshDrawing();
  QTransform appTransform() const;
  void finishSubmission(std::exception_ptr error);

  FeedbackOverlayOptions options_;
  std::shared_ptr<const FeedbackThemeData> theme_;
  bool visible_ = false;
  FeedbackMode mode_;
  PainterController painter_;
  ScreenshotController screenshot_;
  QPointer<QWidget> application_;
  PaintOnChild* paintOnChild_ = nullptr;
  Screenshot* chain_ = nullptr;
  QWidget* area_ = nullptr;
  QVariantAnimation animation_;
  double rawValue_ = 0;
  QTimer liveRefresh_;
  double sheetProgress_ = 0;
  ControlsColumn* controls_ = nullptr;
  FeedbackBottomSheet* sheet_ = nullptr;
  bool submitting_ = false;
  QPointer<QWidget> pressTarget_;  // navigate mode: the widget that took the press
  pkg_state_management::RVChangeNotifier::ListenerId painterListener_ = 0;
};

}  // namespace tp_feedback
