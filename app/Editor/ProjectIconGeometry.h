#pragma once
// Where the project icon's card sits in its 512-point square, how round it is, and the size of
// the package's thumbnail, for a snapshot of a given size.

#include <optional>

#include "core/Util/Size2.h"

namespace vx::ProjectIconGeometry {

inline constexpr double kIconSide = 512;
inline constexpr double kCardRoom = 472;
inline constexpr double kCornerShare = 0.06;
inline constexpr double kShadowAlpha = 0.35;
inline constexpr double kShadowBlur = 12;
inline constexpr double kShadowDrop = 4;
inline constexpr double kStrokeAlpha = 0.18;
inline constexpr double kStrokeWidth = 2;
inline constexpr int kThumbnailWidth = 360;
inline constexpr int kThumbnailQuality = 80;

struct Card {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double radius = 0;
};

// The card of a snapshot `width` × `height` pixels, fitted into 472 × 472 and centred; nothing
// for a snapshot without both sides.
std::optional<Card> card(std::int64_t width, std::int64_t height);
// 360 pixels wide and as tall as the snapshot's shape asks, at least 1; nothing without both sides.
std::optional<Size2> thumbnailSize(std::int64_t width, std::int64_t height);

}  // namespace vx::ProjectIconGeometry
