// The kit's texts in the gallery's locale, and a file name that must show as typed.
#include <QFormLayout>

#include "gallery.h"
#include "pkg_widgets/pkg_widgets_text.h"

namespace gallery {

// Builds a form with the name of each text on the left and its value on the right, the locale
// first so that the texts can be checked against it. The kit's texts are looked up from parent,
// not from the new box, so they must be reachable from parent before the builder runs.
GallerySection textsSection() {
  return {"Kit texts", [](QWidget* parent, const GalleryState& state) {
            auto* box = new QWidget(parent);
            auto* form = new QFormLayout(box);
            const pkg_widgets::PkgWidgetsText& texts = pkg_widgets::PkgWidgetsText::of(parent);
            form->addRow(plainLabel("locale", box), plainLabel(state.locale.toString(), box));
            form->addRow(plainLabel("about(\"KORVO vantor\")", box),
                         plainLabel(texts.about("KORVO vantor"), box));
            form->addRow(plainLabel("couldNotFetchVersionInfo", box),
                         plainLabel(texts.couldNotFetchVersionInfo(), box));
            // A label that detects rich text by itself could take these tags for markup and hide
            // them.
            form->addRow(plainLabel("outside data (plain text)", box),
                         plainLabel("<img src=x><b>bold?</b>.pdf", box));
            return box;
          }};
}

}  // namespace gallery
