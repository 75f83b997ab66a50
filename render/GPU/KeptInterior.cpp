#include "render/GPU/KeptInterior.h"

#include <algorithm>
#include <cstring>

namespace vx {

namespace {

// The record without what the interior does not read and changes from frame to frame.
CompositeUniforms interiorRecord(const CompositeUniforms& u) {
  CompositeUniforms record = u;
  record.time = 0;
  return record;
}

// Pixels compared at once while looking for the first and last that differ: a changed area
// (a video playing, a line of text) usually lies far from a row's ends.
constexpr int kComparedRun = 16;

// The first and one past the last pixel where rows `a` and `b` of `width` pixels differ.
std::pair<int, int> differing(const std::uint8_t* a, const std::uint8_t* b, int width) {
  const auto same = [&](int x, int n) {
    return std::memcmp(a + 4 * x, b + 4 * x, 4 * static_cast<std::size_t>(n)) == 0;
  };
  int first = 0, last = width;
  while (first + kComparedRun <= width && same(first, kComparedRun)) first += kComparedRun;
  while (first < width && same(first, 1)) ++first;
  while (last - kComparedRun >= first && same(last - kComparedRun, kComparedRun)) last -= kComparedRun;
  while (last > first && same(last - 1, 1)) --last;
  return {first, last};
}

}  // namespace

std::optional<std::vector<PixelArea>> KeptInterior::begin(const CompositeUniforms& u,
                                                          const CompositeVariant& inside,
                                                          std::span<const PixelArea> parts,
                                                          const PixelBuffer& screen) {
  const CompositeUniforms record = interiorRecord(u);
  const std::size_t rowBytes = static_cast<std::size_t>(screen.width) * 4;
  const bool same = valid_ && record == record_ && inside == inside_ && std::ranges::equal(parts, parts_) &&
                    screen.width == width_ && screen.height == height_;
  if (!same) {
    valid_ = false;
    record_ = record;
    inside_ = inside;
    parts_.assign(parts.begin(), parts.end());
    width_ = screen.width;
    height_ = screen.height;
    planes_.resize(parts.size());
    overlaid_.clear();
    pixels_.resize(rowBytes * static_cast<std::size_t>(screen.height));
    for (int y = 0; y < screen.height; ++y) {
      std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * rowBytes,
                  screen.bytes.data() + static_cast<std::size_t>(y) * screen.bytesPerRow, rowBytes);
    }
    return std::nullopt;
  }
  std::vector<PixelArea> changed;
  PixelArea run{};
  int x0 = 0, x1 = 0, lastRow = -kJoinedRows - 1;
  const auto endRun = [&] {
    if (!run.isEmpty()) changed.push_back(run);
    run = {};
  };
  for (int y = 0; y < screen.height; ++y) {
    const std::uint8_t* now = screen.bytes.data() + static_cast<std::size_t>(y) * screen.bytesPerRow;
    std::uint8_t* before = pixels_.data() + static_cast<std::size_t>(y) * rowBytes;
    if (std::memcmp(now, before, rowBytes) == 0) continue;
    const auto [first, last] = differing(now, before, screen.width);
    std::memcpy(before, now, rowBytes);
    if (y - lastRow > kJoinedRows) {
      endRun();
      x0 = first;
      x1 = last;
      run = {x0, y, x1 - x0, 1};
    } else {
      x0 = std::min(x0, first);
      x1 = std::max(x1, last);
      run = {x0, run.y, x1 - x0, y + 1 - run.y};
    }
    lastRow = y;
  }
  endRun();
  return changed;
}

void KeptInterior::keep(std::span<const PixelArea> overlaid) {
  overlaid_.assign(overlaid.begin(), overlaid.end());
  valid_ = true;
}

}  // namespace vx
