#pragma once
// Layer pictures (captions, text and image overlays) blended over rows of a finished frame's R'G'B'
// bytes on the CPU: the same arithmetic as the layer's GPU pass (the picture read as the texture
// unit reads it, bilinear in 256ths of a texel, each step rounded to a byte), within a code of it.
// Where the CPU draws the frame's interior, a caption over it then costs its own pixels, where a
// software rasteriser would draw its area as a picture, run the pass and turn it into planes.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/PixelBuffer.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/ShaderTypes.h"

namespace vx::LayerPixels {

// One layer as its pass draws it: premultiplied BGRA pixels stretched over the rectangle of `u`.
// `key` names the pixels' content (the rasteriser's key for the picture).
struct Layer {
  BlitUniforms u;
  const PixelBuffer* pixels = nullptr;
  std::string_view key;
};

// A layer read over its canvas area as its pass reads it, before it meets the frame: each pixel's
// colour (unpremultiplied, each channel 0…1) and how much of it covers the frame (0 where the pass
// leaves the pixel alone). The same from one frame to the next while the layer stays.
struct Resampled {
  std::string key;
  BlitUniforms u;
  PixelArea area;
  std::vector<float> red, green, blue, cover;
};

// Whether the layer can be read: valid pixels.
bool draws(const Layer& layer);

// The layer read over its area (PassBounds::blit) of a canvas of the given size; `out` keeps its
// memory.
void resample(const Layer& layer, int width, int height, Resampled& out);

// The resampled layers over `n` pixels of canvas row `y` from column `x`, red, green and blue
// apart, in order.
void drawRow(std::span<const Resampled* const> layers, int x, int y, int n, std::uint8_t* red,
             std::uint8_t* green, std::uint8_t* blue);

// Layers resampled on earlier frames, found again while their pixels and rectangles stay.
class Kept {
 public:
  // The layers resampled, each from an earlier frame where it is the same; valid until the next
  // call.
  std::vector<const Resampled*> resampled(std::span<const Layer> layers, int width, int height);

 private:
  // Beyond these, the layers not drawn by the last call are let go (16 bytes a pixel). A layer of
  // more than half the pixels is read again on every frame, kept only for the call that read it.
  static constexpr std::size_t kMostKept = 8;
  static constexpr std::size_t kMostKeptPixels = 1'000'000;
  struct Entry {
    std::unique_ptr<Resampled> layer;
    std::uint64_t used = 0;
  };
  std::vector<Entry> kept_;
  std::uint64_t clock_ = 0;
};

}  // namespace vx::LayerPixels
