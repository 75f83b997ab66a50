// The composite of a polished 1080p frame written as the encoder's planes, its interior (where the
// recording alone shows) drawn by the GPU program on this machine's GPU (llvmpipe where there is
// none) and drawn on the CPU (InteriorPlanes) side by side, frame by frame in one run: the picture
// fitted into the margin (scaled down, bilinear), under a zoom (magnified, sharpened) and under a
// zoom that moves (the motion blur's nine taps, a sweep of a few texels); the CPU's also into the
// encoder's picture in memory, as the export draws it. Each reports the wall time and the
// processor time of every thread of the process and of the drawing thread a frame, and the CPU's
// interior alone on its thread, from noise (every block worked out) and from a desktop (most of it
// flat fills).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "core/Project/DemoProject.h"
#include "render/Compose/FrameState.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/InteriorPlanes.h"
#include "render/GPU/PlanesInMemory.h"
#include "render/GPU/UniformFilling.h"
#include "tests/support/DesktopPicture.h"
#include "tests/support/NoisePicture.h"

namespace vx::InteriorPlanesBenches {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

PixelBuffer noise(int width, int height) { return testing::noisePicture(width, height, 7); }

double processMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double threadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

enum Framing : std::int64_t { fitted, zoomed, zoomMoving };

std::string_view named(std::int64_t framing) {
  switch (framing) {
    case zoomed:
      return "zoomed (sharpened)";
    case zoomMoving:
      return "zoom moving (motion blur)";
    default:
      return "fitted (bilinear)";
  }
}

// The export's polished frame: the default look's margin, corners and shadow; zoomed or not, the
// zoom still or moving at half its full speed.
CompositeUniforms uniforms(const DemoProject& project, std::int64_t framing) {
  FrameState state(1.0, {kWidth, kHeight}, {kWidth, kHeight});
  const double pad = 0.055 * kWidth;
  state.contentRect =
      state.clipRect = {pad, pad * kHeight / kWidth, kWidth - 2 * pad, kHeight - 2 * pad * kHeight / kWidth};
  if (framing != fitted) {
    state.camera.scale = 1.8;
    state.camera.center = {0.4, 0.45};
  }
  if (framing == zoomMoving) {
    state.camera.motionBlur = 1;
    state.camera.velocity = 0.5;
  }
  return UniformFilling::composite(state, project);
}

// Arguments: the framing, and 1 the interior on the CPU.
void BM_PolishedPlanesComposite(benchmark::State& st) {
  auto made = GLRenderer::make();
  if (!made) {
    st.SkipWithError("no renderer");
    return;
  }
  GLRenderer& renderer = **made;
  auto kernels = KernelSet::compile(renderer.device());
  auto planar = PlanarConversion::make(renderer.device(), PlanarPicture::Format::yuv420p8);
  if (!kernels || !planar) {
    st.SkipWithError("no kernels");
    return;
  }
  auto planes = planar->planes(kWidth, kHeight);
  const PixelBuffer pixels = noise(kWidth, kHeight);
  auto screen = renderer.texture(pixels);
  auto blank = renderer.makeTexture(1, 1);
  if (!planes || !screen || !blank) {
    st.SkipWithError("no textures");
    return;
  }
  DemoProject project;
  const CompositeUniforms u = uniforms(project, st.range(0));
  const PixelBuffer* onCPU = st.range(1) >= 1 ? &pixels : nullptr;
  // As the export draws it: each frame into a picture of the encoder's (one it let go of), the
  // CPU's parts stored there and what the GPU drew read back over them.
  const bool inMemory = st.range(1) == 2;
  BandCache bands;
  const auto draw = [&] {
    if (inMemory) {
      PlanesInMemory memory(planar->picture(kWidth, kHeight));
      const OutputPlanes into{planes->format, planes->luma, planes->cb, planes->cr, &memory};
      (void)kernels->composite(u, *screen, *blank, into, &bands, onCPU);
      (void)renderer.device().finish();
      (void)memory.readBack(*planes);
      benchmark::DoNotOptimize(memory.picture()->planes[0].data());
      return;
    }
    (void)kernels->composite(u, *screen, *blank, *planes, &bands, onCPU);
    (void)renderer.device().finish();
  };
  // The frame's programs compiled before anything is timed.
  draw();
  std::int64_t frames = 0;
  const double cpuStart = processMilliseconds(), threadStart = threadMilliseconds();
  for (auto _ : st) {
    draw();
    ++frames;
  }
  const auto perFrame = [&](double ms) {
    return ms / static_cast<double>(std::max<std::int64_t>(frames, 1));
  };
  st.counters["cpu_ms"] = perFrame(processMilliseconds() - cpuStart);
  st.counters["thread_ms"] = perFrame(threadMilliseconds() - threadStart);
  st.SetLabel(fmt::format("{}, interior {}", named(st.range(0)),
                          !onCPU     ? "on the GPU program"
                          : inMemory ? "on the CPU, into the encoder's picture"
                                     : "on the CPU"));
}
BENCHMARK(BM_PolishedPlanesComposite)
    ->ArgsProduct({{fitted, zoomed, zoomMoving}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU's interior alone, on this thread. Arguments: the framing; 1 for a picture of a desktop
// (flat fills, lines of text, a video playing) in place of noise, 2 for the same with every block
// worked out (no flat block filled).
void BM_InteriorPlanesOnCPU(benchmark::State& st) {
  DemoProject project;
  const CompositeUniforms u = uniforms(project, st.range(0));
  const PixelBuffer pixels =
      st.range(1) >= 1 ? testing::desktopPicture(kWidth, kHeight, 7) : noise(kWidth, kHeight);
  auto variant = CompositeVariant::of(u, kWidth, kHeight);
  if (!variant) {
    st.SkipWithError("no variant");
    return;
  }
  variant->output = CompositeVariant::Output::planes420;
  const PassBounds::PictureInterior interior = PassBounds::pictureInterior(u, kWidth, kHeight);
  const PixelArea area{interior.middle.x + interior.middle.x % 2, interior.middle.y + interior.middle.y % 2,
                       (interior.middle.width - 2) & ~1, (interior.middle.height - 2) & ~1};
  const CompositeVariant inside = variant->recordingOnly(u, area);
  InteriorPlanes::Planes out;
  InteriorPlanes::Scratch scratch;
  std::int64_t frames = 0;
  const double start = threadMilliseconds();
  for (auto _ : st) {
    const bool drawn = st.range(1) == 2
                           ? InteriorPlanes::drawEveryBlock(u, inside, pixels, area, out, scratch)
                           : InteriorPlanes::draw(u, inside, pixels, area, out, scratch);
    if (!drawn) st.SkipWithError("not drawn");
    benchmark::DoNotOptimize(out.luma.data());
    ++frames;
  }
  st.counters["thread_ms"] =
      (threadMilliseconds() - start) / static_cast<double>(std::max<std::int64_t>(frames, 1));
  st.counters["megapixels"] = static_cast<double>(area.width) * area.height / 1e6;
  st.SetLabel(fmt::format("{}, {}", named(st.range(0)),
                          st.range(1) == 0   ? "noise"
                          : st.range(1) == 1 ? "a desktop"
                                             : "a desktop, every block worked out"));
}
BENCHMARK(BM_InteriorPlanesOnCPU)
    ->ArgsProduct({{fitted, zoomed, zoomMoving}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vx::InteriorPlanesBenches
