// The draggable bottom sheet with the remark form. It rests at a quarter of
// the screen height, can be dragged up to the full height and snaps to one
// of the two when released.
#pragma once

#include <QWidget>
#include <functional>

class QPlainTextEdit;

namespace tp_feedback {

using FeedbackSubmitCallback = std::function<void(const QString& text)>;

// The form: description, a two-line text field and the submit button.
class StringFeedback : public QWidget {
 public:
  StringFeedback(FeedbackSubmitCallback submit, bool withDragHandle, QWidget* parent = nullptr);
  QPlainTextEdit* textField() const { return field_; }

 private:
  QPlainTextEdit* field_;
};

class FeedbackBottomSheet : public QWidget {
 public:
  // `progress` hears every change of how far the sheet is pulled up.
  FeedbackBottomSheet(FeedbackSubmitCallback submit, std::function<void(double)> progress,
                      QWidget* parent = nullptr);
  ~FeedbackBottomSheet() override;

  // The height the sheet may take and its rest size as a fraction of it.
  void setAvailable(double height, double restFraction);
  double extent() const { return extent_; }
  double minExtent() const { return minExtent_; }
  double visibleHeight() const { return extent_ * available_; }
  void setExtent(double extent);
  // Back to the rest size; false when it already rests there.
  bool resetToRest();
  StringFeedback* form() const { return form_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  bool onBackButton();

  StringFeedback* form_;
  std::function<void(double)> progress_;
  double available_ = 0;
  double minExtent_ = 0.25;
  double extent_ = 0.25;
  bool dragging_ = false;
  double dragStartY_ = 0;
  double dragStartExtent_ = 0;
};

}  // namespace tp_feedback
