// The agent's view of a one-hour project and a one-key patch on it, against writing the whole
// document, which both would cost without leaving out the bulky lists first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
#include "mcp/Project/ProjectPatch.h"
#include "mcp/Project/ProjectView.h"

namespace vx {
namespace {

constexpr double kHour = 3600;

// An hour of recording after Auto Polish and transcription: 60 Hz pointer samples (twice),
// 1,200 clicks, 3,000 keys, microphone levels, 9,000 words with their envelope, face samples.
DemoProject recordedHour() {
  DemoProject p;
  p.id = UUID::random();
  p.timeline = Timeline("recording.mov", kHour);
  p.assetDurations = {{"recording.mov", kHour}};
  p.metadata.duration = kHour;
  std::vector<CursorSample> samples;
  for (int i = 0; i < 60 * 3600; ++i) {
    const double t = i / 60.0;
    samples.push_back({t, {0.5 + 0.4 * std::sin(t * 0.7), 0.5 + 0.4 * std::cos(t * 1.3)}});
  }
  p.metadata.cursorSamples = samples;
  p.metadata.rawCursorSamples = CowVector<CursorSample>(samples);
  std::vector<ClickEvent> clicks;
  for (int i = 0; i < 1200; ++i)
    clicks.emplace_back(UUID::random(), i * 3.0, UnitPoint2{0.3, 0.6}, MouseButton::left);
  p.metadata.clicks = clicks;
  std::vector<KeystrokeEvent> keys;
  for (int i = 0; i < 3000; ++i)
    keys.emplace_back(UUID::random(), i * 1.2, std::vector<std::string>{"•"}, false);
  p.metadata.keystrokes = keys;
  p.metadata.micLevels = std::vector<float>(36'000, 0.2f);
  std::vector<TranscriptWord> words;
  for (int i = 0; i < 9000; ++i) words.emplace_back(UUID::random(), "word", i * 0.4, i * 0.4 + 0.3, 0.9f);
  p.transcript = Transcript(std::move(words), {}, "en_US", {}, std::vector<std::uint8_t>(360'000, 128));
  std::vector<FaceSample> faces;
  for (int i = 0; i < 18'000; ++i) faces.push_back({i * 0.2, {0.3, 0.2, 0.3, 0.4}, 0.1, -0.05});
  p.cameraFaces = faces;
  for (int i = 0; i < 400; ++i) {
    ZoomEvent zoom;
    zoom.id = UUID::random();
    zoom.start = i * 9.0;
    p.zoomEvents.push_back(zoom);
  }
  return p;
}

const DemoProject& project() {
  static const DemoProject p = recordedHour();
  return p;
}

void BM_ViewOfAnHour(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ProjectView::make(project()));
}
BENCHMARK(BM_ViewOfAnHour)->Unit(benchmark::kMillisecond);

void BM_OneKeyPatchOfAnHour(benchmark::State& state) {
  const JSONValue patch = JSONValue::object({{"name", "Launch"}});
  const Date now = std::chrono::system_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(ProjectPatch::apply(patch, project(), now));
}
BENCHMARK(BM_OneKeyPatchOfAnHour)->Unit(benchmark::kMillisecond);

void BM_WholeDocumentOfAnHour(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(project().write());
}
BENCHMARK(BM_WholeDocumentOfAnHour)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
