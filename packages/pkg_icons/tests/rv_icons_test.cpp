/*
 * Checks the icon set from its tables up to painted widgets. Most tests render an icon to a pixmap
 * and count its pixels with inkOf, which tells a real drawing from the blank one RVIcon::pixmap
 * returns on failure. Others compare the names, SVG texts and glyph rows directly, and the last
 * two place icons in widgets with a theme scope and read the colours back. The rendering tests
 * need a Qt GUI application and the icon fonts.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../src/rv_icon_tables.h"
#include "pkg_icons/rv_icon.h"
#include "pkg_icons/rv_svg_icon.h"
#include "pkg_themes/rv_theme_model.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"

namespace pkg_icons {
namespace {

// Counts pixels that are drawn (alpha > 0) and those whose colour is not `color`.
struct Ink {
  int drawn = 0;
  // Counts only clearly visible pixels, so it is not simply the rest of the drawn ones.
  int foreign = 0;
};

Ink inkOf(const QPixmap& pixmap, const QColor& color) {
  // This format is not premultiplied, so the channels can be compared with the asked colour
  // directly.
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  Ink ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() == 0) continue;
      ++ink.drawn;
      // Anti-aliased edges keep the colour up to the rounding of premultiplied alpha.
      const int off = std::abs(pixel.red() - color.red()) +
                      std::abs(pixel.green() - color.green()) +
                      std::abs(pixel.blue() - color.blue());
      // Faint pixels are left out because rounding distorts them: at alpha 10 a red of 224 is
      // stored as 9 and comes back as about 230. The allowance of 6 is the sum over the three
      // channels.
      if (pixel.alpha() > 128 && off > 6) ++ink.foreign;
    }
  }
  return ink;
}

TEST(RVIconsTest, EveryValueHasADrawingThatPaintsInTheAskedColour) {
  // Stops the test at once when a font is missing, since every icon drawn from that font would
  // otherwise fail separately.
  ASSERT_TRUE(loadIconFonts());
  const QColor red(0xE0, 0x10, 0x20);
  for (RVIcons icon : allRVIcons()) {
    SCOPED_TRACE(toString(icon));
    EXPECT_TRUE(svgOf(icon) || maybeIconData(icon));
    const QPixmap pixmap = RVIcon::pixmap(icon, red, 24, 1.0);
    EXPECT_EQ(pixmap.size(), QSize(24, 24));
    const Ink ink = inkOf(pixmap, red);
    // The blank fallback also measures 24 × 24, so only the ink shows that the icon was really
    // drawn.
    EXPECT_GT(ink.drawn, 20);
    EXPECT_EQ(ink.foreign, 0);
  }
}

TEST(RVIconsTest, AValueWithoutDrawingIsLoggedAndDrawsNothing) {
  // Far beyond the last enumerator, yet a valid value, because an enum class has int as its
  // underlying type.
  const auto missing = static_cast<RVIcons>(10000);
  EXPECT_EQ(svgOf(missing), nullptr);
  EXPECT_THROW(iconData(missing), std::out_of_range);
  QPixmap pixmap;
  // The lookup throws std::out_of_range inside; pixmap() must catch it and return the transparent
  // image instead.
  EXPECT_NO_THROW(pixmap = RVIcon::pixmap(missing, Qt::black, 24, 1.0));
  EXPECT_EQ(inkOf(pixmap, Qt::black).drawn, 0);
  // Painting it in a widget throws nothing either.
  RVIcon widget(missing);
  // grab() runs the paint event, where an escaping exception would surface.
  EXPECT_NO_THROW(widget.grab());
}

TEST(RVIconsTest, NamesAndTables) {
  EXPECT_EQ(toString(RVIcons::folderCheck), "RVIcons.folderCheck");
  EXPECT_EQ(toString(RVIcons::delete_), "RVIcons.delete");
  const struct {
    RVIcons icon;
    const char* name;
  } svgs[] = {{RVIcons::book, "book"},
              {RVIcons::bookmark, "bookmark"},
              {RVIcons::compose, "puzzle"},
              {RVIcons::add, "square-plus"},
              {RVIcons::application, "settings"}};
  // The name in the record is that of the Lucide file, which need not be the icon's own: compose
  // is drawn from "puzzle".
  for (const auto& s : svgs) EXPECT_STREQ(svgOf(s.icon)->name, s.name) << toString(s.icon);

  // Every SVG document has the same root attributes, one per line.
  const char* root =
      "<svg xmlns=\"http://www.w3.org/2000/svg\"\n  width=\"24\"\n  height=\"24\"\n"
      "  viewBox=\"0 0 24 24\"\n  fill=\"none\"\n  stroke=\"#000000\"\n  stroke-width=\"2\"\n"
      "  stroke-linecap=\"round\"\n  stroke-linejoin=\"round\"\n>";
  // thinnedSvg rewrites the first stroke width it finds, so the root must carry one in exactly
  // this spelling.
  for (const auto& [icon, svg] : svgTable()) {
    EXPECT_EQ(std::string(svg->svg).rfind(root, 0), 0u) << toString(icon);
  }
  // Runs over all fifteen drawings; the check after the loop takes the first code point past them.
  for (char32_t cp = 0xF101; cp <= 0xF10F; ++cp) {
    EXPECT_EQ(std::string(impositionGlyphSvg(cp)).rfind(root, 0), 0u)
        << std::hex << static_cast<unsigned>(cp);
  }
  EXPECT_EQ(impositionGlyphSvg(0xF110), nullptr);

  const struct {
    RVIcons icon;
    char32_t codePoint;
    const char* family;
  } glyphs[] = {
      {RVIcons::abc, 0xEB94, kMaterialIconsOutlined},
      {RVIcons::add, 0xE145, kMaterialIconsOutlined},
      {RVIcons::application, 0xF013, kFontAwesome},
      {RVIcons::applications, 0xE5C3, kMaterialIcons},
      {RVIcons::arrangeAllDown, 0xE258, kMaterialIconsOutlined},
      {RVIcons::arrangeAllUp, 0xE25A, kMaterialIconsOutlined},
      {RVIcons::arrowDropDown, 0xE5C5, kMaterialIconsOutlined},
      {RVIcons::undo, 0xE166, kMaterialIconsOutlined},
      {RVIcons::anchorCenterBottom, 0xF101, kImpositionIcons},
      {RVIcons::anchorLeftTop, 0xF109, kImpositionIcons},
      {RVIcons::anchorRightBottom, 0xF10A, kImpositionIcons},
      {RVIcons::anchorVTop, 0xF10F, kImpositionIcons},
  };
  for (const auto& g : glyphs) {
    const RVIconData data = iconData(g.icon);
    EXPECT_EQ(static_cast<unsigned>(data.codePoint), static_cast<unsigned>(g.codePoint))
        << toString(g.icon);
    EXPECT_STREQ(data.fontFamily, g.family) << toString(g.icon);
    EXPECT_FALSE(data.matchTextDirection);
  }
  // The glyph table's rows run in alphabetical order of the names.
  std::vector<std::string> names;
  // A std::map iterates by key, so the order seen here is that of the enumerators in
  // RV_ICONS_LIST, whatever the order of the rows in the source.
  for (const auto& [icon, glyph] : glyphTable()) names.push_back(nameOf(icon));
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  });
  EXPECT_EQ(names, sorted);
}

// The SVG table holds the Lucide set's own documents, 184 of them, each in
// the table's form.
TEST(RVIconsTest, TheSvgTableIsTheLucideSet) {
  // Equal counts of distinct documents and of entries mean that no two icons share a drawing.
  EXPECT_EQ(svgTableSize(), 184);
  EXPECT_EQ(svgTable().size(), 184u);
  // A small file with each feature the conversion handles: the licence line, the class between
  // "<svg" and xmlns, and a stroke in currentColor. The stroke width and the path must come
  // through untouched.
  const std::string file =
      "<!-- @license lucide-static v1.87.0 - ISC -->\n<svg\n  class=\"lucide lucide-x\"\n"
      "  xmlns=\"http://www.w3.org/2000/svg\"\n  width=\"24\"\n  stroke=\"currentColor\"\n"
      "  stroke-width=\"2\"\n>\n  <path d=\"M18 6 6 18\" />\n</svg>\n";
  EXPECT_EQ(tableFormOfLucideSvg(file),
            "<svg xmlns=\"http://www.w3.org/2000/svg\"\n  width=\"24\"\n  stroke=\"#000000\"\n"
            "  stroke-width=\"2\"\n>\n  <path d=\"M18 6 6 18\" />\n</svg>\n");
  // The drawing itself is the set's: the cog's path as Lucide publishes it.
  EXPECT_NE(std::string(svgOf(RVIcons::application)->svg).find("M9.671 4.136a2.34 2.34"),
            std::string::npos);
}

TEST(RVIconsTest, OnlyTheFirstStrokeWidthOfTwoIsThinned) {
  // The first case has two matches, of which only the root's changes. The others differ from the
  // pattern by quote style, number or spacing, or have no stroke width, and must come back as they
  // were.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"<svg stroke-width=\"2\"><path stroke-width=\"2\"/></svg>",
       "<svg stroke-width=\"1.6\"><path stroke-width=\"2\"/></svg>"},
      {"<svg stroke-width='2'/>", "<svg stroke-width='2'/>"},
      {"<svg stroke-width=\"2.5\"/>", "<svg stroke-width=\"2.5\"/>"},
      {"<svg stroke-width = \"2\"/>", "<svg stroke-width = \"2\"/>"},
      {"<svg/>", "<svg/>"},
  };
  for (const auto& c : cases) EXPECT_EQ(thinnedSvg(c.in), c.out) << c.in;
}

TEST(RVIconsTest, ApplicationIsDrawnFromItsSvgNotTheFontGlyph) {
  const QColor blue(0x00, 0x5C, 0xB2);
  const QImage drawn = RVIcon::pixmap(RVIcons::application, blue, 48, 1.0).toImage();
  const QImage svg = RVSvgIcon::pixmap(*svgOf(RVIcons::application), blue, 48, 1.0).toImage();
  // The icon also has a FontAwesome glyph, so equal images show that the SVG table is asked first.
  EXPECT_EQ(drawn, svg);
  // Thinner than the document's own width of 2: fewer pixels drawn.
  RVLucideIconsSvg thick = *svgOf(RVIcons::application);
  std::string original = thick.svg;
  std::string widened = original;
  // 16 is the length of stroke-width="2". Written as "2.0" the width means the same to the
  // renderer but escapes the pattern of thinnedSvg. The pixmap cache cannot mix up the two
  // drawings, as its key comes from the text.
  widened.replace(widened.find("stroke-width=\"2\""), 16, "stroke-width=\"2.0\"");
  thick.svg = widened.c_str();  // no "2" to rewrite: drawn at 2
  EXPECT_LT(inkOf(QPixmap::fromImage(svg), blue).drawn,
            inkOf(RVSvgIcon::pixmap(thick, blue, 48, 1.0), blue).drawn);
}

TEST(RVIconsTest, HighDpiPixmapsHaveDevicePixels) {
  const QPixmap pixmap = RVIcon::pixmap(RVIcons::folder, Qt::black, 24, 2.0);
  // QPixmap::size() counts device pixels: 24 × 2.0 = 48.
  EXPECT_EQ(pixmap.size(), QSize(48, 48));
  EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
  // Cached: the same key gives the same pixmap data.
  EXPECT_EQ(RVIcon::pixmap(RVIcons::folder, Qt::black, 24, 2.0).cacheKey(), pixmap.cacheKey());
}

TEST(RVIconWidgetTest, SizeAndColourComeFromTheThemeWhenNotGiven) {
  QWidget root;
  auto* icon = new RVIcon(RVIcons::gear, std::nullopt, std::nullopt, &root);
  // No theme scope: the default theme's icon theme, size 24.
  EXPECT_EQ(icon->sizeHint(), QSize(24, 24));

  pkg_themes::RVThemeData theme = pkg_themes::RVThemeModel().light();
  // The scope arrives after the icon was made; the icon still finds it, because it looks up the
  // theme on each call instead of storing it.
  pkg_themes::RVThemeScope::install(&root, theme);
  EXPECT_EQ(icon->effectiveColor(), QColor(0x00, 0x5C, 0xB2));
  theme.iconTheme.size = 32;
  theme.iconTheme.color = std::nullopt;
  pkg_themes::RVThemeScope::nearest(&root)->setData(theme);
  EXPECT_EQ(icon->sizeHint(), QSize(32, 32));
  // A scope is present but its theme has no icon colour, which leads to the same black as having
  // no scope.
  EXPECT_EQ(icon->effectiveColor(), QColor(Qt::black));

  // Explicit values win over the theme, and they need no parent.
  RVIcon sized(RVIcons::gear, QColor(Qt::red), 18.0);
  EXPECT_EQ(sized.sizeHint(), QSize(18, 18));
  EXPECT_EQ(sized.effectiveColor(), QColor(Qt::red));

  RVSvgIcon plain(*svgOf(RVIcons::book), std::nullopt, 20);
  EXPECT_EQ(plain.effectiveColor(), QColor(Qt::black));
  EXPECT_EQ(RVSvgIconTheme::of(&plain), nullptr);
}

// A themed push button and an icon, rendered offscreen, show the theme's colours.
TEST(RenderingTest, ThemedButtonAndIconPaintTheExpectedColours) {
  const pkg_themes::RVThemeModel model;
  QWidget root;
  root.resize(300, 120);
  auto* layout = new QVBoxLayout(&root);
  auto* button = new QPushButton("START");
  button->setMinimumSize(200, 50);
  auto* icon = new RVIcon(RVIcons::checkboxUnchecked, std::nullopt, 40.0);
  layout->addWidget(button);
  layout->addWidget(icon);
  // The scope supplies the icon's colour, while applyTheme and applyStyleSheet are called for the
  // root and the button.
  pkg_themes::RVThemeScope::install(&root, model.light());
  pkg_themes::applyTheme(&root, model.light());
  pkg_themes::applyStyleSheet(button, model.light());
  root.show();

  const QImage shot = root.grab().toImage();
  // Eight pixels in from the left edge at half height, so that the sample hits the button's
  // background and not its centred text.
  const QPoint inButton = button->mapTo(&root, QPoint(8, button->height() / 2));
  EXPECT_EQ(shot.pixelColor(inButton), QColor(0x00, 0x5C, 0xB2));
  EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::white));
  // The square's left edge, in the theme's icon colour.
  const QImage iconShot = icon->grab().toImage();
  int blue = 0;
  for (int y = 0; y < iconShot.height(); ++y) {
    for (int x = 0; x < iconShot.width(); ++x) {
      // Exact equality counts only fully covered pixels; blended edge pixels are left out.
      blue += iconShot.pixelColor(x, y) == QColor(0x00, 0x5C, 0xB2) ? 1 : 0;
    }
  }
  EXPECT_GT(blue, 50);

  // The dark variant switches both.
  pkg_themes::RVThemeScope::nearest(&root)->setData(model.dark());
  // New scope data is not taken to restyle the root and the button, so both are given the dark
  // theme again before the second picture.
  pkg_themes::applyTheme(&root, model.dark());
  pkg_themes::applyStyleSheet(button, model.dark());
  const QImage darkShot = root.grab().toImage();
  EXPECT_EQ(darkShot.pixelColor(button->mapTo(&root, QPoint(8, button->height() / 2))),
            QColor(0x4A, 0x4A, 0x4A));
  EXPECT_EQ(darkShot.pixelColor(2, 2), QColor(Qt::black));
}

}  // namespace
}  // namespace pkg_icons
