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

void trimAudioClip(DemoProject& project, const UUID& clip, AudioRole role, double start, double duration) {
  const auto track = std::find_if(project.audioTracks.begin(), project.audioTracks.end(),
                                  [role](const AudioTrack& t) { return t.role == role; });
  if (track == project.audioTracks.end()) return;
  const auto found = std::find_if(track->clips.begin(), track->clips.end(),
                                  [&](const AudioClip& c) { return c.id == clip; });
  if (found == track->clips.end()) return;
  AudioClip& c = *found;

  const double speed = std::max(c.speed, AudioClip::kMinimumSpeed);
  const auto stored = project.assetDurations.find(c.asset);
  const double sourceEnd =
      stored != project.assetDurations.end() ? stored->second : c.sourceStart + c.duration * c.speed;
  // The clip cannot begin before its file does.
  const double newStart = std::max(start > 0 ? start : 0, c.start - c.sourceStart / speed);
  c.sourceStart = std::max((newStart - c.start) * speed + c.sourceStart, 0.0);
  c.start = newStart;
  const double longest = std::max((sourceEnd - c.sourceStart) / speed, kShortestAudioClip);
  // When the start had to move later than asked, the end asked for stays.
  const double wanted = std::max(duration - (newStart - start), kShortestAudioClip);
  c.duration = std::min(longest, wanted);
}

}  // namespace vx::ItemResizing
