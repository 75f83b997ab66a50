#include "render/GPU/OverlayRow.h"

#include <algorithm>
#include <utility>

#include "render/GPU/PointerPixels.h"

namespace vx {

OverlayRow::OverlayRow(std::span<const CursorUniforms> passes,
                       std::vector<const LayerPixels::Resampled*> layers, int width, int height)
    : passes_(passes), layers_(std::move(layers)) {
  for (const CursorUniforms& pass : passes_) areas_.push_back(PassBounds::cursor(pass, width, height));
}

void OverlayRow::draw(int x, int y, int n, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) const {
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    const PixelArea& area = areas_[i];
    if (y < area.y || y >= area.y + area.height) continue;
    const int from = std::max(x, area.x), to = std::min(x + n, area.x + area.width);
    if (to <= from) continue;
    const std::size_t skipped = static_cast<std::size_t>(from - x);
    PointerPixels::drawRow(passes_.subspan(i, 1), from, y, to - from, red + skipped, green + skipped,
                           blue + skipped);
  }
  if (!layers_.empty()) LayerPixels::drawRow(layers_, x, y, n, red, green, blue);
}

}  // namespace vx
