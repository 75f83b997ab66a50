// Cursor smoothing of a one-hour take at 60 Hz, and the per-frame lookups of the pointer and of
// an auto-pan centre, which should grow with the logarithm of the path's length.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Director/AutoPan.h"
#include "core/Director/CursorSmoother.h"

namespace vx::CursorSmoothingBenches {
namespace {

constexpr double kSampleRate = 60;
constexpr std::int64_t kHourOfSamples = 60 * 60 * 60;

// A hand moving in loops with a little tremor, and a click every three seconds.
std::vector<CursorSample> handPath(std::int64_t count) {
  std::vector<CursorSample> samples;
  samples.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double tremor = 0.002 * std::sin(static_cast<double>(i) * 2.1);
    samples.push_back({t, {0.5 + 0.4 * std::sin(t * 0.7) + tremor, 0.5 + 0.4 * std::cos(t * 1.3) - tremor}});
  }
  return samples;
}

std::vector<ClickEvent> clicksEvery(double seconds, double duration) {
  std::vector<ClickEvent> clicks;
  for (double t = 1; t < duration; t += seconds) {
    clicks.emplace_back(UUID::random(), t, UnitPoint2{0.4, 0.6}, MouseButton::left);
  }
  return clicks;
}

void BM_SmoothHour(benchmark::State& state) {
  const auto samples = handPath(kHourOfSamples);
  const auto clicks = clicksEvery(3, static_cast<double>(kHourOfSamples) / kSampleRate);
  const CursorSmoother smoother(0.7, CursorSmoother::standardClickPinWindow);
  for (auto _ : state) {
    auto out = smoother.smooth(samples, clicks);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kHourOfSamples);
}
BENCHMARK(BM_SmoothHour)->Unit(benchmark::kMillisecond);

void BM_AutoPanPathHour(benchmark::State& state) {
  const auto samples = handPath(kHourOfSamples);
  const AutoPan pan(0.34, 0.85);
  for (auto _ : state) {
    auto path = pan.path(samples, {1 / 1.8, 1 / 1.8});
    benchmark::DoNotOptimize(path.data());
  }
  state.SetItemsProcessed(state.iterations() * kHourOfSamples);
}
BENCHMARK(BM_AutoPanPathHour)->Unit(benchmark::kMillisecond);

// Frame times one frame of 30 fps apart would be cache-friendly; a stride through the take makes
// every lookup search afresh.
void BM_CursorPositionPerFrame(benchmark::State& state) {
  const auto samples = handPath(state.range(0));
  const double end = static_cast<double>(state.range(0)) / kSampleRate;
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CursorSmoother::position(samples, t));
    t = std::fmod(t + 7.31, end);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CursorPositionPerFrame)
    ->RangeMultiplier(8)
    ->Range(64, kHourOfSamples)
    ->Complexity(benchmark::oLogN);

void BM_AutoPanCentrePerFrame(benchmark::State& state) {
  const auto path = AutoPan(0.34, 0.85).path(handPath(state.range(0)), {0.5, 0.5});
  const double end = static_cast<double>(state.range(0)) / kSampleRate;
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(AutoPan::centre(path, t));
    t = std::fmod(t + 7.31, end);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AutoPanCentrePerFrame)
    ->RangeMultiplier(8)
    ->Range(64, kHourOfSamples)
    ->Complexity(benchmark::oLogN);

}  // namespace
}  // namespace vx::CursorSmoothingBenches
