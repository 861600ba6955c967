#include "log_viewer/rv_log_list_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <utility>

#include "pkg_core_ui/color_extension.h"
#include "pkg_core_ui/rv_log_info.h"
#include "pkg_widgets/rv_focus_ring.h"
#include "pkg_widgets/rv_log_viewer_model.h"
#include "pkg_widgets/rv_monospace_font.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

namespace {

// Enough for several screens of rows; the cache is emptied beyond it.
constexpr std::size_t kMaxCachedRows = 2048;

int layOut(QTextLayout& layout, const QString& text, const QFont& font, int width) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setText(text);
  layout.setFont(font);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  return static_cast<int>(std::ceil(y));
}

}  // namespace

RVLogListView::RVLogListView(RVLogViewerModel* model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model) {
  setObjectName(QStringLiteral("logList"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  QFont f(RVMonospaceFont::family());
  f.setPixelSize(kFontPixelSize);
  f.setWeight(QFont::Normal);
  setFont(f);
  // A view that follows new lines shows each line added at the end, however
  // far the user scrolled up and however many lines came at once: a line
  // added is the answer to what the user just did. Otherwise a view scrolled
  // to its last line keeps it in sight as lines come in; a log that still
  // fits its view is left at its top.
  connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this](const QModelIndex&, int first, int) {
            rvGuarded("RVLogViewer.following", [&] {
              followEnd_ = first == model_->rowCount() &&
                           (followsNewLines_ || (first > 0 && scrolledToEnd()));
            });
          });
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    rvGuarded("RVLogViewer.following", [&] { followEnd_ = followsNewLines_ || scrolledToEnd(); });
  });
  connect(model_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) {
            rvGuarded("RVLogViewer.rowsInserted", [&] { onRowsInserted(first, last); });
          });
  connect(model_, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex&, int first, int last) {
            rvGuarded("RVLogViewer.rowsRemoved", [&] { onRowsRemoved(first, last); });
          });
  connect(model_, &QAbstractItemModel::modelReset, this,
          [this] { rvGuarded("RVLogViewer.modelReset", [&] { onReset(); }); });
  syncScrollBar();
}

RVLogListView::~RVLogListView() = default;

QFont RVLogListView::messageFont(bool bold) const {
  QFont f = font();
  f.setWeight(bold ? QFont::Bold : QFont::Normal);
  return f;
}

int RVLogListView::unit() const { return std::max(1, QFontMetrics(font()).lineSpacing()); }

int RVLogListView::messageWidth() const {
  return std::max(1, viewport()->width() - 2 * kPadding - kMessageInset);
}

void RVLogListView::dropLayouts() { cache_.clear(); }

RVLogListView::RowLayout& RVLogListView::layoutOf(int row) {
  const std::size_t key = model_->firstStoreIndex() + static_cast<std::size_t>(row);
  if (layoutWidth_ != viewport()->width()) {
    dropLayouts();
    layoutWidth_ = viewport()->width();
  }
  auto it = cache_.find(key);
  if (it != cache_.end()) return *it->second;
  if (cache_.size() >= kMaxCachedRows) dropLayouts();
  auto layout = std::make_unique<RowLayout>();
  const pkg_core_ui::RVLogInfo* entry = model_->entry(row);
  if (entry != nullptr) {
    const int timeHeight =
        layOut(layout->time, QString::fromStdString(entry->time()), font(), kTimeWidth);
    const int messageHeight = layOut(layout->message, QString::fromStdString(entry->message()),
                                     messageFont(entry->bold()), messageWidth());
    layout->height = std::max({timeHeight, messageHeight, 1});
  } else {
    layout->height = unit();
  }
  return *cache_.emplace(key, std::move(layout)).first->second;
}

int RVLogListView::rowHeight(int row) { return layoutOf(row).height; }

RVLogListView::Position RVLogListView::bottom() {
  const int rows = model_->rowCount();
  int remaining = viewport()->height() - kPadding;
  for (int r = rows - 1; r >= 0; --r) {
    const int h = rowHeight(r);
    if (h >= remaining) return Position{r, h - remaining};
    remaining -= h;
  }
  // Everything fits: the top, unless the rows fill all but part of the padding.
  return remaining >= kPadding ? top() : Position{0, -remaining};
}

int RVLogListView::valueOf(const Position& p) {
  if (p.row == 0 && p.offset < 0) return kPadding + p.offset;
  const int h = rowHeight(p.row);
  return kPadding + p.row * unit() +
         static_cast<int>(static_cast<long long>(p.offset) * unit() / h);
}

