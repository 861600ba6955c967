/*
 * Presents a sliding window over the store's messages as list rows: the window is the half-open
 * index range from start_ to end_, and row r is the message at start_ + r. After construction the
 * range moves only in moveTo, which setLimit and sync call with the store's current size and which
 * turns the difference between the old and new range into insert, remove or reset notifications.
 * Until one of them runs, the old row count stands even when the store has changed.
 */
#include "pkg_widgets/rv_log_viewer_model.h"

#include <cmath>

#include "pkg_core_ui/rv_log_viewer_store.h"

namespace pkg_widgets {

namespace {
QString fromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// NaN would compare unequal to everything in setLimit, and neither it nor a negative number
// converts to a usable count, so both become 0, which shows no rows. Infinity passes through and
// means no limit.
double sane(double limit) { return std::isnan(limit) || limit < 0 ? 0.0 : limit; }
}  // namespace

QColor RVLogViewerModel::timeColor() { return QColor(0xDC, 0x35, 0x45); }

QColor RVLogViewerModel::severityColor(pkg_core::ErrorSeverity severity) {
  switch (static_cast<int>(severity)) {
    case 0:
      return QColor(0xFF, 0x00, 0x00);
    case 1:
      return QColor(0xDC, 0x35, 0x45);
    case 2:
      return QColor(0xFF, 0xC1, 0x07);
    case 3:
      return QColor(0x21, 0x96, 0xF3);
    case 4:
      return QColor(0x19, 0x87, 0x54);
    default:
      return QColor(0, 0, 0, 0xDD);  // black at 87 %
  }
}

RVLogViewerModel::RVLogViewerModel(const pkg_core_ui::RVLogViewerStore& store, double limit,
                                   QObject* parent)
    : QAbstractListModel(parent), store_(store), limit_(sane(limit)) {
  end_ = store_.messages().size();
  start_ = windowStart(end_);
}

// Infinity is answered before the cast, as converting it to an integer is undefined. A limit of
// 100 gives 150 for 250 messages and 0 for 40; a fraction is cut off, so 2.9 shows two rows.
std::size_t RVLogViewerModel::windowStart(std::size_t size) const {
  if (std::isinf(limit_)) return 0;
  const auto shown = static_cast<std::size_t>(limit_);
  return size > shown ? size - shown : 0;
}

int RVLogViewerModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(end_ - start_);
}

const pkg_core_ui::RVLogInfo* RVLogViewerModel::entry(int row) const {
  if (row < 0) return nullptr;
  const std::size_t at = start_ + static_cast<std::size_t>(row);
  // The check against the store matters between a clear and the next sync, while end_ still counts
  // entries that are gone.
  if (at >= end_ || at >= store_.messages().size()) return nullptr;
  return &store_.messages()[at];
}

QVariant RVLogViewerModel::data(const QModelIndex& index, int role) const {
  const pkg_core_ui::RVLogInfo* e = entry(index.row());
  if (e == nullptr || index.parent().isValid()) return {};
  switch (role) {
    case TimeRole:
      return fromUtf8(e->time());
    case Qt::DisplayRole:
    case MessageRole:
      return fromUtf8(e->message());
    case IdRole:
      return fromUtf8(e->id());
    case SeverityRole:
      return static_cast<int>(e->severity());
    case BoldRole:
      return e->bold();
    case Qt::ForegroundRole:
    case MessageColorRole:
      return severityColor(e->severity());
    default:
      return {};
  }
}

QHash<int, QByteArray> RVLogViewerModel::roleNames() const {
  return {{TimeRole, "time"},         {MessageRole, "message"}, {IdRole, "id"},
          {SeverityRole, "severity"}, {BoldRole, "bold"},       {MessageColorRole, "messageColor"}};
}

void RVLogViewerModel::setLimit(double limit) {
  limit = sane(limit);
  if (limit == limit_) return;
  limit_ = limit;
  const std::size_t size = store_.messages().size();
  moveTo(windowStart(size), size, size < end_);
}

void RVLogViewerModel::sync() {
  const std::size_t size = store_.messages().size();
  // Fewer entries than shown means the store was cleared (and maybe refilled).
  moveTo(windowStart(size), size, size < end_);
}

void RVLogViewerModel::moveTo(std::size_t newStart, std::size_t newEnd, bool reset) {
  if (!reset && start_ == end_) {  // nothing shown yet: no rows to keep
    if (newEnd == newStart) {
      start_ = end_ = newStart;
      return;
    }
    beginInsertRows({}, 0, static_cast<int>(newEnd - newStart) - 1);
    start_ = newStart;
    end_ = newEnd;
    endInsertRows();
    return;
  }
  // Windows that do not overlap share no rows: start over.
  if (reset || newStart >= end_ || newEnd < start_) {
    if (newStart == start_ && newEnd == end_ && !reset) return;
    beginResetModel();
    start_ = newStart;
    end_ = newEnd;
    endResetModel();
    return;
  }
  // With a limit of 3, going from the range 2..5 to 3..6 first removes row 0, then inserts row 2.
  // The second step counts from the updated start_, so this order must hold.
  if (newStart > start_) {  // rows leave at the top
    beginRemoveRows({}, 0, static_cast<int>(newStart - start_) - 1);
    start_ = newStart;
    endRemoveRows();
  } else if (newStart < start_) {  // older rows come into view at the top
    beginInsertRows({}, 0, static_cast<int>(start_ - newStart) - 1);
    start_ = newStart;
    endInsertRows();
  }
  // A smaller newEnd never gets here: both callers ask for a reset when the store has fewer
  // entries than end_.
  if (newEnd > end_) {
    beginInsertRows({}, static_cast<int>(end_ - start_), static_cast<int>(newEnd - start_) - 1);
    end_ = newEnd;
    endInsertRows();
  }
}

}  // namespace pkg_widgets
