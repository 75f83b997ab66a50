#pragma once
// The path along which the pointer glides between two points: bowed sideways, farthest at the
// middle, eased in and out so that it looks moved by a hand.

#include <vector>

#include "mcp/UI/UIPoint.h"

namespace vx::Glide {

// The sideways bow is this share of the distance, at most kMaxBow points.
constexpr double kBowShare = 0.06;
constexpr double kMaxBow = 40;

// `steps` points (one when below 2) from one step after `from` to exactly `to`.
std::vector<UIPoint> path(UIPoint from, UIPoint to, int steps);

}  // namespace vx::Glide
