// Capturing the application view with its strokes as a PNG.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QWidget>
#include <exception>
#include <functional>

namespace tp_feedback {

class ScreenshotController {
 public:
  using Done = std::function<void(QByteArray png)>;
  using Failed = std::function<void(std::exception_ptr error)>;
  // Reports an error to whoever handles the program's errors.
  using Reporter = std::function<void(std::exception_ptr error, const QString& context)>;

  // After the current turn of the event loop, renders the attached widget at
  // `pixelRatio` on the UI thread and encodes the PNG on a pool thread; one of
  // the two callbacks is called on the UI thread. Without an attached widget
  // the error is reported and the capture fails with "Could not take screenshot".
  void capture(double pixelRatio, Done done, Failed failed, Reporter report = {}) const;

  // Image size for a logical size: rounded up at the ratio.
  static QSize imageSize(QSizeF logical, double pixelRatio);

  void attach(QWidget* widget) { container_ = widget; }
  QWidget* attached() const { return container_; }

 private:
  QPointer<QWidget> container_;
};

// Lays the drawing surface over the application while drawing is enabled.
class PainterController;
class PaintOnChild : public QWidget {
 public:
  PaintOnChild(QWidget* child, PainterController* controller, QWidget* parent = nullptr);
  void setDrawingEnabled(bool enabled);
  bool drawingEnabled() const { return painter_ != nullptr; }
  QWidget* child() const { return child_; }
  QWidget* painter() const { return painter_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QPointer<QWidget> child_;
  PainterController* controller_;
  QWidget* painter_ = nullptr;
};

// The widget whose rendering is the screenshot (the application with the
// drawing layer); its child fills it.
class Screenshot : public QWidget {
 public:
  Screenshot(QWidget* child, ScreenshotController* controller, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QPointer<QWidget> child_;
};

}  // namespace tp_feedback
