#include "render/Source/KeptKeyFrames.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// A time this close to a key frame's may land on either side of it once turned into the movie's
// own time units.
constexpr double kBoundary = 1e-6;

std::size_t bytesOf(const TimedPicture& picture) { return picture.picture ? picture.picture->bytes.size() : 0; }

}  // namespace

KeptKeyFrames::KeptKeyFrames(KeyFrameIndex index, double toleranceBefore, double toleranceAfter,
                             std::size_t byteBudget)
    : index_(std::move(index)), before_(toleranceBefore), after_(toleranceAfter), budget_(byteBudget) {}

std::optional<std::size_t> KeptKeyFrames::keyFor(double seconds) const {
  if (!std::isfinite(seconds)) return std::nullopt;
  const double target = std::max(seconds, 0.0) + after_;
  const auto later = std::upper_bound(index_.times.begin(), index_.times.end(), target);
  if (later == index_.times.begin() || (later == index_.times.end() && !index_.whole)) return std::nullopt;
  const auto key = later - 1;
  if (target - *key < kBoundary || (later != index_.times.end() && *later - target < kBoundary)) return std::nullopt;
  return static_cast<std::size_t>(key - index_.times.begin());
}

std::optional<TimedPicture> KeptKeyFrames::find(double seconds) {
  const auto key = keyFor(seconds);
  std::lock_guard lock(mutex_);
  lastAsked_ = std::max(seconds, 0.0);
  if (!key) return std::nullopt;
  const auto found = kept_.find(*key);
  if (found == kept_.end() || !(found->second.time >= std::max(seconds, 0.0) - before_)) return std::nullopt;
  return found->second;
}

void KeptKeyFrames::keep(double seconds, double keyFrameTime, const TimedPicture& picture) {
  if (!picture.picture || !std::isfinite(picture.time) || bytesOf(picture) > budget_) return;
  const auto key = keyFor(seconds);
  if (!key || index_.times[*key] != keyFrameTime) return;
  std::lock_guard lock(mutex_);
  auto& slot = kept_[*key];
  bytes_ -= bytesOf(slot);
  slot = picture;
  bytes_ += bytesOf(slot);
  trim();
}

std::vector<double> KeptKeyFrames::missingAround(double seconds, bool forward) const {
  const auto key = keyFor(seconds);
  if (!key) return {};
  // Places before the first key frame wrap around to beyond every index and are left out.
  std::vector<std::size_t> places;
  for (std::size_t step = 1; step <= kAheadKeyFrames; ++step) places.push_back(forward ? *key + step : *key - step);
  places.push_back(forward ? *key - 1 : *key + 1);
  std::vector<double> times;
  std::lock_guard lock(mutex_);
  for (const std::size_t near : places) {
    if (near < index_.times.size() && !kept_.contains(near) && keyFor(index_.times[near]) == near)
      times.push_back(index_.times[near]);
  }
  return times;
}

std::size_t KeptKeyFrames::size() const {
  std::lock_guard lock(mutex_);
  return kept_.size();
}

void KeptKeyFrames::trim() {
  while (bytes_ > budget_ && !kept_.empty()) {
    const auto farthest = std::max_element(kept_.begin(), kept_.end(), [&](const auto& a, const auto& b) {
      return std::abs(index_.times[a.first] - lastAsked_) < std::abs(index_.times[b.first] - lastAsked_);
    });
    bytes_ -= bytesOf(farthest->second);
    kept_.erase(farthest);
  }
}

}  // namespace vx
