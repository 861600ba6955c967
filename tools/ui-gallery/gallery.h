// The gallery's window and what a section gets to build itself.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <vector>

#include "pkg_core_ui/rv_localizations.h"
#include "pkg_themes/rv_theme_model.h"

class QVBoxLayout;

namespace gallery {

// What the gallery currently shows.
struct GalleryState {
  pkg_themes::RVTheme theme = pkg_themes::RVTheme::TallisMerrow;
  pkg_themes::RVBrightness brightness = pkg_themes::RVBrightness::light;
  pkg_core_ui::RVLocale locale{"nl", "NL"};

  const pkg_themes::RVThemeData& themeData() const;
};

// A section builds its widgets under `parent`, which already sits below the
// gallery's theme scope and localisations; it is built again after every
// change of theme, brightness or locale.
struct GallerySection {
  QString title;
  std::function<QWidget*(QWidget* parent, const GalleryState& state)> build;
};

// Every section in display order (gallery_sections.cpp).
std::vector<GallerySection> allSections();

// Helpers for sections.
QWidget* titled(const QString& title, QWidget* content, QWidget* parent);
// A label that shows its text as typed (outside data must never be rich text).
QWidget* plainLabel(const QString& text, QWidget* parent);

class GalleryWindow : public QMainWindow {
 public:
  explicit GalleryWindow(GalleryState state);
  void rebuild();
  // The tool bar and every section at full length, as one image.
  QImage renderAll() const;

 private:
  QWidget* toolbar();

  GalleryState state_;
  QWidget* bar_ = nullptr;
  QWidget* root_ = nullptr;
  QWidget* body_ = nullptr;
};

}  // namespace gallery
