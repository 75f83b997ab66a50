#include "platform/image/codecs/GIFKeyPalette.h"

#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vx::GIFKeyPalette {

namespace {

// A frame needs a key of its own once more than this share of its new pixels has colours the key
// frame never showed (a window with other colours, a cut to another scene); moving content brings
// a percent or two of new shades.
constexpr double kUnseenShare = 0.05;
// How badly (mean error a channel, in levels, dithering included) a frame's new pixels may be
// mapped onto the key's palette before the frame gets a palette of its own: a loose bound, for
// colours the key frame had too few of; the new pixels of a frame are often harder to map than
// the key frame as a whole, so the bound is not tight on it.
constexpr double kToleratedLevels = 4.0;
constexpr double kToleratedFactor = 1.5;

constexpr double kNoError = std::numeric_limits<double>::infinity();

ImageError paletteFailed() { return ImageError(ImageError::Kind::unwritable, "palette"); }

// The mean difference a channel between the opaque pixels and the colours they were mapped to.
double mappingError(std::span<const RGBA> pixels, const Quantised& frame) {
  double sum = 0;
  std::size_t opaque = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const RGBA& p = pixels[i];
    if (p[3] == 0) continue;
    const GifColorType& c = frame.palette[frame.indices[i]];
    sum += std::abs(p[0] - c.Red) + std::abs(p[1] - c.Green) + std::abs(p[2] - c.Blue);
    ++opaque;
  }
  return opaque == 0 ? 0 : sum / (3.0 * static_cast<double>(opaque));
}

liq_attr* makeAttributes(const GIFQuantiser::Settings& settings) {
  // One thread a frame, as for a frame of its own (see GIFQuantiser).
  omp_set_num_threads(1);
  liq_attr* attr = liq_attr_create();
  if (!attr) return nullptr;
  liq_set_max_colors(attr, 256);
  liq_set_speed(attr, std::clamp(settings.speed, 1, 10));
  return attr;
}

}  // namespace

std::shared_ptr<KeyFrame> KeyFrame::make(std::uint64_t serial, std::span<const RGBA> picture, int width,
                                         int height) {
  auto key = std::make_shared<KeyFrame>();
  key->serial = serial;
  key->width = width;
  key->height = height;
  key->picture.assign(picture.begin(), picture.end());
  for (const RGBA& c : picture) key->bins.set(binOf(c));
  return key;
}

bool KeyFrame::lacksColoursOf(std::span<const RGBA> pixels) const {
  std::size_t opaque = 0, unseen = 0;
  for (const RGBA& c : pixels) {
    if (c[3] == 0) continue;
    ++opaque;
    if (!bins.test(binOf(c))) ++unseen;
  }
  return static_cast<double>(unseen) > kUnseenShare * static_cast<double>(opaque);
}

Mapper::~Mapper() {
  if (result_) liq_result_destroy(result_);
}

liq_result* Mapper::resultFor(const KeyFrame& key) {
  if (result_ && serial_ == key.serial) return result_;
  if (result_) liq_result_destroy(result_);
  result_ = nullptr;
  serial_ = key.serial;
  liq_attr* attr = makeAttributes(settings_);
  if (!attr) return nullptr;
  // The library only reads the rows it is given.
  liq_image* image = liq_image_create_rgba(attr, const_cast<RGBA*>(key.picture.data()), key.width, key.height, 0);
  liq_histogram* histogram = image ? liq_histogram_create(attr) : nullptr;
  // The frames after the key leave what did not change transparent, so the palette keeps a place
  // for transparency.
  const bool made = histogram && liq_histogram_add_image(histogram, attr, image) == LIQ_OK &&
                    liq_histogram_add_fixed_color(histogram, liq_color{0, 0, 0, 0}, 0) == LIQ_OK &&
                    liq_histogram_quantize(histogram, attr, &result_) == LIQ_OK;
  if (!made) result_ = nullptr;
  if (result_) liq_set_dithering_level(result_, std::clamp(settings_.dithering, 0.0f, 1.0f));
  if (histogram) liq_histogram_destroy(histogram);
  if (image) liq_image_destroy(image);
  liq_attr_destroy(attr);
  return result_;
}

std::expected<Quantised, ImageError> Mapper::quantise(std::span<const RGBA> pixels, const Rect& rect,
                                                      const std::shared_ptr<KeyFrame>& key, bool isKey) {
  std::expected<Quantised, ImageError> mapped = std::unexpected(paletteFailed());
  double error = kNoError;
  if (liq_result* result = resultFor(*key);
      result && rect.width > 0 && rect.height > 0 &&
      pixels.size() == static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height)) {
    liq_attr* attr = makeAttributes(settings_);
    liq_image* image =
        attr ? liq_image_create_rgba(attr, const_cast<RGBA*>(pixels.data()), rect.width, rect.height, 0) : nullptr;
    Quantised frame;
    frame.rect = rect;
    frame.indices.resize(pixels.size());
    if (image && liq_write_remapped_image(result, image, frame.indices.data(), frame.indices.size()) == LIQ_OK) {
      GIFQuantiser::takePalette(*liq_get_palette(result), frame);
      error = mappingError(pixels, frame);
      mapped = std::move(frame);
    }
    if (image) liq_image_destroy(image);
    if (attr) liq_attr_destroy(attr);
  }
  if (isKey) {
    key->keyError.set_value(error);
  } else if (mapped && error > std::max(kToleratedLevels, key->error.get() * kToleratedFactor)) {
    mapped = std::unexpected(paletteFailed());
  }
  if (mapped) return mapped;
  return GIFQuantiser::quantise(pixels, rect, settings_);
}

}  // namespace vx::GIFKeyPalette
