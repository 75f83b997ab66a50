// The CPU's surround of a polished 1080p frame (the mesh around the picture, its shadow and edge
// beside it) written as the encoder's planes on this thread, frame after frame as the mesh drifts:
// the rows above and below the picture and the narrow columns beside it, as the export draws them.
// Reports this thread's processor time a frame.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>

#include "core/Project/DemoProject.h"
#include "render/Compose/FrameState.h"
#include "render/GPU/KernelSet.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/SurroundPlanes.h"
#include "render/GPU/UniformFilling.h"

namespace vx::SurroundPlanesBenches {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kFPS = 30;

double threadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The default look's margin, corners and shadow over the mesh, at `seconds`.
CompositeUniforms uniforms(const DemoProject& project, double seconds) {
  FrameState state(seconds, {kWidth, kHeight}, {kWidth, kHeight});
  const double pad = 0.053 * kWidth;
  state.contentRect =
      state.clipRect = {pad, pad * kHeight / kWidth, kWidth - 2 * pad, kHeight - 2 * pad * kHeight / kWidth};
  return UniformFilling::composite(state, project);
}

void BM_SurroundPlanesOnCPU(benchmark::State& st) {
  DemoProject project;
  InteriorPlanes::Planes out;
  std::int64_t frames = 0, pixels = 0;
  const double start = threadMilliseconds();
  for (auto _ : st) {
    const CompositeUniforms u = uniforms(project, static_cast<double>(frames % (10 * kFPS)) / kFPS);
    const PixelArea reach = PassBounds::recordingReach(u, kWidth, kHeight);
    for (const PixelArea& part : PassBounds::around(PixelArea::whole(kWidth, kHeight), reach)) {
      const PixelArea blocks = KernelSet::toBlocks(part, {0, 0, 2, 2}, kWidth, kHeight);
      if (blocks.isEmpty()) continue;
      if (!SurroundPlanes::draw(u, blocks, out)) st.SkipWithError("not drawn");
      benchmark::DoNotOptimize(out.luma.data());
      if (frames == 0) pixels += static_cast<std::int64_t>(blocks.width) * blocks.height;
    }
    ++frames;
  }
  st.counters["thread_ms"] =
      (threadMilliseconds() - start) / static_cast<double>(std::max<std::int64_t>(frames, 1));
  st.counters["megapixels"] = static_cast<double>(pixels) / 1e6;
}
BENCHMARK(BM_SurroundPlanesOnCPU)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx::SurroundPlanesBenches
