/*
 * Fills a two-column tree with the keys and values of a JSON document and opens every level. The
 * constructor walks the document recursively through addChildren, and sizeHint then asks for
 * enough height to show all rows, as the vertical scroll bar is off.
 */
#include "controls/rv_json_tree.h"

#include <QHeaderView>

namespace pkg_widgets::detail {

namespace {

QString scalarText(const nlohmann::ordered_json& v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return QString::fromStdString(v.dump());
}

// A null parent puts the items at the top level of tree. Containers show their entry count, such
// as [3] or {2}, and array elements use their index from 0 as key. A scalar passed as value adds
// no rows.
void addChildren(QTreeWidgetItem* parent, QTreeWidget* tree, const nlohmann::ordered_json& value) {
  const auto add = [&](const QString& key, const nlohmann::ordered_json& v) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, key);
    if (v.is_structured()) {
      item->setText(1, v.is_array() ? QStringLiteral("[%1]").arg(v.size())
                                    : QStringLiteral("{%1}").arg(v.size()));
      addChildren(item, tree, v);
    } else {
      item->setText(1, scalarText(v));
    }
  };
  if (value.is_object()) {
    for (const auto& item : value.items()) add(QString::fromStdString(item.key()), item.value());
  } else if (value.is_array()) {
    int i = 0;
    for (const auto& v : value) add(QString::number(i++), v);
  }
}

}  // namespace

RVJsonTree::RVJsonTree(const nlohmann::ordered_json& object, QWidget* parent)
    : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderHidden(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  addChildren(nullptr, this, object);
  expandAll();
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

QSize RVJsonTree::sizeHint() const {
  int rows = 0;
  for (QTreeWidgetItemIterator it(const_cast<RVJsonTree*>(this)); *it; ++it) ++rows;
  // An empty tree has no row 0 and yields -1, hence the lower limit. Five rows of 18 with no frame
  // ask for 90.
  const int rowHeight = std::max(1, sizeHintForRow(0));
  return {QTreeWidget::sizeHint().width(), rows * rowHeight + 2 * frameWidth()};
}

}  // namespace pkg_widgets::detail
