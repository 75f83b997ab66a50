#include "core/Project/ItemResizing.h"

#include "core/Project/DemoProject.h"

#include <algorithm>

namespace vx::ItemResizing {

void resize(ZoomEvent& zoom, double start, double duration) {
  zoom.start = start > 0 ? start : 0;
  zoom.duration = duration > kShortestZoom ? duration : kShortestZoom;
  const double total = zoom.rampIn + zoom.rampOut;
  const double room = kRampRoom * zoom.duration;
  if (total > room && total > 0) {
    zoom.rampIn *= room / total;
    zoom.rampOut *= room / total;
  }
}

void move(CaptionCue& cue, double to) {
  const double delta = (to > 0 ? to : 0) - cue.start;
  cue.start += delta;
  for (CaptionWord& word : cue.words) {
    word.start += delta;
    word.end += delta;
  }
}

namespace {

void trimAudioClipOf(const DemoProject& project, AudioTrack& track, const UUID& clip, double start,
                     double duration) {
  const auto found = std::find_if(track.clips.begin(), track.clips.end(),
                                  [&](const AudioClip& c) { return c.id == clip; });
  if (found == track.clips.end()) return;
  AudioClip& c = *found;

  const double speed = std::max(c.speed, AudioClip::kMinimumSpeed);
  const double sourceEnd = audioFileLength(project, c);
  // The clip cannot begin before its file does.
  const double newStart = std::max(start > 0 ? start : 0, c.start - c.sourceStart / speed);
  c.sourceStart = std::max((newStart - c.start) * speed + c.sourceStart, 0.0);
  c.start = newStart;
  // A file shorter than where the clip begins in it leaves the shortest clip, never a negative one.
  const double longest = std::max((sourceEnd - c.sourceStart) / speed, kShortestAudioClip);
  // When the start had to move later than asked, the end asked for stays.
  const double wanted = std::max(duration - (newStart - start), kShortestAudioClip);
  c.duration = std::min(longest, wanted);
}

}  // namespace

double audioFileLength(const DemoProject& project, const AudioClip& clip) {
  const auto stored = project.assetDurations.find(clip.asset);
  return stored != project.assetDurations.end() ? stored->second
                                                : clip.sourceStart + clip.duration * clip.speed;
}

void trimAudioClip(DemoProject& project, const UUID& clip, AudioRole role, double start, double duration) {
  const auto track = std::find_if(project.audioTracks.begin(), project.audioTracks.end(),
                                  [role](const AudioTrack& t) { return t.role == role; });
  if (track == project.audioTracks.end()) return;
  trimAudioClipOf(project, *track, clip, start, duration);
}

void trimAudioClip(DemoProject& project, const UUID& clip, const UUID& track, double start, double duration) {
  const auto found = std::find_if(project.audioTracks.begin(), project.audioTracks.end(),
                                  [&](const AudioTrack& t) { return t.id == track; });
  if (found == project.audioTracks.end()) return;
  trimAudioClipOf(project, *found, clip, start, duration);
}

}  // namespace vx::ItemResizing
