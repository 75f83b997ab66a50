#include <benchmark/benchmark.h>

#include "core/Util/Easing.h"

namespace vx {
namespace {

void BM_EasingApply(benchmark::State& state) {
  const auto curve = static_cast<Easing>(state.range(0));
  double p = 0.37;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(apply(curve, p));
  }
}
BENCHMARK(BM_EasingApply)->DenseRange(0, 5);

}  // namespace
}  // namespace vx
