// The sections in display order. Add a section: write a function returning a
// GallerySection in a section_<name>.cpp and list it here.
#include "gallery.h"

namespace gallery {

GallerySection themesSection();
GallerySection iconsSection();
GallerySection textsSection();
GallerySection controlsSection();

std::vector<GallerySection> allSections() {
  return {themesSection(), iconsSection(), textsSection(), controlsSection()};
}

}  // namespace gallery
