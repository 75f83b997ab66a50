#pragma once
// The interior's planes the CPU drew for a frame, kept for the next frame the same renderer draws
// with the same record: while the camera holds still, a frame's interior differs from the one
// before only where the picture's pixels changed (text scrolled, a video playing) and under the
// pointer and the layers, so only those areas need drawing again. Belongs to the renderer's thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/media/PixelBuffer.h"
#include "render/GPU/CompositeVariant.h"
#include "render/GPU/InteriorPlanes.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/ShaderTypes.h"

namespace vx {

class KeptInterior {
 public:
  // Starts a frame whose interior `parts` are drawn with `u` and `inside` from `screen`: the
  // texels of `screen` that changed since the kept frame among those the parts may read, as
  // rectangles (each a run of rows and the columns that differ in them); nothing when no frame is
  // kept for this record, these parts and a picture of this size, and every part is to be drawn
  // whole.
  std::optional<std::vector<PixelArea>> begin(const CompositeUniforms& u, const CompositeVariant& inside,
                                              std::span<const PixelArea> parts, const PixelBuffer& screen);
  // The planes of part `i` of the frame begun, as the kept frame left them.
  InteriorPlanes::Planes& planes(std::size_t i) { return planes_[i]; }
  // Where the pointer and the layers went over the kept frame.
  std::span<const PixelArea> overlaidBefore() const { return overlaid_; }
  // Ends the frame begun, every part drawn: it is kept for the next, with `overlaid`, where the
  // pointer and the layers went over it.
  void keep(std::span<const PixelArea> overlaid);
  // Nothing is kept (a part could not be drawn, or the frame is not worth keeping).
  void forget() { valid_ = false; }

 private:
  // Rows of changed texels fewer than this apart are one rectangle: each is a call of its own.
  static constexpr int kJoinedRows = 16;

  bool valid_ = false;
  CompositeUniforms record_;
  CompositeVariant inside_;
  std::vector<PixelArea> parts_;
  int width_ = 0, height_ = 0;
  // The texels of the picture the interior reads, and those of the picture the kept frame was
  // drawn from, rows tightly packed.
  PixelArea read_;
  std::vector<std::uint8_t> pixels_;
  std::vector<InteriorPlanes::Planes> planes_;
  std::vector<PixelArea> overlaid_;
};

}  // namespace vx
