#pragma once
// One frame of a GIF turned into a palette of at most 256 colours and an index per pixel. Pure
// apart from the library's scratch memory: any number of frames can be quantised at once, each on
// its own thread.

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "platform/image/ImageError.h"

struct liq_palette;

namespace vx::GIFQuantiser {

// Straight RGBA bytes as the quantiser reads them; alpha 0 marks a pixel to leave transparent.
using RGBA = std::array<std::uint8_t, 4>;

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Quantised {
  Rect rect;
  std::vector<GifByteType> indices;
  // A power of two in size, as the GIF's colour table must be.
  std::vector<GifColorType> palette;
  int transparent = NO_TRANSPARENT_COLOR;
};

struct Settings {
  float dithering = 1.0f;
  int speed = 5;
};

// `pixels` holds rect.width × rect.height colours, row by row.
std::expected<Quantised, ImageError> quantise(std::span<const RGBA> pixels, const Rect& rect,
                                              Settings settings);

// Fills `frame`'s palette (and its transparent index) from the library's palette.
void takePalette(const liq_palette& palette, Quantised& frame);

// A frame that changes nothing still takes its place in the animation: one transparent pixel.
Quantised unchanged();

}  // namespace vx::GIFQuantiser
