/*
 * Reads a page's boxes, rotation and user unit from its dictionary, with inherited boxes and
 * rotation standing in for missing ones, and looks up its resources by name. References are
 * resolved before a value is judged. A malformed box or rotation leaves its field untouched, and
 * the told record passed from page to page keeps a shared value from being reported again.
 */
#include "rur_eridu/x_page.h"

#include <cmath>

#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

namespace {

// Four finite numbers (each may be a reference); otherwise nullopt.
std::optional<PRect> boxOf(const PdfValue& raw, const PDFObjecter& objecter) {
  const PdfValue& v = objecter.resolve(raw);
  // Items past the fourth are ignored.
  if (!v.isArray() || v.items().size() < 4) return std::nullopt;
  double n[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const PdfValue& e = objecter.resolve(v.items()[i]);
    if (!e.isNumber() || !std::isfinite(e.number())) return std::nullopt;
    n[i] = e.number();
  }
  // Two corners become an origin and a size: [10 20 110 220] gives PRect(10, 20, 100, 200).
  return PRect(n[0], n[1], n[2] - n[0], n[3] - n[1]);
}

// A malformed value is told once per value: what pages share is the indirect
// object it names, or the ancestor it is inherited from.
bool toldBefore(const PdfValue& raw, const PDFObject* inheritedFrom, const char* key,
                const PDFObjecter& objecter, ToldValues* told) {
  const void* source =
      raw.isRef() ? static_cast<const void*>(objecter.find(raw.ref())) : inheritedFrom;
  // A direct value of the page itself has no shared source, so its message is never held back;
  // without a told record none is.
  return source && told && !told->first(source, key);
}

// The diagnostics cut a long line anyway: no more of the value is built.
std::string textOf(const PdfValue& raw, const PDFObjecter& objecter) {
  return objecter.resolve(raw).scalarText(objecter.diagnostics().limits().maxMessageLength);
}

}  // namespace

XPage::XPage(const PDFObject& page, const PDFObjecter& objecter,
             const InheritedAttributes& inherited, ToldValues* told)
    : object(&page) {
  auto& diag = objecter.diagnostics();
  const PdfValue& d = page.value();
  if (const PdfValue* u = d.get("UserUnit")) {
    const PdfValue& uv = objecter.resolve(*u);
    userunit = (uv.isNumber() && std::isfinite(uv.number())) ? uv.number() : 0;
  }
  struct Slot {
    const char* key;
    PRect* box;
    Box flag;
    // BleedBox and TrimBox get an empty entry here, so they are read from the page alone.
    InheritedAttributes::Entry inherited;
  } slots[] = {{"BleedBox", &bleedbox, bleed, {}},
               {"CropBox", &cropbox, crop, inherited.cropBox},
               {"MediaBox", &mediabox, media, inherited.mediaBox},
               {"TrimBox", &trimbox, trim, {}}};
  for (auto& s : slots) {
    const PdfValue* v = d.get(s.key);
    const PDFObject* from = v ? nullptr : s.inherited.node;
    // Only a missing key falls back to the ancestor's value: a malformed box of the page's own
    // hides the inherited one.
    if (!v) v = s.inherited.value;
    if (!v) continue;
    if (auto r = boxOf(*v, objecter)) {
      *s.box = *r;
      present_ |= s.flag;
    } else if (!toldBefore(*v, from, s.key, objecter, told)) {
      diag.message("page " + page.ref() + ": malformed /" + s.key + " " + textOf(*v, objecter) +
                   " ignored");
    }
  }
  const PdfValue* r = d.get("Rotate");
  const PDFObject* rotateFrom = r ? nullptr : inherited.rotate.node;
  if (!r) r = inherited.rotate.value;
  if (r) {
    const PdfValue& rv = objecter.resolve(*r);
    // The rasteriser takes the whole number of any finite value (90.5 turns like 90).
    if (rv.isNumber() && std::isfinite(rv.number()) && std::abs(rv.number()) <= 360000) {
      // The range test above comes first because a double too large for int must not be cast.
      rotate = static_cast<int>(std::trunc(rv.number()));
    } else if (!toldBefore(*r, rotateFrom, "Rotate", objecter, told)) {
      diag.message("page " + page.ref() + ": /Rotate " + textOf(*r, objecter) + " read as 0");
    }
  }
  // rotate keeps the number as written, here and for later readers: /Rotate 135 stays 135 while
  // the message says 90, and for -135 it says 270.
  if (rotate % 90 != 0 && !toldBefore(*r, rotateFrom, "Rotate", objecter, told)) {
    diag.message("page " + page.ref() + ": /Rotate " + std::to_string(rotate) +
                 " is no multiple of 90; read as " + std::to_string(normalizedRotate()));
  }
  if (bleedbox.isEmpty() && cropbox.isEmpty() && mediabox.isEmpty() && trimbox.isEmpty()) {
    diag.message("no page boxes found");
  }
}

const PdfValue* resourcesOf(const PDFObject& page, const InheritedAttributes& inherited,
                            const PDFObjecter& objecter) {
  const PdfValue* res = page.value().get("Resources");
  // The page's own /Resources replaces the inherited one whole; the two are not merged.
  if (!res) res = inherited.resources.value;
  if (!res) return nullptr;
  const PdfValue& rv = objecter.resolve(*res);
  return rv.isDict() ? &rv : nullptr;
}

ColorSpaceRef XPage::ResourceNames::colorSpace(const std::string& key) const {
  // The first map that holds the key wins, so the order of the list decides between equal names.
  for (const auto& names : colorSpaces) {
    const auto it = names->find(key);
    if (it != names->end()) return it->second;
  }
  return nullptr;
}

const XExtGState* XPage::ResourceNames::extGState(const std::string& key) const {
  for (const auto& names : extGStates) {
    const auto it = names->find(key);
    if (it != names->end()) return &it->second;
  }
  return nullptr;
}

int XPage::normalizedRotate() const {
  // Truncated towards zero, as the rasteriser does: 135 turns like 90, -135 like -90.
  const int quarter = rotate / 90 * 90;
  // A remainder keeps the sign of a negative number, so 360 is added: -90 gives 270, while 360
  // gives 0.
  return ((quarter % 360) + 360) % 360;
}

}  // namespace rur_eridu
