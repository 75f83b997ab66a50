#include "core/Director/WorkMomentFinder.h"

#include <algorithm>
#include <cmath>

#include "core/Util/UUID.h"

namespace vx {

namespace {

// Unit coordinates per share of the longer side, across and down.
struct Proportion {
  double x = 1;
  double y = 1;
};

Proportion proportionOf(Size2 size) {
  if (size.width <= 0 || size.height <= 0) return {};
  const double longer = static_cast<double>(std::max(size.width, size.height));
  return {longer / static_cast<double>(size.width), longer / static_cast<double>(size.height)};
}

}  // namespace

bool WorkMomentFinder::applies(const RecordingMetadata& metadata) {
  return !metadata.cursorSamples.empty() && metadata.clicks.empty() && !metadata.cursorEmbedded &&
         metadata.health.keyboardCaptured == false;
}

std::vector<WorkMomentFinder::Rest> WorkMomentFinder::rests(std::span<const CursorSample> samples,
                                                            double duration, Size2 pictureSize) {
  const Proportion p = proportionOf(pictureSize);
  const auto within = [&](const CursorSample& a, const CursorSample& b) {
    const double dx = (a.position.x - b.position.x) / p.x, dy = (a.position.y - b.position.y) / p.y;
    return std::hypot(dx, dy) <= kRestReach;
  };
  std::vector<Rest> found;
  for (std::size_t i = 0; i < samples.size();) {
    const CursorSample& anchor = samples[i];
    double x = anchor.position.x, y = anchor.position.y;
    std::size_t j = i + 1;
    for (; j < samples.size() && within(anchor, samples[j]); ++j) {
      x += samples[j].position.x;
      y += samples[j].position.y;
    }
    const double end = j < samples.size() ? samples[j].t : std::max(duration, samples[j - 1].t);
    if (std::isfinite(anchor.t) && end - anchor.t >= kShortestRest) {
      const double n = static_cast<double>(j - i);
      found.push_back({anchor.t, end, {x / n, y / n}});
    }
    i = j;
  }
  return found;
}

WorkMomentFinder::WorkMomentFinder(const RecordingMetadata& metadata) : pictureSize_(metadata.captureSize) {
  rests_ = rests(metadata.cursorSamples.get(), metadata.duration, metadata.captureSize);
  for (std::size_t r = 0; r < rests_.size(); ++r) {
    const Rest& rest = rests_[r];
    double t = rest.start + kSettle;
    looks_.push_back({t, r, true});
    for (t += kLookEvery; t < rest.end; t += kLookEvery) looks_.push_back({t, r, false});
    if (rest.end - looks_.back().time > kLookEvery / 4) looks_.push_back({rest.end, r, false});
  }
  times_.reserve(looks_.size());
  for (const Look& look : looks_) times_.push_back(look.time);
}

void WorkMomentFinder::see(const CoarsePicture* picture) {
  if (next_ >= looks_.size()) return;
  const std::size_t index = next_++;
  const Look& look = looks_[index];
  if (look.isFirst) {
    first_ = picture ? std::optional(*picture) : std::nullopt;
    found_ = false;
    return;
  }
  if (found_ || !first_ || !picture) return;
  const Rest& rest = rests_[look.rest];
  const Proportion p = proportionOf(pictureSize_);
  const double halfWidth = kNearReach * p.x, halfHeight = kNearReach * p.y;
  const NormalizedRect near{rest.position.x - halfWidth, rest.position.y - halfHeight, 2 * halfWidth,
                            2 * halfHeight};
  if (picture->changedCells(*first_, near) < kLeastChangedCells) return;
  found_ = true;
  ClickEvent moment(UUID::random(), looks_[index - 1].time, rest.position, MouseButton::left);
  moment.isInferred = true;
  moments_.push_back(std::move(moment));
}

}  // namespace vx
