// The overlay, in the order it works:
//  1. FeedbackOverlay holds the controller and the chosen theme, and hands
//     both to FeedbackWidget on every notification and every rebuild;
//  2. FeedbackWidget keeps the application where it is (Screenshot around
//     PaintOnChild around the application). Hidden, that is all there is;
//  3. displayed, an opaque area covers it and draws the live application
//     scaled into its place, with the controls column and the sheet on top;
//     the area turns input into strokes (draw) or hands it to the
//     application (navigate);
//  4. a submission captures the chain, awaits the handler, then closes.
#include "tp_feedback/feedback_overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTimer>
#include <cmath>
#include <stdexcept>

#include <platform_engine/uncaught_error.h>

#include "tp_feedback/back_button_interceptor.h"
#include "tp_feedback/controls_column.h"
#include "tp_feedback/feedback_bottom_sheet.h"
#include "tp_feedback/feedback_localizations.h"

namespace tp_feedback {
namespace {

QColor qcolor(RVColor c) { return QColor::fromRgba(c.value()); }

RVBrightness platformBrightness() {
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? RVBrightness::dark
                                                                              : RVBrightness::light;
}

void reportToProcess(std::exception_ptr error, const QString&) {
  platform_engine::reportUncaughtError(error);
}

// Covers the overlay while it is displayed: the backdrop with the shrunken
// application, and the parent of the controls column and the sheet.
class ApplicationArea : public QWidget {
 public:
  ApplicationArea(FeedbackWidget* owner, std::function<void(QPainter&)> paint,
                  std::function<void(QMouseEvent*)> mouse, std::function<void(QWheelEvent*)> wheel)
      : QWidget(owner),
        paint_(std::move(paint)),
        mouse_(std::move(mouse)),
        wheel_(std::move(wheel)) {
    setObjectName("screenshot_id");
    // It paints every pixel, so the application below need not be painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paint_(p);
  }
  void mousePressEvent(QMouseEvent* e) override { mouse_(e); }
  void mouseMoveEvent(QMouseEvent* e) override { mouse_(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { mouse_(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { mouse_(e); }
  void wheelEvent(QWheelEvent* e) override { wheel_(e); }

 private:
  std::function<void(QPainter&)> paint_;
  std::function<void(QMouseEvent*)> mouse_;
  std::function<void(QWheelEvent*)> wheel_;
};

}  // namespace

// ---- FeedbackOverlay --------------------------------------------------------

FeedbackOverlay::FeedbackOverlay(QWidget* application, FeedbackOverlayOptions options,
                                 QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName("feedback_overlay");
  if (!options_.lightTheme) options_.lightTheme = std::make_shared<FeedbackThemeData>();
  if (!options_.reportError) options_.reportError = reportToProcess;
  new FeedbackData(&controller_, this);
  chooseTheme();
  widget_ = new FeedbackWidget(application, options_, this);
  widget_->setGeometry(rect());
  listener_ = controller_.addListener([this] { onUpdateOfController(); });
  widget_->update(controller_.isVisible(), theme_);
}

FeedbackOverlay::~FeedbackOverlay() {
  controller_.removeListener(listener_);
  delete widget_;  // before the controller it reaches through of()
  widget_ = nullptr;
}

FeedbackController* FeedbackOverlay::of(const QObject* context) {
  for (const QObject* o = context; o; o = o->parent()) {
    for (const QObject* child : o->children()) {
      if (auto* data = dynamic_cast<const FeedbackData*>(child)) return data->controller();
    }
  }
  throw std::logic_error("FeedbackOverlay.of() called outside a feedback overlay");
}

void FeedbackOverlay::onUpdateOfController() {
  if (widget_) widget_->update(controller_.isVisible(), theme_);
}

void FeedbackOverlay::setThemeMode(pkg_dark_mode::ThemeMode mode) {
  setThemes(mode, options_.lightTheme, options_.darkTheme);
}

void FeedbackOverlay::setThemes(pkg_dark_mode::ThemeMode mode,
                                std::shared_ptr<const FeedbackThemeData> light,
                                std::shared_ptr<const FeedbackThemeData> dark) {
  options_.themeMode = mode;
  if (light) options_.lightTheme = std::move(light);
  options_.darkTheme = std::move(dark);
  chooseTheme();
  onUpdateOfController();
}

void FeedbackOverlay::chooseTheme() {
  theme_ = chooseFeedbackTheme(options_.themeMode, platformBrightness(), options_.lightTheme,
                               options_.darkTheme);
}

QSize FeedbackOverlay::sizeHint() const {
  QWidget* app = widget_ ? widget_->application() : nullptr;
  return app ? app->sizeHint() : QWidget::sizeHint();
}

QSize FeedbackOverlay::minimumSizeHint() const {
  QWidget* app = widget_ ? widget_->application() : nullptr;
  return app ? app->minimumSizeHint() : QWidget::minimumSizeHint();
}

void FeedbackOverlay::resizeEvent(QResizeEvent*) {
  if (widget_) widget_->setGeometry(rect());
}

void FeedbackOverlay::changeEvent(QEvent* event) {
  // Following the system: a changed platform palette may switch the theme.
  if (event->type() == QEvent::ApplicationPaletteChange) {
    chooseTheme();
    onUpdateOfController();
  }
  QWidget::changeEvent(event);
}

// ---- FeedbackWidget ---------------------------------------------------------

FeedbackWidget::FeedbackWidget(QWidget* application, const FeedbackOverlayOptions& options,
                               QWidget* parent)
    : QWidget(parent), options_(options), mode_(options.initialMode), application_(application) {
  painter_.setThickness(5.0);
  painter_.setDrawColor(qcolor(FeedbackThemeData::penColors[0]));
  const bool shown = application && !application->isHidden();
  paintOnChild_ = new PaintOnChild(application, &painter_);
  chain_ = new Screenshot(paintOnChild_, &screenshot_, this);
  chain_->setGeometry(rect());
  // Re-parenting hides a widget; the application stays as it was.
  if (application && (shown || !application->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
    application->show();
  }
  area_ = new ApplicationArea(
      this, [this](QPainter& p) { paintArea(p); }, [this](QMouseEvent* e) { areaMouse(e); },
      [this](QWheelEvent* e) { areaWheel(e); });
  // The overlay's texts live beside the application, not above it, so the
  // application's own lookups never meet them.
  FeedbackLocalization::install(area_);
  area_->hide();
  animation_.setStartValue(0.0);
  animation_.setEndValue(0.0);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    rawValue_ = v.toDouble();
    onAnimation();
  });
  connect(&animation_, &QVariantAnimation::finished, this, [this] { onAnimation(); });
  // While displayed, the shrunken view follows the live application.
  liveRefresh_.setInterval(50);
  connect(&liveRefresh_, &QTimer::timeout, area_, [this] { area_->update(); });
  painterListener_ = painter_.addListener([this] {
    if (area_->isVisible()) area_->update();
    if (controls_) controls_->setState(mode_, painter_.drawColor());
  });
  BackButtonInterceptor::add(this, [this] { return backButtonIntercept(); });
}

FeedbackWidget::~FeedbackWidget() {
  BackButtonInterceptor::remove(this);
  animation_.stop();
  liveRefresh_.stop();
  painter_.removeListener(painterListener_);
  delete area_;  // with the controls and the sheet
  area_ = nullptr;
  controls_ = nullptr;
  sheet_ = nullptr;
  delete chain_;  // holds the Painter, which listens to painter_
  chain_ = nullptr;
}

void FeedbackWidget::update(bool visible, std::shared_ptr<const FeedbackThemeData> theme) {
  theme_ = std::move(theme);
  mode_ = options_.initialMode;
  const bool was = visible_;
  visible_ = visible;
  if (!was && visible) {
    runAnimation(1.0);
  } else if (was && !visible) {
    runAnimation(0.0);
    setSheetProgress(0.0);
  }
  applyTheme();
  refreshDrawing();
}

void FeedbackWidget::runAnimation(double target) {
  // Turning round mid-way starts from where the animation is.
  animation_.stop();
  const double from = rawValue_;
  animation_.setStartValue(from);
  animation_.setEndValue(target);
  animation_.setDuration(std::max(1, int(std::lround(300 * std::abs(target - from)))));
  animation_.start();
  onAnimation();
}

void FeedbackWidget::setMode(FeedbackMode mode) {
  mode_ = mode;
  hideKeyboard();
  refreshDrawing();
}

double FeedbackWidget::animationValue() const { return feedbackCurve(rawValue_); }

void ScaleAndFade::setProgress(double progress) {
  progress_ = progress;
  setEnabled(progress != 0);  // drawn straight at rest
  update();
}

void ScaleAndFade::draw(QPainter* painter) {
  if (progress_ == 0) {
    drawSource(painter);
    return;
  }
  QPoint offset;
  const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, PadToEffectiveBoundingRect);
  if (pixmap.isNull()) return;
  const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
  painter->save();
  painter->setOpacity(painter->opacity() * opacity());
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->translate(centre);
  painter->scale(scale(), scale());
  painter->translate(-centre);
  painter->drawPixmap(offset, pixmap);
  painter->restore();
}

bool FeedbackWidget::isDisplayed() const {
  return rawValue_ > 0 || animation_.state() == QAbstractAnimation::Running;
}

void FeedbackWidget::setSheetProgress(double progress) {
  sheetProgress_ = progress;
  if (progress == 0.0 && sheet_) sheet_->resetToRest();
  if (controls_) {
    // The column shrinks and fades out completely while the sheet is pulled up.
    auto* effect = static_cast<ScaleAndFade*>(controls_->graphicsEffect());
    if (effect) effect->setProgress(progress);
    controls_->setVisible(scaleAndFadeOpacity(0, progress) > 0.01);
  }
  relayout();
}

void FeedbackWidget::refreshDrawing() {
  paintOnChild_->setDrawingEnabled(mode_ == FeedbackMode::draw && visible_);
  if (controls_) controls_->setState(mode_, painter_.drawColor());
  area_->update();
}

void FeedbackWidget::onAnimation() {
  const bool display = isDisplayed();
  if (display && !controls_) createOpenParts();
  if (!display && controls_) dropOpenParts();
  area_->setVisible(display);
  if (display) {
    area_->raise();
    liveRefresh_.start();
  } else {
    liveRefresh_.stop();
    pressTarget_ = nullptr;
  }
  relayout();
}

void FeedbackWidget::createOpenParts() {
  std::vector<QColor> pens;
  for (RVColor c : FeedbackThemeData::penColors) pens.push_back(qcolor(c));
  ControlsColumnCallbacks callbacks;
  callbacks.onPenColorSelected = [this](QColor c) {
    painter_.setDrawColor(c);
    hideKeyboard();
  };
  callbacks.onUndoStroke = [this] {
    painter_.undo();
    hideKeyboard();
  };
  callbacks.onModeSelected = [this](FeedbackMode m) { setMode(m); };
  callbacks.onClose = [this] {
    hideKeyboard();
    FeedbackOverlay::of(this)->hide();
  };
  callbacks.onClearStrokes = [this] {
    painter_.clear();
    hideKeyboard();
  };
  const FeedbackLocalizations& texts = FeedbackLocalizations::of(area_);
  controls_ = new ControlsColumn(texts, pens, std::move(callbacks), area_);
  controls_->setGraphicsEffect(new ScaleAndFade(0, controls_));
  sheet_ = new FeedbackBottomSheet(
      texts, [this](const QString& text) { submit(text); },
      [this](double p) { setSheetProgress(p); }, area_);
  applyTheme();
  controls_->setState(mode_, painter_.drawColor());
  controls_->show();
  sheet_->show();
}

void FeedbackWidget::dropOpenParts() {
  // The sheet and its form are new at every opening.
  controls_->hide();
  sheet_->hide();
  controls_->deleteLater();
  sheet_->deleteLater();
  controls_ = nullptr;
  sheet_ = nullptr;
}

void FeedbackWidget::applyTheme() {
  if (!theme_) return;
  // Made afresh on every update, so a light/dark switch reaches the controls
  // and the sheet as well as the backdrop.
  const bool dark = theme_->brightness == RVBrightness::dark;
  const QColor foreground = QColor::fromRgba(dark ? 0xFFFFFFFF : 0xDD000000);
  const QColor divider = QColor::fromRgba(dark ? 0x1FFFFFFF : 0x1F000000);
  if (controls_) {
    controls_->setColors(qcolor(theme_->feedbackSheetColor), foreground, divider,
                         qcolor(FeedbackThemeData::activeModeColor));
    controls_->setState(mode_, painter_.drawColor());
  }
  if (sheet_) sheet_->applyTheme(*theme_);
  area_->update();
}

FeedbackLayoutResult FeedbackWidget::currentLayout() const {
  FeedbackLayoutInput in;
  in.display = isDisplayed();
  in.media.size = size();
  in.sheetFraction = FeedbackThemeData::sheetHeightFraction;
  in.t = animationValue();
  in.overlaySize = size();
  in.controlsSize = controls_ ? QSizeF(controls_->sizeHint()) : QSizeF();
  in.sheetHeight = height();
  return FeedbackLayoutDelegate(in).performLayout();
}

void FeedbackWidget::relayout() {
  chain_->setGeometry(rect());
  area_->setGeometry(rect());
  const FeedbackLayoutResult r = currentLayout();
  if (controls_) controls_->setGeometry(r.controls.toRect());
  if (sheet_) {
    sheet_->setAvailable(r.sheet.height(),
                         sheetRestFraction(FeedbackThemeData::sheetHeightFraction, height(), 0, 0));
    // Only the pulled-up part of the sheet is on screen.
    const double visibleHeight = sheet_->visibleHeight();
    sheet_->setGeometry(
        QRectF(0, r.sheet.bottom() - visibleHeight, r.sheet.width(), visibleHeight).toRect());
  }
  area_->update();
}

void FeedbackWidget::resizeEvent(QResizeEvent*) { relayout(); }

// The application drawn into its area: scaled about the area's centre
// (shrinking further while the sheet is pulled up), corners rounded in the
// application's own coordinates.
QTransform FeedbackWidget::appTransform() const {
  const FeedbackLayoutResult r = currentLayout();
  const double s = r.appScale * scaleAndFadeScale(sheetProgress_);
  QTransform t;
  t.translate(r.screenshot.center().x(), r.screenshot.center().y());
  t.scale(s, s);
  t.translate(-width() / 2.0, -height() / 2.0);
  return t;
}

void FeedbackWidget::paintArea(QPainter& p) {
  if (!theme_) return;
  p.fillRect(rect(), qcolor(theme_->background));
  const FeedbackLayoutResult r = currentLayout();
  const QPixmap shot = chain_->grab();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setOpacity(scaleAndFadeOpacity(0.01, sheetProgress_));
  p.setTransform(appTransform());
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), r.cornerRadius, r.cornerRadius);
  p.setClipPath(clip);
  p.drawPixmap(rect(), shot);
  p.restore();
}

void FeedbackWidget::areaMouse(QMouseEvent* e) {
  const QPointF local = appTransform().inverted().map(e->position());
  if (mode_ == FeedbackMode::draw && visible_) {
    auto& history = painter_.strokeHistory();
    if (e->type() == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
      // Strokes begin on the application only, not on the backdrop.
      if (!QRectF(chain_->rect()).contains(local)) return;
      history.add(local);
    } else if (e->type() == QEvent::MouseMove) {
      history.updateCurrent(local);
    } else if (e->type() == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton) {
      history.endCurrent();
    } else {
      return;
    }
    painter_.notifyListeners();
    return;
  }
  // Navigate mode: the application keeps taking input; like a real press,
  // the widget that took the press gets the moves and the release.
  QWidget* target = pressTarget_;
  if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick ||
      !target) {
    target = chain_->childAt(local.toPoint());
  }
  if (!target) return;
  if (e->type() == QEvent::MouseButtonPress) pressTarget_ = target;
  QMouseEvent forwarded(e->type(), target->mapFrom(chain_, local), e->globalPosition(), e->button(),
                        e->buttons(), e->modifiers());
  QCoreApplication::sendEvent(target, &forwarded);
  if (e->type() == QEvent::MouseButtonRelease && e->buttons() == Qt::NoButton) {
    pressTarget_ = nullptr;
  }
  area_->update();
}

