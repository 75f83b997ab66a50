// The per-frame zoom work of the frame composer (camera with velocity, then the loupe) on a
// one-hour project with hundreds of zooms, and the allocations it makes, which must be none.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Project/LoupeResolver.h"
#include "core/Project/ZoomResolver.h"
#include "tests/support/AllocationCounter.h"

namespace vx::ZoomResolverBenches {
namespace {

constexpr double kHour = 3600;
constexpr double kFrameRate = 60;

// One hour as Auto Polish leaves it: a zoom every few seconds (so `count` of them spread over the
// hour), a tenth of them loupes, some following the pointer, in the order they were made rather
// than by time.
std::vector<ZoomEvent> hourOfZooms(int count) {
  std::vector<ZoomEvent> events;
  events.reserve(static_cast<std::size_t>(count));
  const double spacing = kHour / count;
  for (int i = 0; i < count; ++i) {
    const int slot = (i * 7919) % count;  // made out of time order
    const double start = slot * spacing + 0.3 * spacing * std::sin(i);
    events.emplace_back(UUID::random(), start, 1.5 + std::fmod(i * 0.37, 2.5), 0.65, 0.55,
                        UnitPoint2{0.5 + 0.4 * std::sin(i * 1.3), 0.5 + 0.4 * std::cos(i * 0.7)},
                        1.4 + std::fmod(i * 0.11, 1.2), allCases<Easing>()[i % 4], 0.6, true, i % 3 == 0,
                        i % 10 == 0 ? ZoomStyle::loupe : ZoomStyle::camera, ZoomEvent::defaultLoupeSize,
                        std::nullopt);
  }
  return events;
}

// Follows a pointer drawing slow circles, as the composer's smoothed pointer would.
UnitPoint2 pointerAt(double t) { return {0.5 + 0.3 * std::sin(t * 0.9), 0.5 + 0.3 * std::cos(t * 1.1)}; }

void BM_FrameZoomAndLoupe(benchmark::State& state) {
  const std::vector<ZoomEvent> events = hourOfZooms(static_cast<int>(state.range(0)));
  const auto centre = [](const ZoomEvent& e, double t) { return e.followsCursor ? pointerAt(t) : e.center; };
  const double dt = 1 / kFrameRate;
  std::int64_t frame = 0;
  const std::uint64_t allocationsBefore = test::allocationsOnThisThread;
  for (auto _ : state) {
    // Frames spread across the hour, so hits and misses mix as in an export.
    const double t = std::fmod(static_cast<double>(frame) * 7.31, kHour);
    ++frame;
    CameraState camera = ZoomResolver::resolveWithVelocity(events, t, dt, centre);
    std::optional<LoupeState> lens = LoupeResolver::resolve(events, t, centre);
    benchmark::DoNotOptimize(camera);
    benchmark::DoNotOptimize(lens);
  }
  const std::uint64_t made = test::allocationsOnThisThread - allocationsBefore;
  state.counters["zooms"] = static_cast<double>(events.size());
  state.counters["allocations_per_frame"] = static_cast<double>(made) / static_cast<double>(frame);
  state.SetItemsProcessed(frame);
}
BENCHMARK(BM_FrameZoomAndLoupe)->Arg(100)->Arg(500)->Arg(2000);

// Every frame of an hour at 60 fps in order, as an export composes it.
void BM_ExportHourOfFrames(benchmark::State& state) {
  const std::vector<ZoomEvent> events = hourOfZooms(500);
  const double dt = 1 / kFrameRate;
  const auto frames = static_cast<std::int64_t>(kHour * kFrameRate);
  std::uint64_t made = 0;
  for (auto _ : state) {
    const std::uint64_t before = test::allocationsOnThisThread;
    double sum = 0;
    for (std::int64_t i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) * dt;
      sum += ZoomResolver::resolveWithVelocity(events, t, dt).scale;
      if (auto lens = LoupeResolver::resolve(events, t)) sum += lens->radius;
    }
    made += test::allocationsOnThisThread - before;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["allocations"] = static_cast<double>(made);
  // Seconds per frame, printed with an SI prefix ("850n").
  state.counters["time_per_frame"] =
      benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExportHourOfFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx::ZoomResolverBenches
