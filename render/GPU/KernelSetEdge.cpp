// The band between the interior the CPU draws and the recording's reach (the picture's rounded
// edge, its border and the shadow beside it) drawn on the CPU as well: on a software rasteriser
// the whole kernel over those few pixels costs more than the rest of the frame's composite.

#include "render/GPU/InteriorPlanes.h"
#include "render/GPU/KernelSet.h"
#include "render/GPU/OverlayRow.h"
#include "render/GPU/SurroundPlanes.h"

namespace vx {

bool KernelSet::edgeOnCPU(const CompositeUniforms& u, const CompositeVariant& variant,
                          std::span<const PixelArea> band, const PixelArea& reach,
                          const PixelBuffer& screenPixels, const OutputPlanes& dest,
                          PointerOverInterior* pointer) const {
  if (dest.format != PlanarPicture::Format::yuv420p8 || variant.loupe ||
      !SurroundPlanes::drawsEdge(u, variant))
    return false;
  const int width = dest.luma.width(), height = dest.luma.height();
  const PixelArea block = blockOf(dest.format);
  std::vector<PixelArea> parts;
  for (const PixelArea& part : band) {
    const PixelArea blocks = toBlocks(part, block, width, height);
    if (blocks.isEmpty()) continue;
    // Each part reads the recording as the interior's CPU reads it, with the edge mixed in after.
    if (!InteriorPlanes::draws(variant.recordingOnly(u, blocks))) return false;
    parts.push_back(blocks);
  }
  // The pointer and the layers go over the band where they went over the interior, so that their
  // own passes are left only what lies beyond the recording's reach.
  const bool drawsOver = pointer && pointer->drawn;
  const std::span<const CursorUniforms> passes =
      drawsOver ? pointer->passes : std::span<const CursorUniforms>{};
  const std::span<const LayerPixels::Layer> layers =
      drawsOver ? pointer->layers : std::span<const LayerPixels::Layer>{};
  const OverlayRow overlay(passes,
                           layers.empty() ? std::vector<const LayerPixels::Resampled*>{}
                                          : keptLayers_.resampled(layers, width, height),
                           width, height);
  if (edge_) {
    edge_->restart(u);
  } else {
    edge_.emplace(u);
  }
  SurroundPlanes::Edge& edge = *edge_;
  const InteriorPlanes::RowOverlay over = [&](int x, int y, int n, std::uint8_t* red, std::uint8_t* green,
                                              std::uint8_t* blue) {
    edge.drawRow(x, y, n, red, green, blue);
    overlay.draw(x, y, n, red, green, blue);
  };
  for (const PixelArea& part : parts) {
    // A part uploaded already is drawn again by the program.
    if (!drawCPUPlanes(dest, part, edgePlanes_, [&](const InteriorPlanes::Window& into) {
          return InteriorPlanes::draw(u, variant.recordingOnly(u, part), screenPixels, part, into,
                                      interiorScratch_, over);
        }))
      return false;
  }
  if (drawsOver) pointer->within = reach;
  return true;
}

}  // namespace vx