void FeedbackWidget::areaWheel(QWheelEvent* e) {
  if (mode_ == FeedbackMode::draw && visible_) return;
  const QPointF local = appTransform().inverted().map(e->position());
  QWidget* target = chain_->childAt(local.toPoint());
  if (!target) return;
  QWheelEvent forwarded(target->mapFrom(chain_, local), e->globalPosition(), e->pixelDelta(),
                        e->angleDelta(), e->buttons(), e->modifiers(), e->phase(), e->inverted());
  QCoreApplication::sendEvent(target, &forwarded);
  area_->update();
}

void FeedbackWidget::hideKeyboard() {
  QWidget* focus = QApplication::focusWidget();
  if (focus && isAncestorOf(focus)) focus->clearFocus();
}

bool FeedbackWidget::backButtonIntercept() {
  if (!(mode_ == FeedbackMode::draw && visible_)) return false;
  if (painter_.strokeHistory().strokes().empty()) {
    FeedbackOverlay::of(this)->hide();
  } else {
    painter_.undo();
  }
  return true;
}

// Steps: keyboard away, 200 ms, capture (encoded off the UI thread), the
// handler awaited, then close and clear. A second press while one runs does
// nothing; a failure anywhere ends the submission here, is reported, and
// leaves the overlay open with its strokes and text.
void FeedbackWidget::submit(const QString& text) {
  if (submitting_) return;
  submitting_ = true;
  QPointer<FeedbackWidget> self(this);
  auto finish = [self](std::exception_ptr error) {
    if (self) self->finishSubmission(error);
  };
  try {
    FeedbackSubmitHandler handler = FeedbackOverlay::of(this)->submitHandler();
    hideKeyboard();
    QTimer::singleShot(200, this, [this, text, handler, finish] {
      try {
        screenshot_.capture(
            options_.pixelRatio,
            [text, handler, finish](QByteArray png) {
              // The handler may answer at once, later, or throw; only its
              // first answer counts.
              auto answered = std::make_shared<bool>(false);
              FeedbackDone done = [answered, finish](std::exception_ptr error) {
                if (*answered) return;
                *answered = true;
                finish(error);
              };
              try {
                if (!handler) throw std::logic_error("The feedback overlay has no submit handler");
                handler(UserFeedback{text, png}, done);
              } catch (...) {
                done(std::current_exception());
              }
            },
            finish, options_.reportError);
      } catch (...) {
        finish(std::current_exception());
      }
    });
  } catch (...) {
    finish(std::current_exception());
  }
}

void FeedbackWidget::finishSubmission(std::exception_ptr error) {
  submitting_ = false;
  if (error) {
    try {
      options_.reportError(error, "Feedback submission failed");
    } catch (...) {
      platform_engine::reportUncaughtError(std::current_exception());
    }
    return;
  }
  FeedbackOverlay::of(this)->hide();
  painter_.clear();
}

}  // namespace tp_feedback