RVLogListView::Position RVLogListView::positionOf(int value) {
  const int rows = model_->rowCount();
  if (rows == 0 || value <= 0) return top();
  if (value >= verticalScrollBar()->maximum()) return bottom();
  if (value < kPadding) return Position{0, value - kPadding};
  const int x = value - kPadding;
  const int row = std::min(x / unit(), rows - 1);
  const int frac = x - row * unit();
  const int h = rowHeight(row);
  Position p{row, static_cast<int>(static_cast<long long>(frac) * h / unit())};
  const Position end = bottom();
  if (p.row > end.row || (p.row == end.row && p.offset > end.offset)) return end;
  return p;
}

void RVLogListView::syncScrollBar() {
  const Position end = bottom();
  if (pos_.row > end.row || (pos_.row == end.row && pos_.offset > end.offset)) pos_ = end;
  if (pos_.row >= model_->rowCount()) pos_ = top();
  syncing_ = true;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, valueOf(end));
  bar->setPageStep(std::max(1, viewport()->height()));
  bar->setSingleStep(unit());
  bar->setValue(valueOf(pos_));
  syncing_ = false;
  showsEnd_ = pos_.row == end.row && pos_.offset == end.offset;
  viewport()->update();
}

void RVLogListView::relayOut() {
  // A view that showed the last line keeps it in sight when it gets shorter
  // or rewraps (the bar under it grows as Start comes back after a run).
  if (showsEnd_) pos_ = bottom();
  syncScrollBar();
}

void RVLogListView::scrollContentsBy(int, int) {
  if (syncing_) return;
  rvGuarded("RVLogViewer.scroll", [&] {
    pos_ = positionOf(verticalScrollBar()->value());
    showsEnd_ = atEnd();
    viewport()->update();
  });
}

int RVLogListView::firstVisibleRow() const { return model_->rowCount() == 0 ? -1 : pos_.row; }

bool RVLogListView::scrolledToEnd() { return verticalScrollBar()->maximum() > 0 && atEnd(); }

bool RVLogListView::atEnd() {
  const Position end = bottom();
  return pos_.row == end.row && pos_.offset == end.offset;
}

void RVLogListView::onRowsInserted(int first, int last) {
  const int count = last - first + 1;
  // Older entries came into view above: stay on the entries shown now.
  if (first == 0 && model_->rowCount() > count) pos_.row += count;
  if (std::exchange(followEnd_, false)) pos_ = bottom();
  syncScrollBar();
}

void RVLogListView::onRowsRemoved(int first, int last) {
  const int count = last - first + 1;
  if (first == 0) {
    pos_.row -= count;
    if (pos_.row < 0) pos_ = top();
  }
  syncScrollBar();
}

void RVLogListView::onReset() {
  dropLayouts();
  pos_ = std::exchange(followEnd_, false) ? bottom() : top();
  syncScrollBar();
}

void RVLogListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  rvGuarded("RVLogViewer.resize", [&] { relayOut(); });
}

void RVLogListView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    dropLayouts();
    rvGuarded("RVLogViewer.font", [&] { relayOut(); });
  }
}

void RVLogListView::paintEvent(QPaintEvent*) {
  rvGuarded("RVLogViewer.paint", [&] {
    QPainter p(viewport());
    const int rows = model_->rowCount();
    const int height = viewport()->height();
    const int messageX = kPadding + kTimeWidth;
    int y = -pos_.offset;
    // The panel is white in the light theme and grey in the dark one: the
    // severity colours are taken in a shade that reads on it.
    const QColor panel = palette().color(QPalette::Window);
    const QColor time =
        pkg_core_ui::ColorExtension::readableOn(RVLogViewerModel::timeColor(), panel);
    for (int r = pos_.row; r < rows && y < height; ++r) {
      const pkg_core_ui::RVLogInfo* entry = model_->entry(r);
      RowLayout& row = layoutOf(r);
      if (entry != nullptr) {
        p.setPen(time);
        row.time.draw(&p, QPointF(kPadding, y));
        p.setPen(pkg_core_ui::ColorExtension::readableOn(
            RVLogViewerModel::severityColor(entry->severity()), panel));
        row.message.draw(&p, QPointF(messageX, y));
      }
      y += row.height;
    }
    // Arrows and page keys scroll the log: show when they would.
    if (hasFocus())
      paintFocusRing(p, QRectF(viewport()->rect()), 4, palette().color(QPalette::WindowText));
  });
}

}  // namespace pkg_widgets
