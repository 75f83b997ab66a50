#include <benchmark/benchmark.h>

#include "core/Util/Timecode.h"

namespace vx {
namespace {

// One playhead label per redraw.
void BM_TimecodeFormatHundredths(benchmark::State& state) {
  double t = 3725.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(Timecode::format(t, false, 60, true));
  }
}
BENCHMARK(BM_TimecodeFormatHundredths);

}  // namespace
}  // namespace vx
