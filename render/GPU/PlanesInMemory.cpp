#include "render/GPU/PlanesInMemory.h"

#include <algorithm>

#include "render/GPU/KernelSet.h"

namespace vx {

PlanesInMemory::PlanesInMemory(std::shared_ptr<PlanarPicture> picture) : picture_(std::move(picture)) {}

std::optional<InteriorPlanes::Window> PlanesInMemory::window(const PixelArea& blocks) {
  PlanarPicture& p = *picture_;
  if (p.format != PlanarPicture::Format::yuv420p8 || blocks.isEmpty() || blocks.x < 0 || blocks.y < 0 ||
      blocks.x % 2 != 0 || blocks.y % 2 != 0 || blocks.width % 2 != 0 || blocks.height % 2 != 0 ||
      blocks.x + blocks.width > p.width || blocks.y + blocks.height > p.height || !p.isValid())
    return std::nullopt;
  const InteriorPlanes::Window whole{p.planes[0].data(),
                                     p.planes[1].data(),
                                     p.planes[2].data(),
                                     static_cast<std::size_t>(p.bytesPerRow[0]),
                                     static_cast<std::size_t>(p.bytesPerRow[1]),
                                     static_cast<std::size_t>(p.bytesPerRow[2])};
  return whole.from(blocks.x, blocks.y);
}

std::optional<InteriorPlanes::Window10> PlanesInMemory::window10(const PixelArea& blocks) {
  PlanarPicture& p = *picture_;
  if (p.format != PlanarPicture::Format::yuv422p10 || blocks.isEmpty() || blocks.x < 0 || blocks.y < 0 ||
      blocks.x % 2 != 0 || blocks.width % 2 != 0 || blocks.x + blocks.width > p.width ||
      blocks.y + blocks.height > p.height || !p.isValid())
    return std::nullopt;
  const auto at = [&](int plane, int x) {
    return p.planes[static_cast<std::size_t>(plane)].data() +
           static_cast<std::size_t>(blocks.y) * static_cast<std::size_t>(p.bytesPerRow[plane]) +
           static_cast<std::size_t>(x) * 2;
  };
  return InteriorPlanes::Window10{at(0, blocks.x),
                                  at(1, blocks.x / 2),
                                  at(2, blocks.x / 2),
                                  static_cast<std::size_t>(p.bytesPerRow[0]),
                                  static_cast<std::size_t>(p.bytesPerRow[1]),
                                  static_cast<std::size_t>(p.bytesPerRow[2])};
}

bool PlanesInMemory::store(const PixelArea& blocks, const InteriorPlanes::Planes& planes) {
  const std::optional<InteriorPlanes::Window> into = window(blocks);
  if (!into || planes.width != blocks.width || planes.height != blocks.height) return false;
  const auto across = static_cast<std::size_t>(blocks.width), down = static_cast<std::size_t>(blocks.height);
  if (planes.luma.size() < across * down || planes.cb.size() < across / 2 * (down / 2) ||
      planes.cr.size() < across / 2 * (down / 2))
    return false;
  const auto copyRows = [](const std::vector<std::uint8_t>& from, std::size_t n, std::size_t rows,
                           std::uint8_t* to, std::size_t bytesPerRow) {
    for (std::size_t row = 0; row < rows; ++row)
      std::copy_n(from.data() + row * n, n, to + row * bytesPerRow);
  };
  copyRows(planes.luma, across, down, into->luma, into->lumaBytesPerRow);
  copyRows(planes.cb, across / 2, down / 2, into->cb, into->cbBytesPerRow);
  copyRows(planes.cr, across / 2, down / 2, into->cr, into->crBytesPerRow);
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
