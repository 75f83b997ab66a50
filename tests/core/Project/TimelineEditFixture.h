#pragma once
// Small projects for the tests of the timeline edits: clips, zooms, overlays, audio and the other
// timed items, made with only the fields those edits read.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Project/DemoProject.h"

namespace vx::testing {

inline VideoClip videoClip(double start, double sourceStart, double duration, double speed = 1,
                           std::string asset = "screen.mov") {
  return VideoClip(UUID::random(), std::move(asset), start, sourceStart, duration, speed, 0, false);
}

// Clips with the given durations back to back from 0, each continuing the source where the one
// before it ended, at speed 1.
inline Timeline continuousClips(std::initializer_list<double> durations) {
  Timeline timeline;
  double start = 0;
  for (double d : durations) {
    timeline.clips.push_back(videoClip(start, start, d));
    start += d;
  }
  return timeline;
}

inline DemoProject projectWith(Timeline timeline) {
  DemoProject project;
  project.timeline = std::move(timeline);
  return project;
}

inline ZoomEvent zoomAt(double start, double duration, double rampIn = 0, double rampOut = 0) {
  ZoomEvent zoom;
  zoom.id = UUID::random();
  zoom.start = start;
  zoom.duration = duration;
  zoom.rampIn = rampIn;
  zoom.rampOut = rampOut;
  return zoom;
}

inline Overlay overlayAt(double start, double duration) {
  Overlay overlay;
  overlay.id = UUID::random();
  overlay.start = start;
  overlay.duration = duration;
  return overlay;
}

inline CaptionCue cueAt(double start, double duration, std::vector<CaptionWord> words = {}) {
  return CaptionCue(UUID::random(), start, duration, "caption", std::move(words));
}

inline AudioClip audioClip(double start, double sourceStart, double duration, double speed = 1,
                           std::string asset = "microphone.m4a") {
  return AudioClip(UUID::random(), std::move(asset), start, sourceStart, duration, 1, 0, 0, speed);
}

inline AudioTrack audioTrack(AudioRole role, std::vector<AudioClip> clips) {
  return AudioTrack(UUID::random(), role, std::move(clips));
}

inline VoiceoverSegment segmentAt(double start, std::optional<double> anchor = std::nullopt) {
  VoiceoverSegment segment = VoiceoverSegment::line("line");
  segment.start = start;
  segment.anchor = anchor;
  return segment;
}

inline SilenceSpan silenceAt(double start, double duration, bool isRemoved = true) {
  return SilenceSpan{UUID::random(), start, duration, isRemoved};
}

inline LayoutCue layoutCueAt(double time) { return LayoutCue(UUID::random(), time, SceneLayout::cameraOnly); }

}  // namespace vx::testing
