#pragma once
// The pointer's passes and the layers drawn over the rows of pixels the CPU drew (the interior and
// the band around it), as their own passes would draw them there.

#include <cstdint>
#include <span>
#include <vector>

#include "render/GPU/LayerPixels.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/ShaderTypes.h"

namespace vx {

class OverlayRow {
 public:
  // `layers` resampled for a `width` × `height` canvas.
  OverlayRow(std::span<const CursorUniforms> passes, std::vector<const LayerPixels::Resampled*> layers,
             int width, int height);

  bool isEmpty() const { return passes_.empty() && layers_.empty(); }
  // Over `n` pixels of canvas row `y` from column `x`, red, green and blue apart: the pointer
  // first, each pass within its own area, then the layers.
  void draw(int x, int y, int n, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) const;

 private:
  std::span<const CursorUniforms> passes_;
  std::vector<PixelArea> areas_;
  std::vector<const LayerPixels::Resampled*> layers_;
};

}  // namespace vx
