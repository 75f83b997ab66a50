#include <algorithm>
#include <cmath>

#include "core/Privacy/RedactionRectMath.h"
#include "core/Util/Graphemes.h"
#include "render/Privacy/RedactionScanner.h"

namespace vx::RedactionScanner {

void joinSplitTracks(std::vector<RedactionTrack>& tracks) {
  std::stable_sort(tracks.begin(), tracks.end(),
                   [](const RedactionTrack& a, const RedactionTrack& b) { return a.start < b.start; });
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < tracks.size() && !joined; ++i) {
      for (std::size_t j = 0; j < tracks.size() && !joined; ++j) {
        RedactionTrack& a = tracks[i];
        const RedactionTrack& b = tracks[j];
        if (i == j || a.keyframes.empty() || b.keyframes.empty() || a.textHash != b.textHash ||
            a.kind != b.kind)
          continue;
        const double lastSeen = a.keyframes.back().t;
        const double nextSeen = b.keyframes.front().t;
        if (nextSeen <= lastSeen + kTimeSlack || nextSeen > lastSeen + kJoinGap) continue;
        // Over the gap the text may be anywhere between where it was last seen and where it
        // shows again: the cover holds both places until the later piece takes over.
        const NormalizedRect both =
            RedactionRectMath::united(a.keyframes.back().rect, b.keyframes.front().rect);
        std::vector<RedactionKeyframe> keyframes = a.keyframes;
        keyframes.push_back({lastSeen, both});
        keyframes.push_back({nextSeen, both});
        keyframes.insert(keyframes.end(), b.keyframes.begin(), b.keyframes.end());
        const std::string& label = Graphemes::count(b.label) > Graphemes::count(a.label) ? b.label : a.label;
        a = RedactionTrack(a.id, a.kind, label, a.textHash, a.asset, std::min(a.start, b.start),
                           std::max(a.end, b.end), std::move(keyframes), a.style, a.isEnabled, a.isAutomatic);
        tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
      }
    }
  }
}

void extendToExaminations(std::vector<RedactionTrack>& tracks, std::span<const Examination> examinations,
                          double duration) {
  for (RedactionTrack& track : tracks) {
    if (track.keyframes.empty()) continue;
    const RedactionKeyframe& first = track.keyframes.front();
    const RedactionKeyframe& last = track.keyframes.back();
    const auto reads = [](const Examination& e, const NormalizedRect& r) {
      const double middle = r.y + r.height / 2;
      return e.rows.lower <= middle && middle <= e.rows.upper;
    };
    double before = 0;
    double after = duration;
    for (const Examination& e : examinations) {
      if (e.t < first.t - kTimeSlack && reads(e, first.rect)) before = e.t;
      if (e.t > last.t + kTimeSlack && reads(e, last.rect)) {
        after = e.t;
        break;
      }
    }
    track.start = std::min(track.start, before);
    track.end = std::max(track.end, after);
  }
}

void startWhereEntered(std::vector<RedactionTrack>& tracks, std::span<const RedactionSighting> sightings) {
  for (RedactionTrack& track : tracks) {
    if (track.keyframes.empty()) continue;
    const RedactionKeyframe& first = track.keyframes.front();
    for (const RedactionSighting& s : sightings) {
      if (!s.entered || std::abs(s.t - first.t) > kTimeSlack) continue;
      if (s.textHash == track.textHash || RedactionRectMath::intersectionOverUnion(s.rect, first.rect) > 0)
        track.start = std::max(track.start, std::min(*s.entered, first.t));
    }
  }
}

}  // namespace vx::RedactionScanner
