#include "core/Privacy/RedactionTrack.h"

#include <algorithm>
#include <cmath>

#include "core/Metadata/Hashing.h"
#include "core/Privacy/RedactionRectMath.h"

namespace vx {

namespace {

// Below this the rectangle counts as having no size, so an edit never divides by zero.
constexpr double kMinimumSide = 1e-6;
// The least time between two keyframes that interpolation divides by.
constexpr double kMinimumGap = 1e-9;

bool hasKeyframeNear(const std::vector<RedactionKeyframe>& keyframes, double t) {
  return std::any_of(keyframes.begin(), keyframes.end(), [t](const RedactionKeyframe& k) {
    return std::abs(k.t - t) < RedactionTrack::kSameTime;
  });
}

void sortByTime(std::vector<RedactionKeyframe>& keyframes) {
  std::stable_sort(keyframes.begin(), keyframes.end(),
                   [](const RedactionKeyframe& a, const RedactionKeyframe& b) { return a.t < b.t; });
}

}  // namespace

RedactionTrack::RedactionTrack(UUID id, SensitiveKind kind, std::string label, std::string textHash,
                               std::optional<std::string> asset, double start, double end,
                               std::vector<RedactionKeyframe> keyframes, RedactionStyle style, bool isEnabled,
                               bool isAutomatic)
    : id(id),
      kind(kind),
      label(std::move(label)),
      textHash(std::move(textHash)),
      asset(std::move(asset)),
      start(start),
      end(end < start ? start : end),
      style(style),
      isEnabled(isEnabled),
      isAutomatic(isAutomatic) {
  sortByTime(keyframes);
  this->keyframes = std::move(keyframes);
}

std::optional<NormalizedRect> RedactionTrack::rect(double at) const {
  if (at < start || at > end || keyframes.empty()) return std::nullopt;
  const std::vector<RedactionKeyframe>& k = keyframes.get();
  // Where the text jumped, two keyframes share a time: at that instant the cover holds both places,
  // since a frame shown then may be either side of the jump.
  const auto first = std::lower_bound(k.begin(), k.end(), at - kMinimumGap,
                                      [](const RedactionKeyframe& key, double t) { return key.t < t; });
  if (first != k.end() && first->t <= at + kMinimumGap) {
    NormalizedRect held = first->rect;
    for (auto next = first + 1; next != k.end() && next->t <= at + kMinimumGap; ++next)
      held = RedactionRectMath::united(held, next->rect);
    return held;
  }
  if (at <= k.front().t) return k.front().rect;
  if (at >= k.back().t) return k.back().rect;
  std::size_t lo = 0;
  std::size_t hi = k.size() - 1;
  while (hi - lo >= 2) {
    const std::size_t mid = (lo + hi) / 2;
    if (at >= k[mid].t) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const NormalizedRect& a = k[lo].rect;
  const NormalizedRect& b = k[hi].rect;
  const double f = (at - k[lo].t) / std::max(kMinimumGap, k[hi].t - k[lo].t);
  return NormalizedRect{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.width + (b.width - a.width) * f,
                        a.height + (b.height - a.height) * f};
}

void RedactionTrack::adjust(const NormalizedRect& to, double from) {
  const auto old = rect(std::clamp(from, start, std::max(start, end)));
  if (!old) return;
  std::vector<RedactionKeyframe>& k = keyframes.mutate();

  const double hold = from - kHoldLead;
  if (hold > start && !hasKeyframeNear(k, hold)) k.push_back({hold, *old});

  const double sx = to.width / std::max(old->width, kMinimumSide);
  const double sy = to.height / std::max(old->height, kMinimumSide);
  for (RedactionKeyframe& frame : k) {
    if (frame.t < from - kSameTime) continue;
    NormalizedRect& r = frame.rect;
    r = {(r.x - old->x) * sx + to.x, (r.y - old->y) * sy + to.y, r.width * sx, r.height * sy};
  }
  if (!hasKeyframeNear(k, from)) k.push_back({from, to});
  sortByTime(k);
  isAutomatic = false;
}

RedactionTrack RedactionTrack::decode(const JSONReader& r) {
  RedactionTrack track;
  track.id = r.required<UUID>("id");
  track.kind = r.required<SensitiveKind>("kind");
  track.label = r.required<std::string>("label");
  track.textHash = r.required<std::string>("textHash");
  track.asset = r.optional<std::string>("asset");
  track.start = r.required<double>("start");
  track.end = r.required<double>("end");
  track.keyframes = r.required<CowVector<RedactionKeyframe>>("keyframes");
  track.style = r.required<RedactionStyle>("style");
  track.isEnabled = r.required<bool>("isEnabled");
  track.isAutomatic = r.required<bool>("isAutomatic");
  return track;
}

void RedactionTrack::encode(JSONWriter& w) const {
  w.set("id", id);
  w.set("kind", kind);
  w.set("label", label);
  w.set("textHash", textHash);
  w.set("asset", asset);
  w.set("start", start);
  w.set("end", end);
  w.set("keyframes", keyframes);
  w.set("style", style);
  w.set("isEnabled", isEnabled);
  w.set("isAutomatic", isAutomatic);
}

}  // namespace vx

std::size_t std::hash<vx::RedactionTrack>::operator()(const vx::RedactionTrack& track) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(track.id);
  combine(seed, std::hash<vx::SensitiveKind>{}(track.kind));
  combine(seed, ofText(track.label));
  combine(seed, ofText(track.textHash));
  combine(seed, track.asset ? ofText(*track.asset) : 0);
  combine(seed, ofDouble(track.start));
  combine(seed, ofDouble(track.end));
  combine(seed, track.keyframes.size());
  for (const vx::RedactionKeyframe& k : track.keyframes) combine(seed, std::hash<vx::RedactionKeyframe>{}(k));
  combine(seed, std::hash<vx::RedactionStyle>{}(track.style));
  combine(seed, track.isEnabled);
  combine(seed, track.isAutomatic);
  return seed;
}
