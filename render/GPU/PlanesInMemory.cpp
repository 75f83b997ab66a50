#include "render/GPU/PlanesInMemory.h"

#include <algorithm>

#include "render/GPU/KernelSet.h"

namespace vx {

PlanesInMemory::PlanesInMemory(std::shared_ptr<PlanarPicture> picture) : picture_(std::move(picture)) {}

bool PlanesInMemory::store(const PixelArea& blocks, const InteriorPlanes::Planes& planes) {
  PlanarPicture& p = *picture_;
  if (p.format != PlanarPicture::Format::yuv420p8 || blocks.isEmpty() || blocks.x % 2 != 0 ||
      blocks.y % 2 != 0 || blocks.width % 2 != 0 || blocks.height % 2 != 0 ||
      blocks.x + blocks.width > p.width || blocks.y + blocks.height > p.height ||
      planes.width != blocks.width || planes.height != blocks.height)
    return false;
  const int half = blocks.width / 2, halfHeight = blocks.height / 2;
  if (planes.luma.size() < static_cast<std::size_t>(blocks.width) * blocks.height ||
      planes.cb.size() < static_cast<std::size_t>(half) * halfHeight ||
      planes.cr.size() < static_cast<std::size_t>(half) * halfHeight)
    return false;
  const auto copyRows = [](const std::vector<std::uint8_t>& from, int across, int down,
                           std::vector<std::uint8_t>& to, int bytesPerRow, int x, int y) {
    for (int row = 0; row < down; ++row) {
      std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(row) * across, across,
                  to.begin() + static_cast<std::ptrdiff_t>(y + row) * bytesPerRow + x);
    }
  };
  copyRows(planes.luma, blocks.width, blocks.height, p.planes[0], p.bytesPerRow[0], blocks.x, blocks.y);
  copyRows(planes.cb, half, halfHeight, p.planes[1], p.bytesPerRow[1], blocks.x / 2, blocks.y / 2);
  copyRows(planes.cr, half, halfHeight, p.planes[2], p.bytesPerRow[2], blocks.x / 2, blocks.y / 2);
  return true;
}

void PlanesInMemory::drawnOnGPU(const PixelArea& blocks) {
  if (blocks.isEmpty()) return;
  // A pass that runs again over the same blocks (the interior redrawn) is read once.
  if (std::ranges::find(onGPU_, blocks) == onGPU_.end()) onGPU_.push_back(blocks);
}

bool PlanesInMemory::readBack(const OutputPlanes& textures) {
  PlanarPicture& p = *picture_;
  if (textures.format != p.format || textures.luma.width() != p.width || textures.luma.height() != p.height)
    return false;
  const int sample = PlanarPicture::bytesPerSample(p.format);
  const bool halfHeight = p.format == PlanarPicture::Format::yuv420p8;
  const gpu::GPUTexture* planes[3] = {&textures.luma, &textures.cb, &textures.cr};
  for (const PixelArea& area : onGPU_) {
    for (int i = 0; i < 3; ++i) {
      // The chroma of the blocks the area covers; an area on the grid ends on a block's edge or
      // the picture's.
      const int x = i == 0 ? area.x : area.x / 2;
      const int y = i == 0 || !halfHeight ? area.y : area.y / 2;
      const int right = i == 0 ? area.x + area.width : (area.x + area.width + 1) / 2;
      const int bottom = i == 0 || !halfHeight ? area.y + area.height : (area.y + area.height + 1) / 2;
      const int across = std::min(right, p.planeWidth(i)) - x, down = std::min(bottom, p.planeHeight(i)) - y;
      if (across <= 0 || down <= 0) continue;
      const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(p.bytesPerRow[i]) +
                      static_cast<std::size_t>(x) * static_cast<std::size_t>(sample);
      auto& bytes = p.planes[static_cast<std::size_t>(i)];
      if (at >= bytes.size()) return false;
      if (!planes[i]->readBack(x, y, across, down, std::span(bytes).subspan(at), p.bytesPerRow[i]))
        return false;
    }
  }
  return true;
}

}  // namespace vx
