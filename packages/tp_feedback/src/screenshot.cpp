#include "tp_feedback/screenshot.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRunnable>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "tp_feedback/painter_controller.h"

namespace tp_feedback {

QSize ScreenshotController::imageSize(QSizeF logical, double pixelRatio) {
  return QSize(int(std::ceil(logical.width() * pixelRatio)),
               int(std::ceil(logical.height() * pixelRatio)));
}

// Steps: wait out the current turn, render on the UI thread, encode on a pool
// thread, answer on the UI thread (only while the target still lives).
void ScreenshotController::capture(double pixelRatio, Done done, Failed failed,
                                   Reporter report) const {
  QPointer<QWidget> target = container_;
  auto* receiver = new QObject();  // carries the answer back to the UI thread
  QTimer::singleShot(0, receiver, [=] {
    if (!target) {
      receiver->deleteLater();
      auto error = std::make_exception_ptr(std::runtime_error(
          "_containerKey.currentContext is null. Thus we can't create a screenshot"));
      if (report) report(error, "Tried to find a context to use it to create a screenshot");
      failed(std::make_exception_ptr(std::runtime_error("Could not take screenshot")));
      return;
    }
    QImage image(imageSize(target->size(), pixelRatio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      target->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    QThreadPool::globalInstance()->start([image, receiver, done, failed] {
      QByteArray png;
      {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
      }
      QMetaObject::invokeMethod(
          receiver,
          [png, receiver, done, failed] {
            receiver->deleteLater();
            if (png.isEmpty()) {
              failed(std::make_exception_ptr(std::runtime_error("Could not encode screenshot")));
            } else {
              done(png);
            }
          },
          Qt::QueuedConnection);
    });
  });
}

PaintOnChild::PaintOnChild(QWidget* child, PainterController* controller, QWidget* parent)
    : QWidget(parent), child_(child), controller_(controller) {
  if (child_) child_->setParent(this);
}

void PaintOnChild::setDrawingEnabled(bool enabled) {
  if (enabled == drawingEnabled()) return;
  if (enabled) {
    painter_ = new Painter(controller_, this);
    painter_->setGeometry(rect());
    painter_->show();
    painter_->raise();
  } else {
    // A drag cut off here never sees its release: end its stroke, or undo and
    // clear would refuse to act and the next drag would extend it.
    controller_->strokeHistory().endCurrent();
    delete painter_;
    painter_ = nullptr;
  }
}

Screenshot::Screenshot(QWidget* child, ScreenshotController* controller, QWidget* parent)
    : QWidget(parent), child_(child) {
  if (child_) child_->setParent(this);
  controller->attach(this);
}

void Screenshot::resizeEvent(QResizeEvent*) {
  if (child_) child_->setGeometry(rect());
}

void PaintOnChild::resizeEvent(QResizeEvent*) {
  if (child_) child_->setGeometry(rect());
  if (painter_) painter_->setGeometry(rect());
}

}  // namespace tp_feedback
