// The rows of the run-log viewer: a window onto the store's entries (the
// newest `limit`, oldest first). The model reads the entries where the store
// keeps them and holds nothing per row. It follows the store only when told
// to (sync), so a view sees one consistent change per rebuild.
#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <limits>

#include "pkg_core/error_severity.h"

namespace pkg_core_ui {
class RVLogViewerStore;
class RVLogInfo;
}  // namespace pkg_core_ui

namespace pkg_widgets {

class RVLogViewerModel : public QAbstractListModel {
 public:
  enum Role {
    TimeRole = Qt::UserRole + 1,  // QString
    MessageRole,                  // QString (also Qt::DisplayRole)
    IdRole,                       // QString
    SeverityRole,                 // int: position in ErrorSeverity
    BoldRole,                     // bool
    MessageColorRole,             // QColor (also Qt::ForegroundRole)
  };

  static constexpr double kUnlimited = std::numeric_limits<double>::infinity();
  // The time column's colour, whatever the severity.
  static QColor timeColor();
  // A message's colour by the severity's position in ErrorSeverity.
  static QColor severityColor(pkg_core::ErrorSeverity severity);

  // The store must outlive the model. `limit`: newest entries to show, or
  // kUnlimited; a negative or NaN limit counts as 0.
  RVLogViewerModel(const pkg_core_ui::RVLogViewerStore& store, double limit,
                   QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The entry of a row, or null once the store no longer holds it.
  const pkg_core_ui::RVLogInfo* entry(int row) const;

  // The store's index of row 0: rows keep their entry's index while the window slides.
  std::size_t firstStoreIndex() const { return start_; }

  double limit() const { return limit_; }
  // Changes the window; rows coming into view at the top are inserted and
  // rows leaving it removed, so views keep their place on the same entries.
  void setLimit(double limit);
  // Brings the window up to the store: new entries become rows at the end,
  // entries that fell out of the window leave at the top; an emptied store
  // resets the model.
  void sync();

 private:
  // First store index and row count of the window for `size` entries.
  std::size_t windowStart(std::size_t size) const;
  void moveTo(std::size_t newStart, std::size_t newEnd, bool reset);

  const pkg_core_ui::RVLogViewerStore& store_;
  double limit_;
  std::size_t start_ = 0;  // store index of row 0
  std::size_t end_ = 0;    // store index past the last row
};

}  // namespace pkg_widgets
