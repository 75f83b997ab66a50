// The composite pass alone on this machine's GPU (llvmpipe where there is none), frame after frame
// of a 1080p project with a zoom as the export draws them: for each kind of background, with the
// surround kept from frame to frame and drawn afresh for every frame, side by side in one run.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <fmt/format.h>

#include "core/Project/DemoProject.h"
#include "render/Compose/FrameComposer.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/UniformFilling.h"
#include "tests/support/NoisePicture.h"

namespace vx::CompositeBenches {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kSeconds = 2;
constexpr int kFPS = 30;

PixelBuffer noise(int width, int height) { return testing::noisePicture(width, height, 99); }

// CPU time of every thread of the process (llvmpipe's rasteriser threads among them), in
// milliseconds: the work a frame costs, which a loaded machine stretches less than the wall time.
double processCPUMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

const char* const kBackgrounds[] = {"mesh", "linear gradient", "solid", "image"};

BackgroundStyle background(int kind) {
  switch (kind) {
    case 1:
      return BackgroundStyle::linearGradient({{0.1, 0.2, 0.5, 1}, {0.8, 0.3, 0.4, 1}}, 30);
    case 2:
      return BackgroundStyle::solid({0.12, 0.13, 0.16, 1});
    case 3:
      return BackgroundStyle::image("wallpaper.png", 0);
    default:
      return DemoProject().background;
  }
}

// First argument the background (above), second 1 to keep the surround.
void BM_CompositeFrames(benchmark::State& st) {
  auto made = GLRenderer::make();
  if (!made) {
    st.SkipWithError("no renderer");
    return;
  }
  GLRenderer& renderer = **made;
  auto kernels = KernelSet::compile(renderer.device());
  DemoProject project;
  project.background = background(static_cast<int>(st.range(0)));
  project.sourceSize = project.canvas = {kWidth, kHeight};
  project.timeline = Timeline("screen.mov", kSeconds);
  ZoomEvent zoom;
  zoom.id = UUID::random();
  zoom.start = 0.2;
  project.zoomEvents.push_back(zoom);
  FrameComposer composer(project, Size2{kWidth, kHeight}, ContentFit::fit);
  auto screen = renderer.texture(noise(kWidth, kHeight));
  auto wallpaper = renderer.texture(noise(640, 360));
  auto placeholder = renderer.makeTexture(1, 1);
  auto into = renderer.makeTexture(kWidth, kHeight);
  const gpu::GPUTexture& shownBackground = st.range(0) == 3 ? *wallpaper : *placeholder;
  BandCache bands;
  BandCache* kept = st.range(1) == 1 ? &bands : nullptr;
  const std::int64_t total = FrameClock::frameCount(kFPS, kSeconds);
  FrameState state;
  const auto draw = [&](std::int64_t n) {
    composer.state(static_cast<double>(n) / kFPS, 1.0 / kFPS, state);
    kernels->composite(UniformFilling::composite(state, project), *screen, shownBackground, *into, kept);
    (void)renderer.device().finish();
  };
  // Every program the frames take is compiled before the timing starts.
  for (std::int64_t n = 0; n < total; ++n) draw(n);
  std::int64_t n = 0;
  const double cpuStart = processCPUMilliseconds();
  for (auto _ : st) draw(n++ % total);
  st.counters["cpu_ms"] =
      (processCPUMilliseconds() - cpuStart) / static_cast<double>(std::max<std::int64_t>(n, 1));
  st.SetLabel(fmt::format("{}, surround {}", kBackgrounds[st.range(0)], kept ? "kept" : "drawn every frame"));
}
BENCHMARK(BM_CompositeFrames)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vx::CompositeBenches
