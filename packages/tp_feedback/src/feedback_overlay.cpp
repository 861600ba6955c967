#include "tp_feedback/feedback_overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTimer>
#include <cmath>
#include <stdexcept>

#include "pkg_core/debug_print.h"
#include "tp_feedback/back_button_interceptor.h"
#include "tp_feedback/controls_column.h"
#include "tp_feedback/feedback_bottom_sheet.h"
#include "tp_feedback/feedback_localizations.h"

namespace tp_feedback {
namespace {

QColor qcolor(RVColor c) { return QColor::fromRgba(c.value()); }

RVBrightness platformBrightness() {
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128
             ? RVBrightness::dark
             : RVBrightness::light;
}

void reportDefault(std::exception_ptr error, const QString& context) {
  std::string what = "unknown error";
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  pkg_core::debugPrint(context.toStdString() + ": " + what);
}

// The area that shows the shrunken application while the overlay is
// displayed; it hands painting and input back to the overlay.
class ApplicationArea : public QWidget {
 public:
  ApplicationArea(FeedbackWidget* owner, std::function<void(QPainter&)> paint,
                  std::function<void(QMouseEvent*)> mouse)
      : QWidget(owner), paint_(std::move(paint)), mouse_(std::move(mouse)) {
    setObjectName("screenshot_id");
    setMouseTracking(false);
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

 private:
  std::function<void(QPainter&)> paint_;
  std::function<void(QMouseEvent*)> mouse_;
};

}  // namespace

// ---- FeedbackOverlay --------------------------------------------------------

FeedbackOverlay::FeedbackOverlay(QWidget* application, FeedbackOverlayOptions options,
                                 QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  if (!options_.lightTheme) options_.lightTheme = std::make_shared<FeedbackThemeData>();
  if (!options_.reportError) options_.reportError = reportDefault;
  new FeedbackData(&controller_, this);
  FeedbackLocalization::install(this);
  chooseTheme();
  widget_ = new FeedbackWidget(application, options_, this);
  widget_->setGeometry(rect());
  listener_ = controller_.addListener([this] { onUpdateOfController(); });
  widget_->update(controller_.isVisible(), *theme_);
}

FeedbackOverlay::~FeedbackOverlay() {
  controller_.removeListener(listener_);
  delete widget_;  // before the controller it reaches through of()
  widget_ = nullptr;
}

FeedbackController* FeedbackOverlay::of(const QObject* context) {
  for (const QObject* o = context; o; o = o->parent()) {
    if (auto* data = o->findChild<FeedbackData*>(QString(), Qt::FindDirectChildrenOnly)) {
      return data->controller();
    }
  }
  throw std::logic_error("FeedbackOverlay.of() called outside a feedback overlay");
}

void FeedbackOverlay::onUpdateOfController() {
  if (widget_) widget_->update(controller_.isVisible(), *theme_);
}

void FeedbackOverlay::setThemeMode(pkg_dark_mode::ThemeMode mode) {
  options_.themeMode = mode;
  chooseTheme();
  onUpdateOfController();
}

void FeedbackOverlay::chooseTheme() {
  theme_ = chooseFeedbackTheme(options_.themeMode, platformBrightness(), options_.lightTheme,
                               options_.darkTheme);
}

void FeedbackOverlay::resizeEvent(QResizeEvent*) {
  if (widget_) widget_->setGeometry(rect());
}

void FeedbackOverlay::changeEvent(QEvent* event) {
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
  paintOnChild_ = new PaintOnChild(application, &painter_);
  chain_ = new Screenshot(paintOnChild_, &screenshot_, this);
  chain_->setGeometry(rect());
  area_ = new ApplicationArea(
      this, [this](QPainter& p) { paintArea(p); }, [this](QMouseEvent* e) { areaMouse(e); });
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
  painter_.removeListener(painterListener_);
  delete controls_;
  delete sheet_;
  controls_ = nullptr;
  sheet_ = nullptr;
  delete chain_;  // holds the Painter, which listens to painter_
  chain_ = nullptr;
}

void FeedbackWidget::update(bool visible, const FeedbackThemeData& theme) {
  theme_ = &theme;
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

bool FeedbackWidget::isDisplayed() const {
  return rawValue_ > 0 || animation_.state() == QAbstractAnimation::Running;
}

void FeedbackWidget::setSheetProgress(double progress) {
  sheetProgress_ = progress;
  if (progress == 0.0 && sheet_) sheet_->resetToRest();
  if (controls_) {
    controls_->setWindowOpacity(1);
    controls_->setVisible(scaleAndFadeOpacity(0, progress) > 0.01);
  }
  area_->update();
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
    controls_->raise();
    sheet_->raise();
    liveRefresh_.start();
  } else {
    liveRefresh_.stop();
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
  controls_ = new ControlsColumn(pens, std::move(callbacks), this);
  sheet_ = new FeedbackBottomSheet([this](const QString& text) { submit(text); },
                                   [this](double p) { setSheetProgress(p); }, this);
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
  // Built afresh on every update, so a light/dark switch reaches the
  // controls and the sheet as well as the backdrop.
  QPalette card = palette();
  card.setColor(QPalette::Window, qcolor(theme_->feedbackSheetColor));
  card.setColor(QPalette::Base, qcolor(theme_->feedbackSheetColor));
  card.setColor(QPalette::ButtonText, qcolor(theme_->colorScheme.onSurface));
  card.setColor(QPalette::WindowText, qcolor(theme_->colorScheme.onSurface));
  card.setColor(QPalette::Mid, qcolor(theme_->colorScheme.onSurface.withAlpha(0x1F)));
  if (controls_) {
    controls_->setPalette(card);
    controls_->setActiveModeColor(qcolor(FeedbackThemeData::activeModeColor));
    controls_->setState(mode_, painter_.drawColor());
  }
  if (sheet_) {
    QPalette sheet = card;
    sheet.setColor(QPalette::WindowText, qcolor(theme_->bottomSheetDescriptionStyle.color));
    sheet_->setPalette(sheet);
    sheet_->setProperty("dragHandleColor", qcolor(theme_->dragHandleColor));
    QPalette field = sheet_->form()->textField()->palette();
    field.setColor(QPalette::Text, qcolor(FeedbackThemeData::remarkFieldStyle.color));
    sheet_->form()->textField()->setPalette(field);
  }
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
  const FeedbackLayoutResult r = currentLayout();
  area_->setGeometry(rect());
  if (controls_) controls_->setGeometry(r.controls.toRect());
  if (sheet_) {
    sheet_->setAvailable(r.sheet.height(),
                         sheetRestFraction(FeedbackThemeData::sheetHeightFraction, height(), 0, 0));
    const double visibleHeight = sheet_->visibleHeight();
    sheet_->setGeometry(QRectF(0, r.sheet.bottom() - visibleHeight, r.sheet.width(), visibleHeight)
                            .toRect());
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
  // Navigate mode: the application under the overlay keeps taking clicks.
  QWidget* target = chain_->childAt(local.toPoint());
  if (!target) return;
  const QPointF targetLocal = target->mapFrom(chain_, local.toPoint());
  QMouseEvent forwarded(e->type(), targetLocal, e->globalPosition(), e->button(), e->buttons(),
                        e->modifiers());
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

// Steps: keyboard away, 200 ms, capture off the UI thread, handler awaited,
// then close and clear. A second press while one runs does nothing; a
// failure anywhere is reported here and leaves the overlay open as it was.
void FeedbackWidget::submit(const QString& text) {
  if (submitting_) return;
  FeedbackController* controller = FeedbackOverlay::of(this);
  FeedbackSubmitHandler handler = controller->submitHandler();
  submitting_ = true;
  hideKeyboard();
  QPointer<FeedbackWidget> self(this);
  auto fail = [self](std::exception_ptr error) {
    if (self) self->finishSubmission(error);
  };
  QTimer::singleShot(200, this, [this, text, handler, fail, self] {
    screenshot_.capture(
        options_.pixelRatio,
        [text, handler, fail, self](QByteArray png) {
          if (!self) return;
          auto once = std::make_shared<bool>(false);
          FeedbackDone done = [once, fail](std::exception_ptr error) {
            if (*once) return;
            *once = true;
            fail(error);
          };
          try {
            if (!handler) throw std::logic_error("The feedback overlay has no submit handler");
            handler(UserFeedback{text, png}, done);
          } catch (...) {
            done(std::current_exception());
          }
        },
        fail, options_.reportError);
  });
}

void FeedbackWidget::finishSubmission(std::exception_ptr error) {
  submitting_ = false;
  if (error) {
    options_.reportError(error, "Feedback submission failed");
    return;
  }
  FeedbackOverlay::of(this)->hide();
  painter_.clear();
}

}  // namespace tp_feedback
