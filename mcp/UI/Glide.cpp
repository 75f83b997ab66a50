#include "mcp/UI/Glide.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx::Glide {
namespace {

// Cubic ease in and out.
double eased(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2; }

}  // namespace

std::vector<UIPoint> path(UIPoint from, UIPoint to, int steps) {
  const int n = steps < 2 ? 1 : steps;
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  const UIPoint side = length > 0 ? UIPoint{-dy / length, dx / length} : UIPoint{0, 0};
  const double bow = std::min(length * kBowShare, kMaxBow);

  std::vector<UIPoint> points;
  points.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double e = eased(t);
    const double sideways = std::sin(t * std::numbers::pi) * bow;
    points.push_back({from.x + e * dx + sideways * side.x, from.y + e * dy + sideways * side.y});
  }
  points.push_back(to);
  return points;
}

}  // namespace vx::Glide
