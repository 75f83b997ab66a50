// The ripple edits on a one-hour project: removing 300 silences (the agent's "remove_silence"),
// one cut, and a clip's speed change, each over every list that follows the timeline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/RippleEditing.h"

namespace vx::RippleBenches {
namespace {

constexpr double kHour = 3600;

// An hour as Auto Polish, captions and a voiceover leave it, with `silences` spans spread over it.
DemoProject hourLongProject(int silences) {
  DemoProject p;
  p.timeline = Timeline("recording.mov", kHour);
  p.assetDurations = {{"recording.mov", kHour}, {"microphone.m4a", kHour}, {"system.m4a", kHour}};
  p.audioTracks = {
      AudioTrack(UUID::random(), AudioRole::microphone,
                 {AudioClip(UUID::random(), "microphone.m4a", 0, 0, kHour, 1, 0, 0, 1)}),
      AudioTrack(UUID::random(), AudioRole::system,
                 {AudioClip(UUID::random(), "system.m4a", 0, 0, kHour, 1, 0, 0, 1)}),
      AudioTrack(UUID::random(), AudioRole::music, {AudioClip::backgroundMusic("music.m4a", kHour)}),
  };
  for (int i = 0; i < 600; ++i) {
    const double at = i * 6.0 + 1;
    ZoomEvent zoom;
    zoom.id = UUID::random();
    zoom.start = at;
    zoom.duration = 2.5;
    p.zoomEvents.push_back(zoom);
    p.layoutCues.push_back(LayoutCue(UUID::random(), at + 0.5, SceneLayout::cameraOnly));
    std::vector<CaptionWord> words;
    for (int w = 0; w < 8; ++w)
      words.push_back({"word" + std::to_string(w), at + w * 0.4, at + w * 0.4 + 0.3});
    p.captions.cues.mutate().push_back(
        CaptionCue(UUID::random(), at, 3.4, "a line of eight spoken words here", words));
    if (i % 3 == 0) {
      Overlay overlay;
      overlay.id = UUID::random();
      overlay.start = at + 1;
      overlay.duration = 2;
      p.overlays.push_back(overlay);
    }
  }
  VoiceoverPlan plan;
  for (int i = 0; i < 300; ++i) {
    VoiceoverSegment segment = VoiceoverSegment::line("A line of narration.");
    segment.start = i * 12.0;
    plan.segments.push_back(segment);
  }
  p.voiceover = plan;
  const double spacing = kHour / silences;
  for (int i = 0; i < silences; ++i) {
    p.silences.push_back(SilenceSpan{UUID::random(), i * spacing + 3, 0.6 + std::fmod(i * 0.37, 1.5), true});
  }
  return p;
}

void RemoveAllSilenceOnAnHour(benchmark::State& state) {
  const DemoProject project = hourLongProject(300);
  for (auto _ : state) {
    DemoProject edited = project;
    RippleEditing::removeAllSilence(edited);
    benchmark::DoNotOptimize(edited.timeline.clips.data());
  }
}
BENCHMARK(RemoveAllSilenceOnAnHour)->Unit(benchmark::kMillisecond);

void OneCutOnAnHour(benchmark::State& state) {
  const DemoProject project = hourLongProject(300);
  for (auto _ : state) {
    DemoProject edited = project;
    RippleEditing::removeTimeRange(edited, {1800, 2});
    benchmark::DoNotOptimize(edited.zoomEvents.data());
  }
}
BENCHMARK(OneCutOnAnHour)->Unit(benchmark::kMicrosecond);

void SpeedChangeOnAnHour(benchmark::State& state) {
  DemoProject project = hourLongProject(300);
  project.timeline.split(1800);
  project.timeline.split(1830);
  const UUID clip = project.timeline.clips[1].id;
  for (auto _ : state) {
    DemoProject edited = project;
    RippleEditing::setSpeed(edited, 2, clip);
    benchmark::DoNotOptimize(edited.zoomEvents.data());
  }
}
BENCHMARK(SpeedChangeOnAnHour)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vx::RippleBenches
