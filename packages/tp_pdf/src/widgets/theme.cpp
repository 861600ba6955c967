/*
 * Provides the default text styles of a page and readable text for fonts, styles and decorations.
 * All styles of a theme are copies of one base style, so its colour, spacing and font carry over
 * except where a copy overrides them. The name tables depend on the numeric order of their enums.
 */
#include "tp_pdf/widgets/theme.h"

namespace tp_pdf {

std::string toString(FontWeight w) {
  return w == FontWeight::normal ? "FontWeight.normal" : "FontWeight.bold";
}

std::string toString(FontStyle s) {
  return s == FontStyle::normal ? "FontStyle.normal" : "FontStyle.italic";
}

std::string toString(TextDecorationStyle s) {
  static const char* kNames[] = {"solid", "double", "dotted", "dashed", "wavy"};
  return std::string("TextDecorationStyle.") + kNames[static_cast<int>(s)];
}

std::string TextDecoration::toString() const {
  if (mask == 0) return "TextDecoration.none";
  std::string names;
  const char* kNames[] = {"underline", "overline", "lineThrough"};
  // Bits 0, 1 and 2 stand for the names in table order, so mask 5 lists underline and lineThrough.
  // A single decoration is also printed inside combine().
  for (int bit = 0; bit < 3; ++bit) {
    if (mask & (1 << bit)) {
      if (!names.empty()) names += ", ";
      names += std::string("TextDecoration.") + kNames[bit];
    }
  }
  return "TextDecoration.combine([" + names + "])";
}

namespace {
// This table and the next are parallel, both indexed by the Type1Fonts value. An entry inserted in
// one must be inserted in the other, and in the enum, at the same position.
const char* kTypeNames[] = {
    "courier",   "courierBold",   "courierBoldOblique",   "courierOblique",
    "helvetica", "helveticaBold", "helveticaBoldOblique", "helveticaOblique",
    "times",     "timesBold",     "timesBoldItalic",      "timesItalic",
    "symbol",    "zapfDingbats"};
// These are the names fontName() returns, in the spelling of the standard PDF fonts; the table
// above only serves toString().
const char* kPostScriptNames[] = {
    "Courier",     "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold",     "Times-BoldItalic",      "Times-Italic",
    "Symbol",      "ZapfDingbats"};
}  // namespace

std::string toString(Type1Fonts f) {
  return std::string("Type1Fonts.") + kTypeNames[static_cast<int>(f)];
}

std::string Font::fontName() const { return kPostScriptNames[static_cast<int>(font_)]; }

std::string Font::toString() const { return "<Type1 Font \"" + fontName() + "\">"; }

// An argument left as nullopt keeps the present value. The style itself is unchanged, as the edits
// go to a copy.
TextStyle TextStyle::copyWith(std::optional<double> newFontSize,
                              std::optional<FontWeight> newFontWeight,
                              std::optional<double> newLineSpacing) const {
  TextStyle s = *this;
  if (newFontSize) s.fontSize = *newFontSize;
  if (newFontWeight) s.fontWeight = *newFontWeight;
  if (newLineSpacing) s.lineSpacing = *newLineSpacing;
  return s;
}

std::string TextStyle::toString() const {
  // An unset colour is printed as "null", unlike the text colour, which has a value in every
  // style.
  auto optColor = [](const std::optional<PdfColor>& c) {
    return c ? c->toString() : std::string("null");
  };
  // Inside this member the name toString means the member itself, so the free functions need the
  // tp_pdf:: prefix. The fields are separated by spaces, with a comma only before renderingMode;
  // the tests compare the exact text.
  return "TextStyle(color:" + color.toString() + " font:" + font().toString() +
         " size:" + doubleToText(fontSize) + " weight:" + tp_pdf::toString(fontWeight) +
         " style:" + tp_pdf::toString(fontStyle) + " letterSpacing:" + doubleToText(letterSpacing) +
         " wordSpacing:" + doubleToText(wordSpacing) + " lineSpacing:" + doubleToText(lineSpacing) +
         " height:" + doubleToText(height) + " background:" + optColor(background) +
         " decoration:" + decoration.toString() + " decorationColor:" + optColor(decorationColor) +
         " decorationStyle:" + tp_pdf::toString(decorationStyle) +
         " decorationThickness:" + doubleToText(decorationThickness) +
         ", renderingMode:" + tp_pdf::toString(renderingMode) + ")";
}

ThemeData ThemeData::withFont() {
  ThemeData theme;
  TextStyle base = TextStyle::defaultStyle();
  const double s = base.fontSize;
  theme.defaultTextStyle = base;
  // The two nullopt arguments leave size and weight alone, so only the line spacing becomes 5.
  theme.paragraphStyle = base.copyWith(std::nullopt, std::nullopt, 5);
  theme.bulletStyle = base.copyWith(std::nullopt, std::nullopt, 5);
  // Headings scale with the base size: for 12 points they run 24, 18, 16.8, 15.6, 14.4 and 13.2.
  theme.header0 = base.copyWith(2.0 * s);
  theme.header1 = base.copyWith(1.5 * s);
  theme.header2 = base.copyWith(1.4 * s);
  theme.header3 = base.copyWith(1.3 * s);
  theme.header4 = base.copyWith(1.2 * s);
  theme.header5 = base.copyWith(1.1 * s);
  // Table text is smaller than the body, 9.6 points for a base of 12; header cells differ from the
  // others only in weight.
  theme.tableHeader = base.copyWith(0.8 * s, FontWeight::bold);
  theme.tableCell = base.copyWith(0.8 * s);
  return theme;
}

}  // namespace tp_pdf
