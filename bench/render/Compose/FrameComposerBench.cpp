// The frame composer on a ten-minute and a one-hour project as a recording and Auto Polish leave
// it: building it (paths, idle times, speech presence, faces, the bubble's dodge plan), building
// it again after a change that reuses all of that, the dodge plan beside the frame-by-frame way
// its definition reads, and one frame's state with the allocations it makes, which must be none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Project/DemoProject.h"
#include "render/Compose/FrameComposer.h"
#include "tests/support/AllocationCounter.h"

namespace vx {
namespace {

constexpr double kFrameRate = 60;

// A recording of `seconds`: the pointer at 60 Hz, a click every 3 s, microphone levels, a face
// every 0.2 s, a zoom every 8 s (every third following the pointer, every tenth a loupe), a
// keystroke overlay every 5 s, a bubble that dodges and hides in silence, and a split now and then.
DemoProject recording(double seconds) {
  DemoProject p;
  p.sourceSize = {2880, 1800};
  p.canvas = {1920, 1080};
  p.timeline = Timeline("screen.mov", seconds);
  p.metadata.duration = seconds;
  std::vector<CursorSample> pointer;
  for (double t = 0; t <= seconds; t += 1 / kFrameRate) {
    pointer.push_back({t, {0.5 + 0.4 * std::sin(t * 0.37) * std::cos(t * 0.05), 0.5 + 0.4 * std::cos(t * 0.29)}});
  }
  p.metadata.cursorSamples = pointer;
  std::vector<ClickEvent> clicks;
  for (double t = 1; t < seconds; t += 3) clicks.emplace_back(UUID::random(), t, UnitPoint2{0.4, 0.6}, MouseButton::left);
  p.metadata.clicks = clicks;
  std::vector<float> levels;
  for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * 10); ++i) levels.push_back(i % 90 < 60 ? 0.05F : 0.002F);
  p.metadata.micLevels = levels;
  std::vector<FaceSample> faces;
  for (double t = 0; t < seconds; t += 0.2) faces.push_back({t, {0.4 + 0.02 * std::sin(t), 0.3, 0.2, 0.25}, {}, {}});
  p.cameraFaces = faces;
  p.camera.isEnabled = true;
  p.camera.hidesWhenSilent = true;
  p.camera.tracksFace = true;
  p.cameraAsset = "camera.mov";
  int i = 0;
  for (double t = 2; t + 4 < seconds; t += 8, ++i) {
    ZoomEvent e;
    e.id = UUID::random();
    e.start = t;
    e.duration = 3 + (i % 3);
    e.scale = 1.6 + 0.2 * (i % 3);
    e.center = {0.3 + 0.05 * (i % 8), 0.4 + 0.04 * (i % 5)};
    e.followsCursor = i % 3 == 0;
    e.style = i % 10 == 9 ? ZoomStyle::loupe : ZoomStyle::camera;
    e.isAutomatic = true;
    p.zoomEvents.push_back(e);
  }
  for (double t = 1; t + 1 < seconds; t += 5) {
    p.overlays.emplace_back(UUID::random(), OverlayKind::keycap({"⌘", "K"}), t, 1.2, UnitPoint2{0.5, 0.85}, 0.04,
                            RGBAColor::white(), std::nullopt, OverlayAnimation::fade, OverlayAnimation::fade, 0.2, true);
  }
  for (double t = 60; t + 30 < seconds; t += 120) {
    p.layoutCues.emplace_back(UUID::random(), t, SceneLayout::split);
    p.layoutCues.emplace_back(UUID::random(), t + 20, SceneLayout::overlay);
  }
  return p;
}

void BM_ComposerBuild(benchmark::State& state) {
  const DemoProject p = recording(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    FrameComposer composer(p);
    benchmark::DoNotOptimize(composer);
  }
  state.counters["pointer_samples"] = static_cast<double>(p.metadata.cursorSamples.size());
}
BENCHMARK(BM_ComposerBuild)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond);

