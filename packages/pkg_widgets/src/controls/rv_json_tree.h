// The form view's JSON viewer: a read-only tree of keys and values, all plain text.
#pragma once

#include <QTreeWidget>
#include <nlohmann/json.hpp>

namespace pkg_widgets::detail {

class RVJsonTree : public QTreeWidget {
 public:
  // `object`'s entries in their order; nested objects and arrays open below their key.
  explicit RVJsonTree(const nlohmann::ordered_json& object, QWidget* parent = nullptr);
  QSize sizeHint() const override;
};

}  // namespace pkg_widgets::detail
