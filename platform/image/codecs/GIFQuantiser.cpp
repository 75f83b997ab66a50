#include "platform/image/codecs/GIFQuantiser.h"

#include <libimagequant.h>
#include <omp.h>

#include <algorithm>

namespace vx::GIFQuantiser {

namespace {

ImageError paletteFailed() { return ImageError(ImageError::Kind::unwritable, "palette"); }

int paletteSizeFor(int colours) {
  int size = 2;
  while (size < colours) size *= 2;
  return size;
}

}  // namespace

std::expected<Quantised, ImageError> quantise(std::span<const RGBA> pixels, const Rect& rect,
                                              Settings settings) {
  if (rect.width < 1 || rect.height < 1 ||
      pixels.size() != static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height))
    return std::unexpected(paletteFailed());
  // The quantiser's OpenMP threads spin while they wait; beside a renderer that has the cores
  // busy they make it several times slower than one thread, so parallel regions started from
  // this thread use just the one. Frames are quantised side by side instead.
  omp_set_num_threads(1);
  liq_attr* attr = liq_attr_create();
  if (!attr) return std::unexpected(paletteFailed());
  liq_set_max_colors(attr, 256);
  liq_set_speed(attr, std::clamp(settings.speed, 1, 10));
  // The library only reads the rows it is given.
  liq_image* image =
      liq_image_create_rgba(attr, const_cast<RGBA*>(pixels.data()), rect.width, rect.height, 0);
  liq_result* result = nullptr;
  Quantised frame;
  frame.rect = rect;
  const bool made = image && liq_image_quantize(image, attr, &result) == LIQ_OK;
  if (made) {
    liq_set_dithering_level(result, std::clamp(settings.dithering, 0.0f, 1.0f));
    frame.indices.resize(pixels.size());
    if (liq_write_remapped_image(result, image, frame.indices.data(), frame.indices.size()) == LIQ_OK) {
      takePalette(*liq_get_palette(result), frame);
    } else {
      frame.indices.clear();
    }
  }
  if (result) liq_result_destroy(result);
  if (image) liq_image_destroy(image);
  liq_attr_destroy(attr);
  if (frame.indices.empty()) return std::unexpected(paletteFailed());
  return frame;
}

void takePalette(const liq_palette& palette, Quantised& frame) {
  frame.palette.assign(static_cast<std::size_t>(paletteSizeFor(static_cast<int>(palette.count))),
                       GifColorType{0, 0, 0});
  frame.transparent = NO_TRANSPARENT_COLOR;
  for (unsigned i = 0; i < palette.count; ++i) {
    const liq_color& c = palette.entries[i];
    frame.palette[i] = GifColorType{c.r, c.g, c.b};
    if (c.a < 128 && frame.transparent == NO_TRANSPARENT_COLOR) frame.transparent = static_cast<int>(i);
  }
}

Quantised unchanged() {
  Quantised frame;
  frame.rect = {0, 0, 1, 1};
  frame.indices = {0};
  frame.palette = {GifColorType{0, 0, 0}, GifColorType{0, 0, 0}};
  frame.transparent = 0;
  return frame;
}

}  // namespace vx::GIFQuantiser
