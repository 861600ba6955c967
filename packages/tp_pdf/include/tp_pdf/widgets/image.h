// Image element and image providers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "tp_pdf/pdf_image.h"
#include "tp_pdf/widgets/widget.h"

namespace tp_pdf {

class ImageProvider {
 public:
  virtual ~ImageProvider() = default;

  std::optional<int> width;
  int height = 0;
  PdfImageOrientation orientation = PdfImageOrientation::topLeft;

  // Size as displayed: width and height swapped for quarter-turn orientations.
  PdfPoint displayedSize() const;
  // The image object of the context's document, made once per document.
  PdfImage& resolve(const Context& context);

 protected:
  virtual PdfImage& buildImage(const Context& context) = 0;

 private:
  struct CacheEntry {
    std::uint64_t documentSerial;
    PdfImage* image;
  };
  std::map<int, CacheEntry> cache_;
};

// An image provider over encoded image bytes (PNG or JPEG). Throws
// PdfException "Unable to guess the image type <n> bytes" or
// "Unable decode the image" at construction.
class MemoryImage : public ImageProvider {
 public:
  explicit MemoryImage(Bytes bytes);
  const Bytes& bytes() const { return bytes_; }

 protected:
  PdfImage& buildImage(const Context& context) override;

 private:
  Bytes bytes_;
};

class Image : public Widget {
 public:
  Image(std::shared_ptr<ImageProvider> image, BoxFit fit = BoxFit::contain,
        Alignment alignment = Alignment::center(), std::optional<double> width = std::nullopt,
        std::optional<double> height = std::nullopt);

  std::shared_ptr<ImageProvider> image;
  BoxFit fit;
  Alignment alignment;
  std::optional<double> width;
  std::optional<double> height;

  void layout(const Context& context, const BoxConstraints& constraints,
              bool parentUsesSize = false) override;
  void paint(const Context& context) override;
};

}  // namespace tp_pdf
