#pragma once
// The region kernel's blur, mask and box drawn on the CPU, over a BGRA picture in memory: the same
// arithmetic as the kernel (the blur as its two passes, each rounded to a byte; the mask's ground
// from the same texels), within a code of it. On a software rasteriser the kernel costs many times
// what this does: a blur's average slides along each row and each column instead of reading every
// tap again, and a mask's ground is read once for the patch instead of for each pixel.

#include <cstdint>
#include <vector>

#include "platform/media/PixelBuffer.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/RegionEffect.h"

namespace vx::RegionPixels {

// The blur's running sums and its pass across, kept from one call to the next.
struct Scratch {
  std::vector<std::uint8_t> across;
  std::vector<std::uint32_t> sums;
};

// Whether draw() draws the effect: a blur, a mask or a box. A spotlight dims the whole picture
// outside its rectangle, which the kernel does as fast.
bool draws(const RegionEffect& effect);

// The pixels the effect reads in a picture of the given size (its area and the blur's or the mask's
// reach around it).
PixelArea reads(const RegionEffect& effect, int width, int height);

// The effect drawn into `picture` in place; the pixels it changed lie within the area it returns
// (PassBounds::region). Nothing is drawn for an effect draws() refuses or an invalid picture.
PixelArea draw(const RegionEffect& effect, PixelBuffer& picture, Scratch& scratch);

}  // namespace vx::RegionPixels
