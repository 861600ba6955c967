/*
 * Creates image objects from JPEG files, PNG files and raw pixels. A JPEG is embedded as it
 * stands, while the other inputs become two images, an RGB plane and a grey alpha plane linked
 * through /SMask. file(), fromImage() and fromPixels() lead to jpeg() or fromPlanes(), which add
 * the objects to the document and seal their data at once. prepareImageFile() decodes and
 * compresses without touching a document, and fromPrepared() embeds the result later, so the
 * costly part can run apart from the document.
 */
#include "tp_pdf/pdf_image.h"

#include <algorithm>
#include <future>

namespace tp_pdf {

namespace {
// Below this size a second thread costs more than it saves.
constexpr std::size_t kParallelSealBytes = 1 << 20;

void putCommonEntries(PdfImage& image) {
  image.params().set("/BitsPerComponent", std::make_shared<PdfNum>(8));
  image.params().set("/Name", std::make_shared<PdfName>(image.name()));
}
}  // namespace

PdfImage::PdfImage(PdfDocument& document, int width, int height, PdfImageOrientation orientation)
    : PdfXObject(document), width_(width), height_(height), orientation_(orientation) {
  params().set("/Width", std::make_shared<PdfNum>(width));
  params().set("/Height", std::make_shared<PdfNum>(height));
}

PdfImage& PdfImage::jpeg(PdfDocument& document, std::span<const std::uint8_t> bytes) {
  PdfJpegInfo info(bytes);
  // Checked before the image is made, so that a file without a readable size adds no object to the
  // document.
  if (!info.width) throw PdfException("Unable to find a Jpeg image in the file");
  auto& image = document.make<PdfImage>(*info.width, info.height, info.orientation());
  putCommonEntries(image);
  image.params().set("/Intent", std::make_shared<PdfName>("/RelativeColorimetric"));
  // Has to be set before sealData(), which then stores the JPEG bytes without encoding them again.
  image.params().set("/Filter", std::make_shared<PdfName>("/DCTDecode"));
  if (info.numComponents == 4) {
    image.params().set("/ColorSpace", std::make_shared<PdfName>("/DeviceCMYK"));
    if (info.isCMYKInverted()) {
      // One pair per component reverses the sample range, so 0 reads as full ink and 255 as none.
      image.params().set("/Decode", PdfArray::fromNum(std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));
    }
  } else if (info.numComponents == 3) {
    image.params().set("/ColorSpace", std::make_shared<PdfName>("/DeviceRGB"));
  } else {
    // Any component count other than 3 or 4 is taken as grey.
    image.params().set("/ColorSpace", std::make_shared<PdfName>("/DeviceGray"));
  }
  image.sealData(Bytes(bytes.begin(), bytes.end()));
  return image;
}

namespace {
// The colour image and its soft mask, unsealed.
std::pair<PdfImage*, PdfImage*> makePlaneImages(PdfDocument& document, int width, int height) {
  auto& image = document.make<PdfImage>(width, height, PdfImageOrientation::topLeft);
  putCommonEntries(image);
  image.params().set("/ColorSpace", std::make_shared<PdfName>("/DeviceRGB"));

  auto& mask = document.make<PdfImage>(width, height, PdfImageOrientation::topLeft);
  putCommonEntries(mask);
  mask.params().set("/ColorSpace", std::make_shared<PdfName>("/DeviceGray"));
  image.params().set("/SMask", mask.ref());
  return {&image, &mask};
}
}  // namespace

PdfImage& PdfImage::fromPlanes(PdfDocument& document, int width, int height, Bytes rgb,
                               Bytes alpha) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // A 2 by 3 image needs 18 colour bytes and 6 alpha bytes. Negative sizes are rejected first,
  // since the cast above turns them into huge values. A zero size passes if both planes are empty.
  if (width < 0 || height < 0 || rgb.size() != pixels * 3 || alpha.size() != pixels) {
    throw PdfException("Image data does not match its size");
  }
  auto [imagePtr, maskPtr] = makePlaneImages(document, width, height);
  PdfImage& image = *imagePtr;
  PdfImage& mask = *maskPtr;

  // Compressed now, so the raw pixels are not held until the save; the two
  // planes are independent, and the bytes are the same either way.
  if (pixels * 3 >= kParallelSealBytes) {
    // Both objects already exist, so the thread adds nothing to the document. It uses local
    // variables by reference, which holds because the future waits for it, even when sealing the
    // colour plane throws. get() passes on an exception from the mask.
    auto maskDone = std::async(std::launch::async, [&] { mask.sealData(std::move(alpha)); });
    image.sealData(std::move(rgb));
    maskDone.get();
  } else {
    mask.sealData(std::move(alpha));
    image.sealData(std::move(rgb));
  }
  return image;
}

PdfImage& PdfImage::fromPixels(PdfDocument& document, int width, int height,
                               std::span<const std::uint8_t> rgba) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (width < 0 || height < 0 || rgba.size() != pixels * 4) {
    throw PdfException("Image data does not match its size");
  }
  Bytes rgb(pixels * 3);
  Bytes alpha(pixels);
  // Splits the interleaved samples: pixel 2 is read from bytes 8 to 11 and goes to rgb 6 to 8 and
  // alpha 2.
  for (std::size_t i = 0; i < pixels; ++i) {
    rgb[3 * i] = rgba[4 * i];
    rgb[3 * i + 1] = rgba[4 * i + 1];
    rgb[3 * i + 2] = rgba[4 * i + 2];
    alpha[i] = rgba[4 * i + 3];
  }
  return fromPlanes(document, width, height, std::move(rgb), std::move(alpha));
}