// An edit that leaves the recording-wide work as it was: only the lookups are made again.
void BM_ComposerRebuildReusing(benchmark::State& state) {
  DemoProject p = recording(static_cast<double>(state.range(0)));
  const FrameComposer earlier(p);
  p.background = BackgroundStyle::solid(RGBAColor::black());
  for (auto _ : state) {
    FrameComposer composer(p, std::nullopt, std::nullopt, &earlier);
    benchmark::DoNotOptimize(composer);
  }
}
BENCHMARK(BM_ComposerRebuildReusing)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond);

// The plan alone, as a change of zoom or camera settings rebuilds it.
void BM_DodgePlan(benchmark::State& state) {
  const FrameComposer composer(recording(static_cast<double>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(composer.makeDodgePlan());
  state.counters["entries"] = static_cast<double>(composer.dodge().size());
}
BENCHMARK(BM_DodgePlan)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond);

// The plan as its definition reads it: a whole frame state per 0.1 s, the look-ahead and hold
// searched per entry.
void BM_DodgePlanFrameByFrame(benchmark::State& state) {
  const FrameComposer composer(recording(static_cast<double>(state.range(0))));
  const auto n = static_cast<std::size_t>(std::ceil(composer.project().duration() / 0.1));
  for (auto _ : state) {
    std::vector<bool> blocked;
    for (std::size_t i = 0; i <= n; ++i) blocked.push_back(composer.homeIsBlocked(composer.timelineState(i * 0.1, 0.1, false)));
    std::vector<double> plan;
    for (std::size_t i = 0; i <= n; ++i) {
      bool target = false;
      for (std::size_t j = i >= 10 ? i - 10 : 0; j <= i && !target; ++j) {
        for (std::size_t k = j; k <= std::min(j + 6, n) && !target; ++k) target = blocked[k];
      }
      const double v = target ? 1 : 0;
      plan.push_back(i == 0 ? v : plan.back() + std::clamp(v - plan.back(), -0.2, 0.2));
    }
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_DodgePlanFrameByFrame)->Arg(600)->Unit(benchmark::kMillisecond);

// One frame into a reused state, frames spread over the recording as a scrubbing preview asks.
void BM_StatePerFrame(benchmark::State& state) {
  const FrameComposer composer(recording(static_cast<double>(state.range(0))));
  const double duration = composer.project().duration();
  FrameState frame;
  for (int warm = 0; warm < 1000; ++warm) composer.state(std::fmod(warm * 7.31, duration), 1 / kFrameRate, frame);
  std::int64_t count = 0;
  const std::uint64_t before = test::allocationsOnThisThread;
  for (auto _ : state) {
    composer.state(std::fmod(static_cast<double>(count) * 7.31, duration), 1 / kFrameRate, frame);
    benchmark::DoNotOptimize(frame);
    ++count;
  }
  const std::uint64_t made = test::allocationsOnThisThread - before;
  state.counters["allocations_per_frame"] = static_cast<double>(made) / static_cast<double>(count);
  state.SetItemsProcessed(count);
}
BENCHMARK(BM_StatePerFrame)->Arg(600)->Arg(3600);

// Every frame of ten minutes in order, as an export composes them.
void BM_StateExportOrder(benchmark::State& state) {
  const FrameComposer composer(recording(600));
  const auto frames = static_cast<std::int64_t>(600 * kFrameRate);
  FrameState frame;
  std::uint64_t made = 0;
  for (auto _ : state) {
    const std::uint64_t before = test::allocationsOnThisThread;
    for (std::int64_t i = 0; i < frames; ++i) {
      composer.state(static_cast<double>(i) / kFrameRate, 1 / kFrameRate, frame);
      benchmark::DoNotOptimize(frame);
    }
    made += test::allocationsOnThisThread - before;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(made) / static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["time_per_frame"] =
      benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StateExportOrder)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
