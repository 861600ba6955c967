// A value shown by view type. Form view: JSON as a tree in the monospace
// face, a hex colour as an 18 by 18 swatch, anything else in capitals,
// wrapping. Tile view (220 wide) and table view: a hex colour as a swatch,
// anything else in capitals on one faded line, JSON with blanks after its
// separators and cut at 64 characters. The list and order-line views are not
// supported. Whatever fails while the view is chosen or built shows nothing.
#pragma once

#include <QWidget>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pkg_core_ui/view_type.h"
#include "pkg_themes/rv_theme_data.h"
#include "pkg_widgets/rv_text_fn.h"

namespace pkg_widgets {

class RVLabel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTileWidth = 220;
  static constexpr int kSwatchSize = 18;

  // What the label ended up showing.
  enum class Shown { nothing, text, swatch, jsonTree };

  RVLabel(pkg_themes::RVTextStyle style, RVTextFn text, pkg_core_ui::ViewType viewType,
          QWidget* parent = nullptr);

  void setText(RVTextFn text);
  void setStyle(pkg_themes::RVTextStyle style);
  // Reads the text again and rebuilds the view.
  void rebuild();

  Shown shown() const { return shown_; }
  QWidget* view() const { return view_; }

  // The tile and table views' text: capitals, JSON spaced out and cut.
  static QString shorten(const QString& value);
  // A JSON object (or array, wrapped as {"array": ...}) as its top-level
  // entries in order, values as JSON texts; {"error": value} when it does not decode.
  static std::vector<std::pair<std::string, std::string>> toMap(const QString& value);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* build();
  QWidget* buildForm(const QString& value);
  QWidget* buildTileOrTable(const QString& value, bool tile);
  QWidget* swatch(const QString& value);

  pkg_themes::RVTextStyle style_;
  RVTextFn text_;
  pkg_core_ui::ViewType viewType_;
  QWidget* view_ = nullptr;
  Shown shown_ = Shown::nothing;
  bool followsLanguage_ = false;
};

}  // namespace pkg_widgets
