/*
 * Shows the string returned by a text function as plain text, a colour swatch or a JSON tree,
 * depending on the view type and on what the string looks like. The constructor, both setters and
 * a language change all go through rebuild(), which calls the function again and replaces the
 * single child view. build() picks the view and records its kind in shown_. The layout must exist
 * before the first rebuild(), which adds the view to it.
 */
#include "pkg_widgets/rv_label.h"

#include <QHBoxLayout>
#include <nlohmann/json.hpp>

#include "controls/rv_follow_language.h"
#include "controls/rv_json_tree.h"
#include "pkg_colors/rgb.h"
#include "pkg_core/logging.h"
#include "pkg_core/looks_like_util.h"
#include "pkg_core/not_implemented_exception.h"
#include "pkg_core/string_extension.h"
#include "pkg_core_ui/color_extension.h"
#include "pkg_widgets/rv_border_decoration.h"
#include "pkg_widgets/rv_monospace_font.h"
#include "pkg_widgets/rv_nothing.h"
#include "pkg_widgets/rv_text.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

namespace {

using pkg_core_ui::ViewType;

std::string utf8(const QString& s) { return s.toStdString(); }

// Every `from` becomes `to`, left to right.
QString replaceAll(QString s, const QString& from, const QString& to) {
  return s.replace(from, to);
}

// Always returns an object: [1,2] becomes {"array":[1,2]}, and text that does not parse to an
// object becomes a single "error" entry holding the original value. Keys keep their source order.
nlohmann::ordered_json decodeMap(const QString& value) {
  std::string text = utf8(value);
  if (pkg_core::looksLikeJsonArray(text)) text = "{\"array\":" + text + "}";
  auto decoded = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (decoded.is_discarded() || !decoded.is_object()) {
    nlohmann::ordered_json error = nlohmann::ordered_json::object();
    error["error"] = utf8(value);
    return error;
  }
  return decoded;
}

}  // namespace

RVLabel::RVLabel(pkg_themes::RVTextStyle style, RVTextFn text, ViewType viewType, QWidget* parent)
    : QWidget(parent), style_(std::move(style)), text_(std::move(text)), viewType_(viewType) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void RVLabel::setText(RVTextFn text) {
  text_ = std::move(text);
  rebuild();
}

void RVLabel::setStyle(pkg_themes::RVTextStyle style) {
  style_ = std::move(style);
  rebuild();
}

void RVLabel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Done on showing rather than in the constructor, when the label may not yet sit below a
  // localisation scope.
  detail::followLanguage(this, followsLanguage_, [this] { rebuild(); });
}

void RVLabel::rebuild() {
  // Deleting the old view also takes it out of the layout. The pointer is cleared at once, because
  // build() may throw and the check after the catch blocks relies on null to put in RVNothing.
  delete view_;
  view_ = nullptr;
  shown_ = Shown::nothing;
  try {
    view_ = build();
  } catch (const std::exception& e) {
    // A value the label cannot show leaves an empty place, not a broken screen.
    pkg_core::Logger("RVLabel").info(std::string("RVLabel shows nothing: ") + e.what());
    shown_ = Shown::nothing;
  } catch (...) {
    shown_ = Shown::nothing;
  }
  if (view_ == nullptr) view_ = new RVNothing;
  layout()->addWidget(view_);
}

QWidget* RVLabel::build() {
  const QString value = text_ ? text_() : QString();
  // The two unsupported types throw, and rebuild() turns that into a log line and an empty place.
  // Cases 2 and 5 get the fixed tile width; values not listed get the same one-line text without
  // it.
  switch (static_cast<int>(viewType_)) {
    case 0:
      return buildForm(value);
    case 1:
      throw pkg_core::NotImplementedException("RVLabel does not support ViewType.list yet.");
    case 2:
    case 5:
      return buildTileOrTable(value, true);
    case 3:
      throw pkg_core::NotImplementedException("RVLabel does not support ViewType.orderLine yet.");
    default:
      return buildTileOrTable(value, false);
  }
}

QWidget* RVLabel::swatch(const QString& value) {
  const QColor colour =
      pkg_core_ui::RgbExtension::toColor(pkg_colors::RGB::fromString(utf8(value)));
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(3, 0, 0, 0);
  row->addWidget(new RVDecoratedBox(
      RVBorderDecoration::allRound(
          Qt::black, {.backgroundColor = colour, .borderRadius = 2.5, .borderWidth = 2}),
      QSize(kSwatchSize, kSwatchSize)));
  // Takes up the remaining width so that the swatch stays at the left.
  row->addStretch();
  shown_ = Shown::swatch;
  return holder;
}

QWidget* RVLabel::buildForm(const QString& value) {
  const std::string text = utf8(value);
  // JSON is tested before hex colours. Only the plain text below is put in upper case; the tree
  // keeps the value's own case.
  if (pkg_core::looksLikeJson(text)) {
    auto* tree = new detail::RVJsonTree(decodeMap(value));
    shown_ = Shown::jsonTree;
    return new RVMonospaceFont(tree);
  }
  if (pkg_core::looksLikeHexColor(text)) return swatch(value);
  shown_ = Shown::text;
  return new RVText(RVText::Params{.style = style_, .text = value.toUpper()});
}

QWidget* RVLabel::buildTileOrTable(const QString& value, bool tile) {
  if (pkg_core::looksLikeHexColor(utf8(value))) return swatch(value);
  // JSON gets no tree here: shorten() turns it into a single line.
  auto* text = new RVText(
      RVText::Params{.style = style_, .text = shorten(value), .fade = true, .maxLines = 1});
  if (tile) text->setFixedWidth(kTileWidth);
  shown_ = Shown::text;
  return text;
}

QString RVLabel::shorten(const QString& value) {
  const QString upper = value.toUpper();
  if (!pkg_core::looksLikeJson(utf8(upper))) {
    return QString::fromStdString(pkg_core::StringExtension::resolveSoftHyphen(utf8(upper)));
  }
  // The order avoids double spaces: {"A":"B","C":1,"D":2} first gets its spaces after the colons,
  // then one after "B", and the last step only finds the comma after 1, as the other is no longer
  // directly followed by a quote.
  QString spaced = replaceAll(upper, "\":", "\": ");
  spaced = replaceAll(spaced, "\",", "\", ");
  spaced = replaceAll(spaced, ",\"", ", \"");
  // Up to 64 characters stay whole; 65 or more become 64 plus three dots, so 67.
  if (spaced.size() >= 65) return spaced.left(64) + "...";
  return spaced;
}

std::vector<std::pair<std::string, std::string>> RVLabel::toMap(const QString& value) {
  std::vector<std::pair<std::string, std::string>> out;
  const nlohmann::ordered_json map = decodeMap(value);
  for (const auto& item : map.items()) {
    const auto& v = item.value();
    // Strings go out without quotes, other values as JSON text, so nested objects stay in one
    // piece. A value that is not JSON gives one pair with the key "error".
    out.emplace_back(item.key(), v.is_string() ? v.get<std::string>() : v.dump());
  }
  return out;
}

}  // namespace pkg_widgets
