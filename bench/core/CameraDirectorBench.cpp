// Directing the camera of a one-hour recording with 9,000 spoken words: cutting it into beats,
// classifying and planning them, and writing the cues, as the camera-direction job does on the
// main thread inside one edit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Director/CameraDirector/BeatSegmenter.h"
#include "core/Director/CameraDirector/CameraDirector.h"
#include "core/Project/DemoProject.h"

namespace vx::CameraDirectorBenches {
namespace {

constexpr double kHour = 3600;
constexpr int kWords = 9'000;

// An hour of talking through a product: a word every 0.4 s with a sentence end every twelfth word
// and a pause every fortieth, the pointer sampled at 60 Hz, a click every 4 s, bursts of typing,
// a face five times a second, a screen change every 30 s. `clips` cuts the hour into that many
// clips with a second left out between each.
DemoProject talkingHour(int clips) {
  DemoProject p;
  std::vector<VideoClip> timeline;
  const double length = kHour / clips;
  for (int i = 0; i < clips; ++i)
    timeline.emplace_back(UUID::random(), "screen.mov", i * (length - 1), i * length, length - 1, 1, 0,
                          false);
  p.timeline = Timeline(std::move(timeline));
  p.cameraAsset = "camera.mov";
  p.metadata.duration = kHour;

  std::vector<TranscriptWord> words;
  double t = 0;
  for (int i = 0; i < kWords; ++i) {
    words.emplace_back(UUID::random(), i % 12 == 11 ? "done." : (i % 300 == 290 ? "subscribe" : "word"), t,
                       t + 0.3, 0.9f);
    t += i % 40 == 39 ? 1.2 : 0.38;
  }
  Transcript transcript;
  transcript.words = CowVector<TranscriptWord>(std::move(words));
  p.transcript = std::move(transcript);

  std::vector<CursorSample> cursor;
  for (int i = 0; i < static_cast<int>(kHour * 60); ++i) {
    const double s = i / 60.0;
    cursor.push_back({s, {0.5 + 0.4 * std::sin(s / 7), 0.5 + 0.4 * std::cos(s / 11)}});
  }
  p.metadata.cursorSamples = CowVector<CursorSample>(std::move(cursor));
  std::vector<ClickEvent> clicks;
  for (double s = 1; s < kHour; s += 4)
    clicks.emplace_back(UUID::random(), s, UnitPoint2{0.5, 0.5}, MouseButton::left);
  p.metadata.clicks = CowVector<ClickEvent>(std::move(clicks));
  std::vector<KeystrokeEvent> keys;
  for (double s = 20; s < kHour; s += 120)
    for (int k = 0; k < 30; ++k)
      keys.emplace_back(UUID::random(), s + k * 0.15, std::vector<std::string>{"•"}, false);
  p.metadata.keystrokes = CowVector<KeystrokeEvent>(std::move(keys));
  p.metadata.micLevels = CowVector<float>(std::vector<float>(static_cast<std::size_t>(kHour * 10), 0.05f));

  std::vector<FaceSample> faces;
  for (int i = 0; i < static_cast<int>(kHour * 5); ++i)
    faces.push_back({i / 5.0, {0.3, 0.2, 0.4, 0.5}, i % 50 < 30 ? 0.1 : 0.6, 0.0});
  p.cameraFaces = CowVector<FaceSample>(std::move(faces));
  std::vector<double> changes;
  for (double s = 30; s < kHour; s += 30) changes.push_back(s);
  p.screenSceneChanges = std::move(changes);
  return p;
}

void BM_DirectHour(benchmark::State& state) {
  const DemoProject hour = talkingHour(static_cast<int>(state.range(0)));
  const CameraDirector director{CameraDirectorStyle::launch};
  for (auto _ : state) {
    DemoProject p = hour;
    benchmark::DoNotOptimize(director.direct(p, {}));
    benchmark::DoNotOptimize(p.layoutCues.data());
  }
  state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_DirectHour)->Arg(1)->Arg(300)->Unit(benchmark::kMillisecond);

// The beats alone, which the job also cuts before it asks the labeller.
void BM_BeatsOfHour(benchmark::State& state) {
  const DemoProject hour = talkingHour(1);
  for (auto _ : state) benchmark::DoNotOptimize(BeatSegmenter::beats(hour));
  state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_BeatsOfHour)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx::CameraDirectorBenches
