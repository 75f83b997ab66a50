// The CPU's pointer over the rows of its box on a 1080p frame (an arrow the size the main road's
// export draws, resting and moving fast enough for sixteen copies along its velocity), measured a
// run of pixels at once beside the same passes one pixel after another, in one run: each reports
// the processor time of its thread a frame's box.

#include <benchmark/benchmark.h>

#include <time.h>

#include <array>
#include <span>
#include <vector>

#include "render/GPU/PointerPixels.h"

namespace vx::PointerPixelsBenches {
namespace {

constexpr int kWidth = 1920;
// The box's rows and columns around the pointer, at the size the main road's export draws it.
constexpr int kTop = 300, kRows = 200, kLeft = 500, kColumns = 200;
constexpr float kSize = 74.834f;

double threadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

CursorUniforms arrow(float travel) {
  CursorUniforms u;
  u.fillColor = {1, 1, 1, 1};
  u.strokeColor = {0, 0, 0, 1};
  u.canvasSize = {kWidth, 1080};
  u.contentSize = {1720, 968};
  u.position = {600, 400};
  u.cursorSize = kSize;
  u.opacity = 1;
  u.velocity = {travel * 0.8f, travel * 0.6f};
  return u;
}

// Arguments: the pointer's travel a frame in pixels, and 1 for one pixel after another.
void BM_PointerPixelsBox(benchmark::State& st) {
  const CursorUniforms u = arrow(static_cast<float>(st.range(0)));
  const bool oneByOne = st.range(1) == 1;
  std::array<std::vector<std::uint8_t>, 3> rows;
  for (auto& row : rows) row.assign(kWidth, 128);
  std::int64_t frames = 0;
  const double start = threadMilliseconds();
  for (auto _ : st) {
    for (int y = kTop; y < kTop + kRows; ++y) {
      const auto draw = oneByOne ? PointerPixels::drawRowOneByOne : PointerPixels::drawRow;
      draw(std::span(&u, 1), kLeft, y, kColumns, rows[0].data(), rows[1].data(), rows[2].data());
    }
    benchmark::DoNotOptimize(rows[0].data());
    ++frames;
  }
  st.counters["thread_ms"] =
      (threadMilliseconds() - start) / static_cast<double>(std::max<std::int64_t>(frames, 1));
  st.SetLabel(oneByOne ? "one pixel after another" : "runs of pixels");
}
BENCHMARK(BM_PointerPixelsBox)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({30, 0})
    ->Args({30, 1})
    ->ArgNames({"travel", "oneByOne"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vx::PointerPixelsBenches
