#include "render/Privacy/RedactionFollow.h"

#include <cmath>

namespace vx::RedactionScanner::Follow {

namespace {

double centreDistance(const NormalizedRect& a, const NormalizedRect& b) {
  return std::hypot((a.x + a.width / 2) - (b.x + b.width / 2), (a.y + a.height / 2) - (b.y + b.height / 2));
}

}  // namespace

bool touches(const RedactionSighting& s, const std::optional<Band>& rows) {
  return rows && s.rect.y <= rows->upper && s.rect.y + s.rect.height >= rows->lower;
}

std::optional<RedactionSighting> movedBy(RedactionSighting s, const PictureShift& by) {
  s.rect.x += by.dx;
  s.rect.y += by.dy;
  if (s.rect.x >= 1 || s.rect.y >= 1 || s.rect.x + s.rect.width <= 0 || s.rect.y + s.rect.height <= 0)
    return std::nullopt;
  return s;
}

std::vector<Move> moves(std::span<const RedactionSighting> found, const PixelBuffer* before,
                        const PixelBuffer& after, const std::optional<Band>& changed) {
  std::optional<Motion::LumaPlane> from;
  std::optional<Motion::LumaPlane> to;
  std::vector<Move> out(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (!touches(found[i], changed)) {
      out[i].shift = PictureShift{};
    } else if (before) {
      if (!from) from.emplace(*before), to.emplace(after);
      out[i].shift = Motion::shiftAround(*from, *to, found[i].rect);
    }
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (out[i].shift) continue;
    double nearest = kReach;
    for (std::size_t j = 0; j < found.size(); ++j) {
      if (out[j].byNeighbour || !out[j].shift || out[j].shift->isNone()) continue;
      const double d = centreDistance(found[i].rect, found[j].rect);
      if (d < nearest) nearest = d, out[i] = {out[j].shift, true};
    }
  }
  return out;
}

}  // namespace vx::RedactionScanner::Follow
