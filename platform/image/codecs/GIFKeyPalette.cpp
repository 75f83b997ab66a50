#include "platform/image/codecs/GIFKeyPalette.h"

#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

namespace {

// Maps `pixels` onto `result`'s palette.
std::expected<Quantised, ImageError> map(liq_result* result, std::span<const RGBA> pixels, const Rect& rect,
                                         const GIFQuantiser::Settings& settings) {
  if (rect.width < 1 || rect.height < 1 ||
      pixels.size() != static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height))
    return std::unexpected(paletteFailed());
  liq_attr* attr = makeAttributes(settings);
  // The library only reads the rows it is given.
  liq_image* image =
      attr ? liq_image_create_rgba(attr, const_cast<RGBA*>(pixels.data()), rect.width, rect.height, 0)
           : nullptr;
  std::expected<Quantised, ImageError> mapped = std::unexpected(paletteFailed());
  Quantised frame;
  frame.rect = rect;
  frame.indices.resize(pixels.size());
  if (image &&
      liq_write_remapped_image(result, image, frame.indices.data(), frame.indices.size()) == LIQ_OK) {
    GIFQuantiser::takePalette(*liq_get_palette(result), frame);
    mapped = std::move(frame);
  }
  if (image) liq_image_destroy(image);
  if (attr) liq_attr_destroy(attr);
  return mapped;
}

// A palette made of `colours` and nothing else: every one kept as it is.
liq_result* resultOf(const std::vector<RGBA>& colours, const GIFQuantiser::Settings& settings) {
  liq_attr* attr = makeAttributes(settings);
  liq_histogram* histogram = attr ? liq_histogram_create(attr) : nullptr;
  liq_result* result = nullptr;
  if (histogram) {
    std::vector<liq_histogram_entry> entries;
    entries.reserve(colours.size());
    bool added = true;
    for (const RGBA& c : colours) {
      const liq_color colour{c[0], c[1], c[2], c[3]};
      entries.push_back({colour, 1});
      added = added && liq_histogram_add_fixed_color(histogram, colour, 0) == LIQ_OK;
    }
    added = added && liq_histogram_add_colors(histogram, attr, entries.data(),
                                              static_cast<int>(entries.size()), 0) == LIQ_OK;
    if (!added || liq_histogram_quantize(histogram, attr, &result) != LIQ_OK) result = nullptr;
    liq_histogram_destroy(histogram);
  }
  if (attr) liq_attr_destroy(attr);
  return result;
}

}  // namespace

std::expected<Quantised, ImageError> Mapper::quantiseKey(std::span<const RGBA> pixels, const Rect& rect,
                                                         KeyFrame& key) {
  KeyPalette found;
  std::expected<Quantised, ImageError> mapped = std::unexpected(paletteFailed());
  liq_attr* attr = makeAttributes(settings_);
  liq_image* image =
      attr ? liq_image_create_rgba(attr, const_cast<RGBA*>(key.picture.data()), key.width, key.height, 0)
           : nullptr;
  liq_histogram* histogram = image ? liq_histogram_create(attr) : nullptr;
  liq_result* result = nullptr;
  // The frames after the key leave what did not change transparent, so the palette keeps a place
  // for transparency.
  if (histogram && liq_histogram_add_image(histogram, attr, image) == LIQ_OK &&
      liq_histogram_add_fixed_color(histogram, liq_color{0, 0, 0, 0}, 0) == LIQ_OK &&
      liq_histogram_quantize(histogram, attr, &result) == LIQ_OK) {
    // The palette as searched: mapping a frame refines the one the result gives afterwards.
    const liq_palette* palette = liq_get_palette(result);
    for (unsigned i = 0; i < palette->count; ++i) {
      const liq_color& c = palette->entries[i];
      found.colours.push_back({c.r, c.g, c.b, c.a});
    }
    liq_set_dithering_level(result, std::clamp(settings_.dithering, 0.0f, 1.0f));
    mapped = map(result, pixels, rect, settings_);
    if (mapped) found.error = mappingError(pixels, *mapped);
  }
  if (result) liq_result_destroy(result);
  if (histogram) liq_histogram_destroy(histogram);
  if (image) liq_image_destroy(image);
  if (attr) liq_attr_destroy(attr);
  if (!mapped) found.colours.clear();
  key.found.set_value(std::move(found));
  if (mapped) return mapped;
  return GIFQuantiser::quantise(pixels, rect, settings_);
}

liq_result* Mapper::copyOf(const KeyFrame& key, const KeyPalette& palette) {
  if (result_ && serial_ == key.serial) return result_;
  if (result_) liq_result_destroy(result_);
  serial_ = key.serial;
  result_ = palette.colours.empty() ? nullptr : resultOf(palette.colours, settings_);
  if (result_) liq_set_dithering_level(result_, std::clamp(settings_.dithering, 0.0f, 1.0f));
  return result_;
}

std::expected<Quantised, ImageError> Mapper::quantise(std::span<const RGBA> pixels, const Rect& rect,
                                                      const std::shared_ptr<KeyFrame>& key, bool isKey) {
  if (isKey) return quantiseKey(pixels, rect, *key);
  const KeyPalette& palette = key->palette.get();
  if (liq_result* result = copyOf(*key, palette)) {
    auto mapped = map(result, pixels, rect, settings_);
    if (mapped &&
        mappingError(pixels, *mapped) <= std::max(kToleratedLevels, palette.error * kToleratedFactor))
      return mapped;
  }
  return GIFQuantiser::quantise(pixels, rect, settings_);
}

}  // namespace vx::GIFKeyPalette
