#include <benchmark/benchmark.h>

#include "core/Util/GeometryMath.h"

namespace vx {
namespace {

void BM_ContentRect(benchmark::State& state) {
  Size2 source{1920, 1080};
  Size2 canvas{1080, 1920};
  UnitPoint2 focus{0.3, 0.5};
  for (auto _ : state) {
    benchmark::DoNotOptimize(source);
    benchmark::DoNotOptimize(GeometryMath::contentRect(source, canvas, ContentFit::fill, focus, 0.05));
  }
}
BENCHMARK(BM_ContentRect);

void BM_ClampZoomCenter(benchmark::State& state) {
  UnitPoint2 center{0.1, 0.95};
  for (auto _ : state) {
    benchmark::DoNotOptimize(center);
    benchmark::DoNotOptimize(GeometryMath::clampZoomCenter(center, 2.2));
  }
}
BENCHMARK(BM_ClampZoomCenter);

}  // namespace
}  // namespace vx
