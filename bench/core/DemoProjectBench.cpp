// The project document at the size of a one-hour recording: an edit (copy, change one zoom,
// compare), the memory of 60 undo snapshots, and writing and reading "project.json".
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"

namespace vx {
namespace {

constexpr double kHour = 3600;
constexpr std::size_t kUndoSnapshots = 60;

std::vector<CursorSample> pointerPath(double phase) {
  std::vector<CursorSample> samples;
  for (int i = 0; i < 60 * 3600; ++i) {
    const double t = i / 60.0;
    samples.push_back({t, {0.5 + 0.4 * std::sin(t * 0.7 + phase), 0.5 + 0.4 * std::cos(t * 1.3)}});
  }
  return samples;
}

// One hour as Auto Polish, transcription, face tracking and a privacy scan leave it.
DemoProject hourLongProject() {
  DemoProject p;
  p.id = UUID::random();
  p.timeline = Timeline("recording.mov", kHour);
  p.assetDurations = {{"recording.mov", kHour}, {"camera.mov", kHour}, {"microphone.m4a", kHour}};
  p.cameraAsset = "camera.mov";

  p.metadata.duration = kHour;
  p.metadata.cursorSamples = pointerPath(0);
  p.metadata.rawCursorSamples = CowVector<CursorSample>(pointerPath(0.1));
  std::vector<ClickEvent> clicks;
  for (int i = 0; i < 1200; ++i)
    clicks.emplace_back(UUID::random(), i * 3.0, UnitPoint2{0.3, 0.6}, MouseButton::left);
  p.metadata.clicks = clicks;
  std::vector<KeystrokeEvent> keys;
  for (int i = 0; i < 3000; ++i)
    keys.emplace_back(UUID::random(), i * 1.2, std::vector<std::string>{"•"}, false);
  p.metadata.keystrokes = keys;
  std::vector<float> levels(36'000);
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = 0.1f + 0.05f * static_cast<float>(i % 7);
  p.metadata.micLevels = levels;

  std::vector<TranscriptWord> words;
  for (int i = 0; i < 9000; ++i) words.emplace_back(UUID::random(), "word", i * 0.4, i * 0.4 + 0.3, 0.9f);
  std::vector<std::uint8_t> envelope(360'000);
  for (std::size_t i = 0; i < envelope.size(); ++i) envelope[i] = static_cast<std::uint8_t>(i * 31);
  p.transcript = Transcript(std::move(words), {}, "en_US", {}, std::move(envelope));

  std::vector<FaceSample> faces;
  for (int i = 0; i < 18'000; ++i) faces.push_back({i * 0.2, {0.3, 0.2, 0.3, 0.4}, 0.1, -0.05});
  p.cameraFaces = faces;

  for (int i = 0; i < 400; ++i) {
    ZoomEvent zoom;
    zoom.id = UUID::random();
    zoom.start = i * 9.0;
    zoom.isAutomatic = true;
    p.zoomEvents.push_back(zoom);
  }
  for (int i = 0; i < 300; ++i) {
    p.overlays.push_back(Overlay(UUID::random(), OverlayKind::keycap({"⌘", "S"}), i * 12.0, 1.2, {0.5, 0.85},
                                 0.05, RGBAColor::white(), std::nullopt, OverlayAnimation::scale,
                                 OverlayAnimation::fade, 0.2, true));
  }
  for (int i = 0; i < 1500; ++i) {
    p.captions.cues.mutate().push_back(
        CaptionCue(UUID::random(), i * 2.4, 2.3, "a line of words spoken here",
                   {{"a", i * 2.4, i * 2.4 + 0.3}, {"line", i * 2.4 + 0.3, i * 2.4 + 0.6}}));
  }
  for (int i = 0; i < 300; ++i) p.silences.push_back({UUID::random(), i * 12.0 + 5, 0.8, i % 2 == 0});
  for (int i = 0; i < 60; ++i)
    p.layoutCues.push_back(LayoutCue(UUID::random(), i * 60.0, SceneLayout::overlay, true));
  for (int i = 0; i < 50; ++i) {
    std::vector<RedactionKeyframe> keyframes;
    for (int k = 0; k < 200; ++k) keyframes.push_back({i * 70.0 + k * 0.25, {0.1, 0.2, 0.3, 0.04}});
    p.redactions.push_back(RedactionTrack(UUID::random(), SensitiveKind::email, "a•••@b.c", "hash",
                                          "recording.mov", i * 70.0, i * 70.0 + 50, std::move(keyframes),
                                          RedactionStyle::mask, true, true));
  }
  std::vector<double> changes;
  for (int i = 0; i < 700; ++i) changes.push_back(i * 5.1);
  p.screenSceneChanges = changes;
  return p;
}

const DemoProject& project() {
  static const DemoProject p = hourLongProject();
  return p;
}

const std::string& projectJSON() {
  static const std::string text = *project().write();
  return text;
}

// What the application does for every edit: copy the document, change it, compare with the old.
void BM_EditOneZoomAndCompare(benchmark::State& state) {
  const DemoProject& original = project();
  for (auto _ : state) {
    DemoProject edited = original;
    edited.zoomEvents[200].scale += 0.1;
    benchmark::DoNotOptimize(edited == original);
  }
}
BENCHMARK(BM_EditOneZoomAndCompare)->Unit(benchmark::kMicrosecond);

// The heap that 60 undo snapshots cost, each one edit apart, against one whole document.
void BM_SixtyUndoSnapshots(benchmark::State& state) {
  const std::size_t before = mallinfo2().uordblks;
  const auto first = std::make_unique<DemoProject>(hourLongProject());
  const std::size_t document = mallinfo2().uordblks - before;
  for (auto _ : state) {
    const std::size_t start = mallinfo2().uordblks;
    std::vector<DemoProject> history;
    history.reserve(kUndoSnapshots);
    history.push_back(*first);
    for (std::size_t i = 1; i < kUndoSnapshots; ++i) {
      history.push_back(history.back());
      history.back().zoomEvents[i].scale += 0.1;
    }
    state.counters["snapshotsMB"] = static_cast<double>(mallinfo2().uordblks - start) / 1e6;
    benchmark::DoNotOptimize(history.data());
  }
  state.counters["documentMB"] = static_cast<double>(document) / 1e6;
}
BENCHMARK(BM_SixtyUndoSnapshots)->Unit(benchmark::kMillisecond);

void BM_WriteProjectJSON(benchmark::State& state) {
  const DemoProject& p = project();
  for (auto _ : state) benchmark::DoNotOptimize(p.write());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * projectJSON().size()));
  state.counters["fileMB"] = static_cast<double>(projectJSON().size()) / 1e6;
}
BENCHMARK(BM_WriteProjectJSON)->Unit(benchmark::kMillisecond);

void BM_ReadProjectJSON(benchmark::State& state) {
  const std::string& text = projectJSON();
  for (auto _ : state) benchmark::DoNotOptimize(DemoProject::read(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadProjectJSON)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
