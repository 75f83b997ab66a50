#pragma once
// Layer pictures (captions, text and image overlays) blended over rows of a finished frame's R'G'B'
// bytes on the CPU: the same arithmetic as the layer's GPU pass (the picture read as the texture
// unit reads it, bilinear in 256ths of a texel, each step rounded to a byte), within a code of it.
// Where the CPU draws the frame's interior, a caption over it then costs its own pixels, where a
// software rasteriser would draw its area as a picture, run the pass and turn it into planes.

#include <cstdint>
#include <span>

#include "platform/media/PixelBuffer.h"
#include "render/GPU/ShaderTypes.h"

namespace vx::LayerPixels {

// One layer as its pass draws it: premultiplied BGRA pixels stretched over the rectangle of `u`.
struct Layer {
  BlitUniforms u;
  const PixelBuffer* pixels = nullptr;
};

// The layers over `n` pixels of canvas row `y` from column `x`, red, green and blue apart, in
// order. Layers without valid pixels draw nothing.
void drawRow(std::span<const Layer> layers, int x, int y, int n, std::uint8_t* red, std::uint8_t* green,
             std::uint8_t* blue);

}  // namespace vx::LayerPixels
