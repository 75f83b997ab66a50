#include "core/Project/RippleEditing.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/Project/AudioClipSplitting.h"
#include "core/Project/ClipLookup.h"
#include "core/Project/DemoProject.h"
#include "core/Project/TimelineMath.h"

namespace vx::RippleEditing {
namespace {

// Below one nanosecond of the insertion point still counts as at it.
constexpr double kInsertSlack = 0.000000001;
// A ratio or rate multiplier this close to 1 changes nothing.
constexpr double kUnitSlack = 0.000000001;
// A speed this close to the clip's own is the same speed.
constexpr double kSameSpeed = 0.000001;
// No clip is made this short or shorter by a speed change.
constexpr double kShortestSpedUpClip = 0.05;
// The shortest a warp leaves zooms, overlays and caption cues.
constexpr double kShortestWarpedItem = 0.05;
// The shortest a warp leaves audio clips and silences.
constexpr double kShortestWarpedAudio = 0.01;
// An audio clip within this of the warped range at both ends lies wholly inside it.
constexpr double kInsideSlack = 0.000001;

void limitRamps(ZoomEvent& zoom) {
  const double half = zoom.duration / 2;
  zoom.rampIn = std::min(zoom.rampIn, half);
  zoom.rampOut = std::min(zoom.rampOut, half);
}

// Applies the span rule to every item of `items`, dropping those that disappear.
template <class T>
void mapSpans(std::vector<T>& items, const TimeRange& cut) {
  std::erase_if(items, [&](T& item) {
    const auto mapped = TimelineMath::map(item.start, item.duration, cut);
    if (!mapped) return true;
    item.start = mapped->start;
    item.duration = mapped->duration;
    return false;
  });
}

// Moves a time with the cut; false when it lay inside the cut and is to be dropped.
bool followCut(double& value, const TimeRange& cut) {
  const auto mapped = TimelineMath::map(value, cut);
  if (mapped) value = *mapped;
  return mapped.has_value();
}

void cutCaptions(std::vector<CaptionCue>& cues, const TimeRange& cut) {
  mapSpans(cues, cut);
  for (CaptionCue& cue : cues) {
    std::erase_if(cue.words, [&](CaptionWord& word) {
      return !followCut(word.start, cut) || !followCut(word.end, cut) || !(word.end > word.start);
    });
  }
}

// Whether the ripple delete gives the audio clips their new ids itself, or leaves that to its
// caller, which runs many cuts and gives the ids once at the end.
enum class AudioIDs { fresh, leftToCaller };

void cutAudio(std::vector<AudioTrack>& tracks, const TimeRange& cut, AudioIDs ids) {
  for (AudioTrack& track : tracks) {
    std::vector<AudioClip> kept;
    kept.reserve(track.clips.size() + 1);
    for (const AudioClip& clip : track.clips) {
      for (const TimelineMath::Piece& piece :
           TimelineMath::split(clip.start, clip.sourceStart, clip.duration, cut, clip.speed)) {
        AudioClip copy = clip;
        if (ids == AudioIDs::fresh) copy.id = UUID::random();
        copy.start = piece.start;
        copy.sourceStart = piece.sourceStart;
        copy.duration = piece.duration;
        kept.push_back(std::move(copy));
      }
    }
    track.clips = std::move(kept);
  }
}

void cutVoiceover(VoiceoverPlan& plan, const TimeRange& cut) {
  std::erase_if(plan.segments, [&](VoiceoverSegment& segment) {
    if (!followCut(segment.start, cut)) return true;
    if (segment.anchor && !followCut(*segment.anchor, cut)) segment.anchor = segment.start;
    return false;
  });
}

// Where timeline time `x` goes when [a, b) is stretched by `ratio`: unchanged before it, scaled
// inside it, moved by the change after it.
struct Warp {
  double a, b, ratio;
  double operator()(double x) const {
    if (x <= a) return x;
    if (x >= b) return x + (ratio - 1) * (b - a);
    return a + (x - a) * ratio;
  }
};

template <class T>
void warpSpan(T& item, const Warp& warp, double shortest) {
  const double start = warp(item.start);
  const double end = warp(item.start + item.duration);
  item.start = start;
  item.duration = std::max(end - start, shortest);
}

// The pieces of `clip` cut where the ends of the warped range cross it, each with whether it lies
// under the range.
std::vector<std::pair<AudioClip, bool>> piecesAcross(const AudioClip& clip, const Warp& warp) {
  const double s = clip.start;
  const double e = clip.start + clip.duration;
  if (s >= warp.a - kInsideSlack && e <= warp.b + kInsideSlack) return {{clip, true}};
  if (!(e > warp.a + kInsideSlack && s < warp.b - kInsideSlack)) return {{clip, false}};
  std::vector<std::pair<AudioClip, bool>> pieces;
  for (AudioClip& piece : AudioClipSplitting::split(clip, {warp.a, warp.b})) {
    // Judged by its middle, so that an overhang too short to be cut off goes with its clip.
    const double middle = piece.start + piece.duration / 2;
    pieces.emplace_back(std::move(piece), warp.a < middle && middle < warp.b);
  }
  return pieces;
}

void warpAudio(std::vector<AudioTrack>& tracks, const Warp& warp, double rateMultiplier) {
  const bool changesRate = std::abs(rateMultiplier - 1) > kUnitSlack;
  for (AudioTrack& track : tracks) {
    std::vector<AudioClip> warped;
    warped.reserve(track.clips.size());
    for (const AudioClip& clip : track.clips) {
      auto pieces = changesRate ? piecesAcross(clip, warp) : std::vector{std::pair{clip, false}};
      for (auto& [piece, underRange] : pieces) {
        warpSpan(piece, warp, kShortestWarpedAudio);
        if (underRange) piece.speed = std::max(piece.speed * rateMultiplier, AudioClip::kMinimumSpeed);
        warped.push_back(std::move(piece));
      }
    }
    track.clips = std::move(warped);
  }
}

TimeRange rippleDelete(DemoProject& project, const TimeRange& range, AudioIDs audioIDs) {
  if (!(range.duration > kShortestCut)) return {range.start, 0};
  // The lists follow the cut the clips really lost, not the one asked for.
  const TimeRange cut = project.timeline.remove(range);
  if (!(cut.duration > 0)) return cut;
  const double a = cut.start;
  const double b = cut.end();

  mapSpans(project.zoomEvents, cut);
  for (ZoomEvent& zoom : project.zoomEvents) limitRamps(zoom);

  for (LayoutCue& cue : project.layoutCues) {
    if (cue.time >= b) {
      cue.time -= cut.duration;
    } else if (cue.time > a) {
      cue.time = a;
    }
  }
  mapSpans(project.overlays, cut);
  cutCaptions(project.captions.cues.mutate(), cut);
  cutAudio(project.audioTracks, cut, audioIDs);
  if (project.voiceover) cutVoiceover(*project.voiceover, cut);
  mapSpans(project.silences, cut);
  return cut;
}

}  // namespace

TimeRange removeTimeRange(DemoProject& project, const TimeRange& range) {
  return rippleDelete(project, range, AudioIDs::fresh);
}

void removeAllSilence(DemoProject& project) {
  std::vector<TimeRange> spans;
  spans.reserve(project.silences.size());
  for (const SilenceSpan& span : project.silences) spans.push_back(span.range());
  // Overlapping spans are cut as one: cut one by one, the second would take material that came
  // after the first.
  std::vector<TimeRange> merged = TimeRange::merged(spans);
  // From the end backwards, so that each span's times are still valid when its turn comes. The
  // audio clips get their new ids once, not once per span: a new id is a call to the kernel.
  bool cut = false;
  for (auto it = merged.rbegin(); it != merged.rend(); ++it) {
    cut = rippleDelete(project, *it, AudioIDs::leftToCaller).duration > 0 || cut;
  }
  if (cut) {
    for (AudioTrack& track : project.audioTracks) {
      for (AudioClip& clip : track.clips) clip.id = UUID::random();
    }
  }
  project.silences.clear();
}

void trimTimeline(DemoProject& project, const TimeRange& to) {
  // The tail first, so that the head's times are still those of the call.
  const double length = project.duration();
  if (length > to.end()) removeTimeRange(project, {to.end(), std::max(length - to.end(), 0.0)});
  if (to.start > 0) removeTimeRange(project, {0, to.start});
}

void rippleInsert(DemoProject& project, double at, double duration) {
  if (!(duration > kShortestInsert)) return;
  const double threshold = at - kInsertSlack;
  const auto shift = [&](double& time) {
    if (time >= threshold) {
      time += duration;
      return true;
    }
    return false;
  };

  for (ZoomEvent& zoom : project.zoomEvents) shift(zoom.start);
  for (LayoutCue& cue : project.layoutCues) shift(cue.time);
  for (Overlay& overlay : project.overlays) shift(overlay.start);
  for (CaptionCue& cue : project.captions.cues.mutate()) {
    if (!shift(cue.start)) continue;
    for (CaptionWord& word : cue.words) {
      word.start += duration;
      word.end += duration;
    }
  }
  for (AudioTrack& track : project.audioTracks) {
    for (AudioClip& clip : track.clips) shift(clip.start);
  }
  if (project.voiceover) {
    for (VoiceoverSegment& segment : project.voiceover->segments) {
      if (shift(segment.start) && segment.anchor) shift(*segment.anchor);
    }
  }
  for (SilenceSpan& span : project.silences) shift(span.start);
}

void timeWarp(DemoProject& project, const TimeRange& range, double ratio, double audioRateMultiplier) {
  if (!(ratio > 0) || !(std::abs(ratio - 1) > kUnitSlack) || !(range.duration > 0)) return;
  const Warp warp{range.start, range.end(), ratio};

  for (ZoomEvent& zoom : project.zoomEvents) {
    warpSpan(zoom, warp, kShortestWarpedItem);
    limitRamps(zoom);
  }
  for (LayoutCue& cue : project.layoutCues) cue.time = warp(cue.time);
  for (Overlay& overlay : project.overlays) warpSpan(overlay, warp, kShortestWarpedItem);
  for (CaptionCue& cue : project.captions.cues.mutate()) {
    warpSpan(cue, warp, kShortestWarpedItem);
    for (CaptionWord& word : cue.words) {
      word.start = warp(word.start);
      word.end = warp(word.end);
    }
  }
  warpAudio(project.audioTracks, warp, audioRateMultiplier);
  if (project.voiceover) {
    for (VoiceoverSegment& segment : project.voiceover->segments) {
      segment.start = warp(segment.start);
      if (segment.anchor) segment.anchor = warp(*segment.anchor);
    }
  }
  for (SilenceSpan& span : project.silences) warpSpan(span, warp, kShortestWarpedAudio);
}

bool setSpeed(DemoProject& project, double speed, const UUID& clip) {
  const VideoClip* found = clipWithID(project.timeline, clip);
  if (found == nullptr || std::isnan(speed)) return false;
  const double wanted = std::clamp(speed, kSlowestSpeed, kFastestSpeed);
  if (std::abs(wanted - found->speed) <= kSameSpeed) return false;
  const double oldDuration = found->duration;
  // The clip keeps its source span.
  const double newDuration = found->speed * oldDuration / wanted;
  if (!(newDuration > kShortestSpedUpClip)) return false;

  timeWarp(project, found->range(), newDuration / oldDuration, oldDuration / newDuration);
  VideoClip* changed = clipWithID(project.timeline, clip);
  changed->speed = wanted;
  changed->duration = newDuration;
  project.timeline.closeGaps();
  return true;
}

}  // namespace vx::RippleEditing
