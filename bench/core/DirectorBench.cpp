// Auto Polish on a one-hour recording: the whole run and each of its heavy passes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Director/CursorSmoother.h"
#include "core/Director/SilenceDetection.h"
#include "core/Director/SmartDirector.h"
#include "core/Director/TimelineMapping.h"
#include "core/Project/DemoProject.h"

namespace vx::DirectorBenches {
namespace {

constexpr double kHour = 3600;
constexpr int kSamples = 216'000;  // 60 Hz
constexpr int kClicks = 4'000;
constexpr int kKeystrokes = 12'000;
constexpr int kWords = 9'000;
constexpr int kClips = 300;

// An hour of recording, cut into 300 clips with a little taken out between each, with its pointer
// path, clicks in bursts, typing with the odd shortcut, microphone levels with pauses, a
// transcript, a voiceover and the usual audio tracks.
DemoProject hourLongRecording() {
  DemoProject p;
  p.metadata.duration = kHour;
  std::vector<CursorSample> samples;
  samples.reserve(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    const double t = i / 60.0;
    samples.push_back(
        {t, {0.5 + 0.4 * std::sin(t * 0.37) * std::cos(t * 0.05), 0.5 + 0.4 * std::sin(t * 0.23)}});
  }
  p.metadata.cursorSamples = samples;
  std::vector<ClickEvent> clicks;
  for (int i = 0; i < kClicks; ++i) {
    const double t = (i / 2) * (kHour / (kClicks / 2)) + (i % 2) * 0.6;
    const UnitPoint2 at{0.15 + 0.7 * std::fmod(i * 0.618, 1.0), 0.15 + 0.7 * std::fmod(i * 0.382, 1.0)};
    clicks.emplace_back(UUID::random(), t, at, MouseButton::left, i % 7 == 0, i % 11 == 0,
                        i % 11 == 0 ? std::optional<double>(t + 0.8) : std::nullopt,
                        i % 3 == 0 ? std::optional<std::string>("org.gnome.Terminal") : std::nullopt,
                        NormalizedRect{0.1, 0.1, 0.6, 0.5});
  }
  p.metadata.clicks = clicks;
  std::vector<KeystrokeEvent> keys;
  for (int i = 0; i < kKeystrokes; ++i) {
    const bool shortcut = i % 10 == 0;
    keys.emplace_back(UUID::random(), i * (kHour / kKeystrokes),
                      shortcut ? std::vector<std::string>{"⌘", "S"} : std::vector<std::string>{"a"},
                      shortcut);
  }
  p.metadata.keystrokes = keys;
  std::vector<float> levels(static_cast<std::size_t>(kHour * 10));
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = (i / 50) % 4 == 3 ? 0.002f : 0.1f;
  p.metadata.micLevels = levels;

  std::vector<VideoClip> clips;
  const double piece = kHour / kClips;
  double start = 0;
  for (int i = 0; i < kClips; ++i) {
    clips.emplace_back(UUID::random(), "recording.mov", start, i * piece, piece - 0.5, 1, 0, false);
    start += piece - 0.5;
  }
  p.timeline = Timeline(clips);

  Transcript transcript;
  std::vector<TranscriptWord> words;
  for (int i = 0; i < kWords; ++i) {
    const double t = i * (kHour / kWords);
    words.emplace_back(UUID::random(), "word", t, t + 0.3, 0.9f);
  }
  transcript.words = words;
  p.transcript = transcript;

  VoiceoverPlan plan;
  for (int i = 0; i < 300; ++i) {
    VoiceoverSegment segment = VoiceoverSegment::line("A line of narration that runs over a few words.");
    segment.start = i * 12.0;
    plan.segments.push_back(segment);
  }
  p.voiceover = plan;
  p.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone),
                   AudioTrack(UUID::random(), AudioRole::music)};
  p.camera.isEnabled = true;
  return p;
}

const DemoProject& recording() {
  static const DemoProject project = hourLongRecording();
  return project;
}

SmartDirector everyPass() {
  SmartDirector d;
  d.settings.removeSilence = true;
  d.settings.captions = true;
  d.settings.keystrokeOverlays = true;
  return d;
}

void BM_PolishHour(benchmark::State& state) {
  const SmartDirector director = everyPass();
  for (auto _ : state) {
    DemoProject p = recording();
    benchmark::DoNotOptimize(director.polish(p));
  }
}
BENCHMARK(BM_PolishHour)->Unit(benchmark::kMillisecond);

void BM_PolishPassCursorSmoothing(benchmark::State& state) {
  const CursorSmoother smoother(0.7, CursorSmoother::standardClickPinWindow);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        smoother.smooth(recording().metadata.cursorSamples.get(), recording().metadata.clicks.get()));
  }
}
BENCHMARK(BM_PolishPassCursorSmoothing)->Unit(benchmark::kMillisecond);

void BM_PolishPassTimelineMapping(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(TimelineMapping::onTimeline(recording().metadata, recording().timeline));
  }
}
BENCHMARK(BM_PolishPassTimelineMapping)->Unit(benchmark::kMillisecond);

void BM_PolishPassSmartZoom(benchmark::State& state) {
  const SmartDirector director = everyPass();
  const RecordingMetadata timed = TimelineMapping::onTimeline(recording().metadata, recording().timeline);
  const double duration = recording().timeline.duration();
  for (auto _ : state) benchmark::DoNotOptimize(director.zoomEvents(timed, duration));
}
BENCHMARK(BM_PolishPassSmartZoom)->Unit(benchmark::kMillisecond);

void BM_PolishPassSilences(benchmark::State& state) {
  const SmartDirector director = [] {
    SmartDirector d;
    d.settings = {};
    d.settings.smartZoom = false;
    d.settings.cursorSmoothing = false;
    d.settings.removeSilence = true;
    return d;
  }();
  for (auto _ : state) {
    DemoProject p = recording();
    benchmark::DoNotOptimize(director.polish(p));
  }
}
BENCHMARK(BM_PolishPassSilences)->Unit(benchmark::kMillisecond);

void BM_PolishPassCameraCorner(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SmartDirector::bestCameraPlacement(recording().metadata));
}
BENCHMARK(BM_PolishPassCameraCorner)->Unit(benchmark::kMillisecond);

void BM_PolishPassKeycapsAndCaptions(benchmark::State& state) {
  const SmartDirector director = [] {
    SmartDirector d;
    d.settings = {};
    d.settings.smartZoom = false;
    d.settings.cursorSmoothing = false;
    d.settings.keystrokeOverlays = true;
    d.settings.captions = true;
    return d;
  }();
  for (auto _ : state) {
    DemoProject p = recording();
    benchmark::DoNotOptimize(director.polish(p));
  }
}
BENCHMARK(BM_PolishPassKeycapsAndCaptions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx::DirectorBenches
