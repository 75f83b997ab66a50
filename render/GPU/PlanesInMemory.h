#pragma once
// The encoder's planes of one frame in memory, for a frame drawn partly or wholly on the CPU: the
// parts the CPU draws are stored here as they are drawn, the areas a GPU pass writes into the
// planes' textures are noted, and only those are read back over them once the GPU is done. A frame
// the CPU draws whole reaches the encoder without passing through a texture.

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/media/PlanarPicture.h"
#include "render/GPU/InteriorPlanes.h"
#include "render/GPU/PassBounds.h"

namespace vx {

struct OutputPlanes;

class PlanesInMemory {
 public:
  // `picture`: the frame's planes, of the textures' size and format; what it holds beforehand is
  // never shown (every pixel of a frame is drawn by one side or the other).
  explicit PlanesInMemory(std::shared_ptr<PlanarPicture> picture);

  // The CPU's 4:2:0 planes of `blocks` (on the 2 × 2 grid, within the picture) stored; false, with
  // nothing stored, where they do not fit.
  bool store(const PixelArea& blocks, const InteriorPlanes::Planes& planes);
  // Where the CPU draws the planes of `blocks` (as for store()) straight into the picture; none
  // where they do not fit.
  std::optional<InteriorPlanes::Window> window(const PixelArea& blocks);
  // The same for the 4:2:2 10-bit planes of `blocks` (on the 2 × 1 grid, within the picture).
  std::optional<InteriorPlanes::Window10> window10(const PixelArea& blocks);
  // A GPU pass writes the planes' textures over `blocks` (on the format's block grid).
  void drawnOnGPU(const PixelArea& blocks);
  // The areas drawn on the GPU, in the order noted.
  std::span<const PixelArea> areasOnGPU() const { return onGPU_; }

  // The areas drawn on the GPU read back from `textures` over what the CPU stored, on a thread whose
  // context shares the textures', once the GPU is done with the frame.
  bool readBack(const OutputPlanes& textures);

  const std::shared_ptr<PlanarPicture>& picture() const { return picture_; }

 private:
  std::shared_ptr<PlanarPicture> picture_;
  std::vector<PixelArea> onGPU_;
};

}  // namespace vx