PdfImage& PdfImage::fromImage(PdfDocument& document, const PngPlanes& image) {
  PdfRasterBase raster = rasterFromImage(image);
  return fromPixels(document, raster.width, raster.height, raster.pixels);
}

PdfRasterBase rasterFromImage(const PngPlanes& image) {
  PdfRasterBase raster;
  raster.width = image.width;
  raster.height = image.height;
  raster.alpha = true;
  // The alpha plane sets the pixel count, so the colour plane must be three times as long.
  // fromPixels() later compares the result with width and height.
  const std::size_t pixels = image.alpha.size();
  raster.pixels.resize(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    raster.pixels[4 * i] = image.rgb[3 * i];
    raster.pixels[4 * i + 1] = image.rgb[3 * i + 1];
    raster.pixels[4 * i + 2] = image.rgb[3 * i + 2];
    raster.pixels[4 * i + 3] = image.alpha[i];
  }
  return raster;
}

PdfImage& PdfImage::file(PdfDocument& document, std::span<const std::uint8_t> bytes) {
  switch (guessImageFormat(bytes)) {
    case PdfImageFormat::jpeg:
      return jpeg(document, bytes);
    case PdfImageFormat::png: {
      auto planes = decodePng(bytes);
      if (!planes) break;
      return fromPlanes(document, planes->width, planes->height, std::move(planes->rgb),
                        std::move(planes->alpha));
    }
    case PdfImageFormat::unknown:
      break;
  }
  throw PdfException("Unable to decode image");
}

// Encodes with the settings given here, not those of the document the image is later embedded in.
// A JPEG is merely copied, so a damaged header shows up as an exception in fromPrepared().
PdfPreparedImage prepareImageFile(std::span<const std::uint8_t> bytes, const PdfSettings& settings,
                                  const PdfDecodeLimits& limits) {
  PdfPreparedImage prepared;
  switch (guessImageFormat(bytes)) {
    case PdfImageFormat::jpeg:
      prepared.jpeg.assign(bytes.begin(), bytes.end());
      return prepared;
    case PdfImageFormat::png: {
      auto planes = decodePng(bytes, limits);
      if (!planes) break;
      prepared.width = planes->width;
      prepared.height = planes->height;
      prepared.colour =
          encodeStreamData(settings, std::make_shared<const Bytes>(std::move(planes->rgb)), true);
      prepared.mask =
          encodeStreamData(settings, std::make_shared<const Bytes>(std::move(planes->alpha)), true);
      return prepared;
    }
    case PdfImageFormat::unknown:
      break;
  }
  throw PdfException("Unable to decode image");
}

// Does the same work for a PNG but decodes into the planes held by scratch, so that they can be
// reused. Calls running at the same time need separate scratch objects.
PdfPreparedImage prepareImageFile(std::span<const std::uint8_t> bytes,
                                  const std::shared_ptr<const PdfSettings>& settings,
                                  PdfImageScratch& scratch, const PdfDecodeLimits& limits) {
  if (guessImageFormat(bytes) != PdfImageFormat::png)
    return prepareImageFile(bytes, *settings, limits);
  PngPlanes& planes = scratch.planes;
  if (!decodePngInto(bytes, planes, limits)) throw PdfException("Unable to decode image");
  PdfPreparedImage prepared;
  prepared.width = planes.width;
  prepared.height = planes.height;
  prepared.colour = encodeStreamData(*settings, planes.rgb, true);
  const bool opaque = std::all_of(planes.alpha.begin(), planes.alpha.end(),
                                  [](std::uint8_t a) { return a == 0xFF; });
  if (!opaque) {
    prepared.mask = encodeStreamData(*settings, planes.alpha, true);
    return prepared;
  }
  // An opaque mask is a run of 0xFF bytes, so its encoding depends on the pixel count and the
  // settings alone. Images of 100 by 50 and 50 by 100 share one.
  if (scratch.maskSettings != settings || scratch.maskPixels != planes.alpha.size()) {
    scratch.opaqueMask = encodeStreamData(*settings, planes.alpha, true);
    // Holding the pointer keeps the settings alive, so a new object cannot take the same address
    // and match the cache by mistake.
    scratch.maskSettings = settings;
    scratch.maskPixels = planes.alpha.size();
  }
  // Copied rather than moved, because scratch keeps the mask for the next opaque image.
  prepared.mask = scratch.opaqueMask;
  return prepared;
}

PdfImage& PdfImage::fromPrepared(PdfDocument& document, PdfPreparedImage&& prepared) {
  if (!prepared.jpeg.empty()) return jpeg(document, prepared.jpeg);
  // Sealing moves the encoded planes out, so a second use finds null pointers here. The JPEG form
  // is copied instead and can be embedded again.
  if (!prepared.colour.bytes || !prepared.mask.bytes) {
    throw PdfException("The prepared image was already embedded");
  }
  auto [image, mask] = makePlaneImages(document, prepared.width, prepared.height);
  mask->sealEncoded(std::move(prepared.mask));
  image->sealEncoded(std::move(prepared.colour));
  return *image;
}

}  // namespace tp_pdf
