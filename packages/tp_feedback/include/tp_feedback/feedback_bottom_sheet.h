// The draggable bottom sheet with the remark form. It rests at a quarter of
// the screen height, can be dragged up to the full height and snaps to one
// of the two when released.
#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tp_feedback {

class FeedbackLocalizations;
class FeedbackThemeData;

using FeedbackSubmitCallback = std::function<void(const QString& text)>;

// The form: description, a two-line text field and the submit button.
class StringFeedback : public QWidget {
 public:
  // Without a drag handle (outside a sheet) the top padding is 16, else 20.
  StringFeedback(const FeedbackLocalizations& texts, FeedbackSubmitCallback submit,
                 bool withDragHandle, QWidget* parent = nullptr);
  QPlainTextEdit* textField() const { return field_; }
  QPushButton* submitButton() const { return button_; }
  void applyTheme(const FeedbackThemeData& theme);

 private:
  QLabel* description_;
  QPlainTextEdit* field_;
  QPushButton* button_;
};

// The sheet's content: the remark form. `inSheet` tells it that it lies under
// the sheet's drag handle.
StringFeedback* simpleFeedbackBuilder(const FeedbackLocalizations& texts,
                                      FeedbackSubmitCallback submit, bool inSheet, QWidget* parent);

class FeedbackBottomSheet : public QWidget {
 public:
  // `progress` hears every change of how far the sheet is pulled up.
  FeedbackBottomSheet(const FeedbackLocalizations& texts, FeedbackSubmitCallback submit,
                      std::function<void(double)> progress, QWidget* parent = nullptr);
  ~FeedbackBottomSheet() override;

  // The height the sheet may take and its rest size as a fraction of it.
  void setAvailable(double height, double restFraction);
  double extent() const { return extent_; }
  double minExtent() const { return minExtent_; }
  double visibleHeight() const { return extent_ * available_; }
  void setExtent(double extent);
  // True while a released sheet glides to its rest size or full height.
  bool isSettling() const { return settle_->state() == QAbstractAnimation::Running; }
  // Back to the rest size at once; false when it already rests there.
  bool resetToRest();
  StringFeedback* form() const { return form_; }
  // Sheet and drag-handle colours and the form's text colours.
  void applyTheme(const FeedbackThemeData& theme);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  bool onBackButton();
  double progress() const;
  void settleTo(double extent);

  StringFeedback* form_;
  std::function<void(double)> progress_;
  double available_ = 0;
  double minExtent_ = 0.25;
  double extent_ = 0.25;
  bool dragging_ = false;
  double dragStartY_ = 0;
  double dragStartExtent_ = 0;
  QVariantAnimation* settle_;
  double settleTarget_ = 0.25;
  QColor sheetColor_ = QColor::fromRgba(0xFFFAFAFA);
  QColor handleColor_ = QColor::fromRgba(0x61FFFFFF);
};

}  // namespace tp_feedback
