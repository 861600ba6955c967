// The run-log viewer's list: paints only the rows in sight, straight from the
// model, with no widget or stored geometry per row. The vertical scrollbar
// counts one single-line row height per row; within a taller (wrapped) row it
// moves proportionally, so its end is always the exact end of the log.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QTextLayout>
#include <memory>
#include <unordered_map>

namespace pkg_widgets {

class RVLogViewerModel;

class RVLogListView final : public QAbstractScrollArea {
 public:
  static constexpr int kPadding = 10;
  static constexpr int kTimeWidth = 170;
  static constexpr int kMessageInset = 230;  // the message is this much narrower than the column
  static constexpr int kFontPixelSize = 11;

  RVLogListView(RVLogViewerModel* model, QWidget* parent = nullptr);
  ~RVLogListView() override;

  RVLogViewerModel* model() const { return model_; }
  // Height of a row at the current width (the taller of its two cells).
  int rowHeight(int row);
  // The row at the top edge of the viewport, -1 when there are none.
  int firstVisibleRow() const;
  // True when the last row's bottom (and the padding under it) is in sight.
  bool atEnd();
  // Whether lines added at the end are always brought into sight, wherever
  // the view stands; else only when the last line was in sight.
  void setFollowsNewLines(bool follows) { followsNewLines_ = follows; }
  bool followsNewLines() const { return followsNewLines_; }
  // Rows whose layouts are kept; bounded, whatever the log's length.
  std::size_t cachedRows() const { return cache_.size(); }
  QFont messageFont(bool bold) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Position {
    int row = 0;
    int offset = -kPadding;  // pixels of `row` above the viewport; negative shows the top padding
  };
  struct RowLayout {
    QTextLayout time;
    QTextLayout message;
    int height = 0;
  };

  RowLayout& layoutOf(int row);
  int unit() const;
  int messageWidth() const;
  Position top() const { return Position{}; }
  Position bottom();
  int valueOf(const Position& p);
  Position positionOf(int value);
  void syncScrollBar();
  // After a new size or font: the rows laid out again, the end kept in sight.
  void relayOut();
  // At the end of a log that does not fit the view.
  bool scrolledToEnd();
  void dropLayouts();

  void onRowsInserted(int first, int last);
  void onRowsRemoved(int first, int last);
  void onReset();

  RVLogViewerModel* model_;
  Position pos_;
  bool syncing_ = false;
  bool followEnd_ = false;  // the rows coming are to be shown at the end
  bool followsNewLines_ = false;
  bool showsEnd_ = true;  // the last row was in sight when the view was last laid out
  int layoutWidth_ = -1;
  // Keyed by the entry's index in the store, which stays put while rows slide.
  std::unordered_map<std::size_t, std::unique_ptr<RowLayout>> cache_;
};

}  // namespace pkg_widgets
