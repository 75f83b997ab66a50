#pragma once
// The privacy scan's change detection: a frame shrunk to 160 by 90 luma values, and the band of
// rows that differ between two of them.

#include <array>
#include <optional>

#include "platform/media/PixelBuffer.h"
#include "render/Privacy/FrameTextRecognition.h"

namespace vx::RedactionScanner {

struct Thumbnail {
  static constexpr int kColumns = 160;
  static constexpr int kRows = 90;
  // A luma difference (0…255) above this marks a row as changed.
  static constexpr float kChangeThreshold = 6.0f;
  // A changed band is widened by this many rows above and below.
  static constexpr int kBandMargin = 2;

  // Rec. 709 luma (0…255) of the frame's average over each cell, rows from the top.
  std::array<float, kColumns * kRows> luma{};

  // None for a picture without pixels.
  static std::optional<Thumbnail> make(const PixelBuffer& frame);

  // The rows that differ from `earlier` by more than `threshold` somewhere, widened by the margin;
  // none when no row differs.
  std::optional<Band> changedRows(const Thumbnail& earlier, float threshold = kChangeThreshold) const;
};

}  // namespace vx::RedactionScanner
