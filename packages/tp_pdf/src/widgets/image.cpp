/*
 * Measures images from their headers and draws them scaled, aligned and clipped. A provider knows
 * the size as soon as it is constructed, so layout needs no PDF object; painting resolves the
 * provider into an image object of the current document and reuses it for later paints. Layout and
 * painting each apply the box fit, the first to size the box and the second to choose the part
 * shown in it.
 */
#include "tp_pdf/widgets/image.h"

#include <stdexcept>

namespace tp_pdf {

PdfPoint ImageProvider::displayedSize() const {
  if (!width) throw std::logic_error("The image has no width");
  const double w = *width;
  const double h = height;
  // A quarter turn swaps the sides: stored pixels of 400 x 300 are displayed as 300 x 400.
  return isQuarterTurn(orientation) ? PdfPoint(h, w) : PdfPoint(w, h);
}

PdfImage& ImageProvider::resolve(const Context& context) {
  // The cache has the single key 0, so resolving for another document replaces the earlier entry.
  auto it = cache_.find(0);
  // Documents are told apart by serial number: a new document may reuse
  // the address of a freed one.
  if (it == cache_.end() || it->second.documentSerial != context.document().serialNumber()) {
    // Built before the cache is touched; if this throws, the old entry remains. The entry holds a
    // plain pointer and does not own the image.
    PdfImage& image = buildImage(context);
    cache_[0] = CacheEntry{context.document().serialNumber(), &image};
    return image;
  }
  return *it->second.image;
}

MemoryImage::MemoryImage(Bytes bytes) : bytes_(std::move(bytes)) {
  switch (guessImageFormat(bytes_)) {
    case PdfImageFormat::unknown:
      throw PdfException("Unable to guess the image type " + std::to_string(bytes_.size()) +
                         " bytes");
    case PdfImageFormat::jpeg: {
      PdfJpegInfo info(bytes_);
      width = info.width;
      height = info.height;
      orientation = info.orientation();
      break;
    }
    case PdfImageFormat::png: {
      auto header = readPngHeader(bytes_);
      if (!header) throw PdfException("Unable decode the image");
      width = header->width;
      height = header->height;
      // Only the JPEG branch reads an orientation; a PNG is taken as upright.
      orientation = PdfImageOrientation::topLeft;
      break;
    }
  }
}

PdfImage& MemoryImage::buildImage(const Context& context) {
  return PdfImage::file(context.document(), bytes_);
}

Image::Image(std::shared_ptr<ImageProvider> image, BoxFit fit, Alignment alignment,
             std::optional<double> width, std::optional<double> height)
    : image(std::move(image)), fit(fit), alignment(alignment), width(width), height(height) {}

// The incoming constraints are not used: the box depends on the image's size, the requested sides
// and the fit alone.
void Image::layout(const Context&, const BoxConstraints&, bool) {
  const PdfPoint s = image->displayedSize();
  // A missing side follows the image's proportions from the given one.
  PdfPoint wanted = s;
  if (width && height) {
    wanted = PdfPoint(*width, *height);
  } else if (width) {
    // For a 200 x 100 image, width 100 gives height 50. The test avoids dividing by a zero width;
    // the resulting zero side makes applyBoxFit() return an empty box.
    wanted = PdfPoint(*width, s.x > 0 ? *width * s.y / s.x : 0);
  } else if (height) {
    wanted = PdfPoint(s.y > 0 ? *height * s.x / s.y : 0, *height);
  }
  const FittedSizes sizes = applyBoxFit(fit, s, wanted);
  box = PdfRect(0, 0, sizes.destination.x, sizes.destination.y);
}

void Image::paint(const Context& context) {
  const PdfRect& b = laidOutBox();
  PdfImage& pdfImage = image->resolve(context);
  const PdfPoint output(b.width, b.height);
  // The fit works on the displayed sides, so the stored ones are swapped for a quarter turn here
  // too.
  const PdfPoint input = isQuarterTurn(pdfImage.orientation())
                             ? PdfPoint(pdfImage.height(), pdfImage.width())
                             : PdfPoint(pdfImage.width(), pdfImage.height());
  const FittedSizes sizes = applyBoxFit(fit, input, output);
  const double dx = (output.x - sizes.destination.x) / 2;
  const double dy = (output.y - sizes.destination.y) / 2;
  const PdfRect dst(b.x + dx + alignment.x * dx, b.y + dy + alignment.y * dy, sizes.destination.x,
                    sizes.destination.y);
  // The source may reach beyond the image. For 200 x 100 with fitWidth in a 100 x 100 box it is
  // 200 x 200 from y = -50; with a scale of 0.5 the image is drawn 100 x 50, starting at y = 25.
  const PdfRect src = alignment.inscribe(sizes.source, PdfRect(0, 0, input.x, input.y));
  const double sx = dst.width / src.width;
  const double sy = dst.height / src.height;
  PdfGraphics& canvas = context.canvas();
  // The saved state confines the clip to this image; without the restore it would cut whatever is
  // drawn next.
  canvas.saveContext();
  canvas.drawBox(dst);
  canvas.clipPath();
  canvas.drawImage(pdfImage, dst.x - src.x * sx, dst.y - src.y * sy, input.x * sx, input.y * sy);
  canvas.restoreContext();
}

}  // namespace tp_pdf
