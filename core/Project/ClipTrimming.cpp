#include "core/Project/ClipTrimming.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Project/AudioClipSplitting.h"
#include "core/Project/ClipLookup.h"
#include "core/Project/DemoProject.h"
#include "core/Project/RippleEditing.h"

namespace vx::ClipTrimming {
namespace {

bool growsWithPicture(AudioRole role) { return role == AudioRole::microphone || role == AudioRole::system; }

// The recorded sound is cut at the grown edge, as the picture is there, so that the part after it
// moves with the picture after it and the part before it can grow.
void splitRecordedSound(DemoProject& project, double at) {
  for (AudioTrack& track : project.audioTracks) {
    if (!growsWithPicture(track.role)) continue;
    std::vector<AudioClip> pieces;
    pieces.reserve(track.clips.size() + 1);
    for (const AudioClip& clip : track.clips) {
      for (AudioClip& piece : AudioClipSplitting::split(clip, {at})) pieces.push_back(std::move(piece));
    }
    track.clips = std::move(pieces);
  }
}

}  // namespace

double headroom(const DemoProject& project, const UUID& clip, ClipEdge edge) {
  const VideoClip* c = clipWithID(project.timeline, clip);
  if (c == nullptr) return 0;
  const double room = edge == ClipEdge::trailing
                          ? (project.sourceDuration(c->asset) - (c->sourceStart + c->sourceSpan())) / c->speed
                          : c->sourceStart / c->speed;
  return room > 0 ? room : 0;
}

std::optional<TrimBounds> trimBounds(const DemoProject& project, const UUID& clip, ClipEdge edge,
                                     double minimumDuration) {
  const VideoClip* c = clipWithID(project.timeline, clip);
  if (c == nullptr) return std::nullopt;
  const double room = headroom(project, clip, edge);
  const double start = c->start;
  const double end = start + c->duration;
  const TrimBounds bounds = edge == ClipEdge::trailing ? TrimBounds{start + minimumDuration, end + room}
                                                       : TrimBounds{start - room, end - minimumDuration};
  if (!(bounds.upper >= bounds.lower)) return std::nullopt;
  return bounds;
}

bool trimClip(DemoProject& project, const UUID& clip, ClipEdge edge, double to, double minimumDuration) {
  const auto bounds = trimBounds(project, clip, edge, minimumDuration);
  const VideoClip* c = clipWithID(project.timeline, clip);
  if (!bounds || c == nullptr) return false;
  const double target = std::clamp(to, bounds->lower, bounds->upper);

  if (edge == ClipEdge::trailing) {
    const double end = c->start + c->duration;
    const double change = target - end;
    if (std::abs(change) <= kSmallestChange) return false;
    if (change < 0) return RippleEditing::removeTimeRange(project, {target, -change}).duration > 0;
    if (change > 0) {
      splitRecordedSound(project, end);
      RippleEditing::rippleInsert(project, end, change);
      VideoClip* grown = clipWithID(project.timeline, clip);
      if (grown == nullptr) return false;
      grown->duration += change;
      project.timeline.closeGaps();
      growAudio(project, end, ClipEdge::trailing, change);
      return true;
    }
    return false;  // not a number
  }

  const double start = c->start;
  const double change = target - start;
  if (std::abs(change) <= kSmallestChange) return false;
  if (change > 0) return RippleEditing::removeTimeRange(project, {start, change}).duration > 0;
  if (change < 0) {
    const double added = -change;
    // Everything from the edge on, the clip's own sound included, moves later; the clip stays and
    // shows more at its head.
    splitRecordedSound(project, start);
    RippleEditing::rippleInsert(project, start, added);
    VideoClip* grown = clipWithID(project.timeline, clip);
    if (grown == nullptr) return false;
    grown->sourceStart -= grown->speed * added;
    grown->duration += added;
    project.timeline.closeGaps();
    growAudio(project, start + added, ClipEdge::leading, added);
    return true;
  }
  return false;  // not a number
}

void growAudio(DemoProject& project, double at, ClipEdge edge, double by) {
  if (!(by > kSmallestChange)) return;
  for (AudioTrack& track : project.audioTracks) {
    if (!growsWithPicture(track.role)) continue;
    for (AudioClip& clip : track.clips) {
      if (edge == ClipEdge::trailing) {
        if (!(std::abs(clip.start + clip.duration - at) <= kAudioEdgeSlack)) continue;
        const double available =
            (project.sourceDuration(clip.asset) - (clip.sourceSpan() + clip.sourceStart)) / clip.speed;
        if (!(available >= 0)) continue;
        const double grow = std::min(available, by);
        if (grow > kSmallestChange) clip.duration += grow;
      } else {
        if (!(std::abs(clip.start - at) <= kAudioEdgeSlack)) continue;
        const double grow = std::min(clip.sourceStart / clip.speed, by);
        if (!(grow > kSmallestChange)) continue;
        clip.start -= grow;
        clip.sourceStart -= clip.speed * grow;
        clip.duration += grow;
      }
    }
  }
}

}  // namespace vx::ClipTrimming
