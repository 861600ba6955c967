// Typographic values carried by every page's context. No element of the
// layout layer draws text; the theme is there for elements that would.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tp_pdf/pdf_graphics.h"
#include "tp_pdf/widgets/geometry.h"

namespace tp_pdf {

// Base of the values a context carries, keyed by their exact type.
class Inherited {
 public:
  // A virtual destructor lets values be destroyed through a base pointer and makes the class
  // polymorphic, which typeid needs to report a value's derived type.
  virtual ~Inherited() = default;
};

enum class FontWeight { normal, bold };
enum class FontStyle { normal, italic };
// The trailing underscore in double_ is needed because double is a C++ keyword.
enum class TextDecorationStyle { solid, double_, dotted, dashed, wavy };
std::string toString(FontWeight w);
std::string toString(FontStyle s);
std::string toString(TextDecorationStyle s);

// A plain value compared by its mask; none() is mask 0, the same as a default-constructed
// decoration.
struct TextDecoration {
  int mask = 0;
  static TextDecoration none() { return {0}; }
  bool operator==(const TextDecoration& o) const = default;
  std::string toString() const;
};

enum class Type1Fonts {
  courier,
  courierBold,
  courierBoldOblique,
  courierOblique,
  helvetica,
  helveticaBold,
  helveticaBoldOblique,
  helveticaOblique,
  times,
  timesBold,
  timesBoldItalic,
  timesItalic,
  symbol,
  zapfDingbats
};
std::string toString(Type1Fonts f);

// Holds one enum value and nothing else, so copies are cheap and two fonts are equal exactly when
// their Type1Fonts values are.
class Font {
 public:
  explicit Font(Type1Fonts font) : font_(font) {}
  static Font helvetica() { return Font(Type1Fonts::helvetica); }
  static Font helveticaBold() { return Font(Type1Fonts::helveticaBold); }
  static Font helveticaOblique() { return Font(Type1Fonts::helveticaOblique); }
  static Font helveticaBoldOblique() { return Font(Type1Fonts::helveticaBoldOblique); }
  Type1Fonts font() const { return font_; }
  std::string fontName() const;
  std::string toString() const;
  bool operator==(const Font& o) const = default;

 private:
  Type1Fonts font_;
};

// A self-contained value: each style holds its own fonts, so changing one style leaves its copies
// untouched. Optional colours are absent by default, which stays distinct from an explicit black.
struct TextStyle {
  bool inherit = false;
  PdfColor color = PdfColor::black();
  Font regularFont = Font::helvetica();
  Font boldFont = Font::helveticaBold();
  Font italicFont = Font::helveticaOblique();
  Font boldItalicFont = Font::helveticaBoldOblique();
  std::vector<Font> fallbackFonts;
  double fontSize = 12;
  FontWeight fontWeight = FontWeight::normal;
  FontStyle fontStyle = FontStyle::normal;
  double letterSpacing = 0;
  double lineSpacing = 0;
  double wordSpacing = 1;
  double height = 1;
  std::optional<PdfColor> background;
  TextDecoration decoration;
  std::optional<PdfColor> decorationColor;
  TextDecorationStyle decorationStyle = TextDecorationStyle::solid;
  double decorationThickness = 1;
  PdfTextRenderingMode renderingMode = PdfTextRenderingMode::fill;

  static TextStyle defaultStyle() { return TextStyle(); }
  // The arguments are optional so that a real zero, such as a lineSpacing of 0, can be told apart
  // from an argument left out.
  TextStyle copyWith(std::optional<double> fontSize = std::nullopt,
                     std::optional<FontWeight> fontWeight = std::nullopt,
                     std::optional<double> lineSpacing = std::nullopt) const;
  // Chosen from fontWeight at each call, so a later change of weight or of boldFont takes effect
  // at once. The reference points into this style and must not outlive it.
  const Font& font() const { return fontWeight == FontWeight::bold ? boldFont : regularFont; }
  std::string toString() const;
};

// Styles are held by value, so editing defaultTextStyle afterwards does not reach the derived
// styles. A default-constructed theme has plain TextStyle defaults throughout.
class ThemeData : public Inherited {
 public:
  static ThemeData withFont();
  TextStyle defaultTextStyle;
  // The ten derived styles, in the order of withFont.
  TextStyle paragraphStyle, bulletStyle, header0, header1, header2, header3, header4, header5,
      tableHeader, tableCell;
};

// Context::dependsOn looks values up by exact type, so a reader must ask for this class itself and
// handle the null returned when the context has none.
class InheritedDirectionality : public Inherited {
 public:
  explicit InheritedDirectionality(TextDirection direction) : direction(direction) {}
  TextDirection direction;
};

}  // namespace tp_pdf
