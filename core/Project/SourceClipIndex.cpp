#include "core/Project/SourceClipIndex.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vx {

namespace {

struct Edge {
  double at;
  std::size_t clip;
  bool opens;
};

}  // namespace

SourceClipIndex::SourceClipIndex(std::span<const VideoClip> clips) : clips_(clips) {
  std::vector<Edge> edges;
  edges.reserve(clips.size() * 2);
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const VideoClip& c = clips[i];
    // Computed exactly as the list scan does, so both agree at the ends; a span that is empty,
    // negative or undefined holds nothing.
    const double end = c.sourceStart + c.sourceSpan();
    if (!(c.sourceStart < end)) continue;
    edges.push_back({c.sourceStart, i, true});
    edges.push_back({end, i, false});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });

  // Sweeps the edges in source order, keeping the clips that hold the current stretch.
  std::set<std::size_t> holding;
  for (std::size_t e = 0; e < edges.size();) {
    const double at = edges[e].at;
    for (; e < edges.size() && edges[e].at == at; ++e) {
      if (edges[e].opens) {
        holding.insert(edges[e].clip);
      } else {
        holding.erase(edges[e].clip);
      }
    }
    bounds_.push_back(at);
    owners_.push_back(holding.empty() ? kNone : *holding.begin());
  }
}

const VideoClip* SourceClipIndex::clipHolding(double source) const {
  const auto above = std::upper_bound(bounds_.begin(), bounds_.end(), source);
  if (above == bounds_.begin()) return nullptr;  // before every clip, or not a number
  const std::size_t owner = owners_[static_cast<std::size_t>(above - bounds_.begin()) - 1];
  return owner == kNone ? nullptr : &clips_[owner];
}

std::optional<double> SourceClipIndex::timelineTime(double forSource) const {
  const VideoClip* c = clipHolding(forSource);
  if (c == nullptr) return std::nullopt;
  return c->start + (forSource - c->sourceStart) / c->speed;
}

}  // namespace vx
