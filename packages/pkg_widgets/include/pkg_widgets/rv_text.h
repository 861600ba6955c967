// A text in the inherited font and the theme's body colour, changed by an
// optional style.
// Always plain text. With `fade` it stays on one line and fades out where it
// overflows; otherwise it wraps unless `softWrap` is false. `maxLines` cuts
// the lines shown.
//
//   new RVText("Ready", parent);
//   new RVText({.style = RVTextStyle{.color = RVColor::rgb(0xDCDCDC)}, .text = label}, parent);
#pragma once

#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <memory>
#include <optional>

#include "pkg_themes/rv_theme_data.h"

namespace pkg_widgets {

class RVText : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    std::optional<pkg_themes::RVTextStyle> style{};
    QString text;
    bool fade = false;
    std::optional<bool> softWrap{};  // wraps when unset
    std::optional<int> maxLines{};
  };

  explicit RVText(const QString& text, QWidget* parent = nullptr);
  explicit RVText(Params params, QWidget* parent = nullptr);
  ~RVText() override;

  const QString& text() const { return params_.text; }
  void setText(const QString& text);
  const Params& params() const { return params_; }
  void setParams(Params params);

  // The font and colour the text is drawn with now.
  QFont effectiveFont() const;
  QColor effectiveColor() const;
  // Whether the text is wider than the widget (it then fades or wraps).
  bool overflows() const;
  // The lines laid out at the current width, after maxLines.
  int lineCount() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool wraps() const;
  // Lays the text out at `width` into `layout`; returns the height of the shown lines.
  int layOut(QTextLayout& layout, int width) const;

  Params params_;
};

}  // namespace pkg_widgets
