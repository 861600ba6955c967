#pragma once

#include <string_view>

namespace pkg_core_ui {

// Declaration order matters: the label chooses its view by position.
enum class ViewType { form, list, tile, orderLine, table, grid };

// "ViewType.orderLine"
constexpr std::string_view toString(ViewType v) {
  switch (v) {
    case ViewType::form:
      return "ViewType.form";
    case ViewType::list:
      return "ViewType.list";
    case ViewType::tile:
      return "ViewType.tile";
    case ViewType::orderLine:
      return "ViewType.orderLine";
    case ViewType::table:
      return "ViewType.table";
    case ViewType::grid:
      return "ViewType.grid";
  }
  return "ViewType.unknown";
}

}  // namespace pkg_core_ui
