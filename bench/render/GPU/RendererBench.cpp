// The GPU renderer on this machine's GPU (llvmpipe where there is none): whole frames with a zoom,
// the pointer, a caption, one blur and one mask redaction, read back; each pass of a polished frame
// on its own, over its own pixels and over the whole picture; each kernel alone timed by the GPU;
// the region blur at two radii; layer pictures; and the same composition done by ffmpeg's filters
// (scale, overlay, boxblur) on the same frames, in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>

#include "core/Project/DemoProject.h"
#include "platform/gpu/GPUTimer.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/PassBounds.h"
#include "render/GPU/UniformFilling.h"
#include "render/Layers/LayerSpec.h"
#include "tests/support/NoisePicture.h"

namespace vx {
namespace {

PixelBuffer noisePicture(int width, int height) { return testing::noisePicture(width, height, 12345); }

GLRenderer& renderer() {
  static std::unique_ptr<GLRenderer> shared = [] {
    auto made = GLRenderer::make();
    if (!made) std::abort();
    return std::move(*made);
  }();
  return *shared;
}

struct Scene {
  DemoProject project;
  FrameState state;
};

Scene scene(int width, int height) {
  Scene s;
  s.project.background = BackgroundStyle::linearGradient({{0.1, 0.2, 0.5, 1}, {0.8, 0.3, 0.4, 1}}, 30);
  s.project.export_.includeWatermark = false;
  s.state = FrameState(1.0, {width, height}, {width, height});
  const double pad = 0.055 * width;
  s.state.contentRect = s.state.clipRect = {pad, pad * height / width, width - 2 * pad, height - 2 * pad * height / width};
  s.state.camera.scale = 1.8;
  s.state.camera.center = {0.4, 0.45};
  s.state.cursorCanvasPoint = PointF{width * 0.5, height * 0.5};
  s.state.cursorSizePx = 0.038 * height * 1.4;
  s.state.cursorOpacity = 1;
  CaptionCue cue;
  cue.start = 0;
  cue.duration = 5;
  cue.text = "Click Export to finish the video";
  s.state.captionCue = cue;
  s.project.captions.isEnabled = true;
  Overlay blur;
  blur.kind = OverlayKind::blur({0.1, 0.1, 0.25, 0.1}, 12);
  blur.duration = 10;
  s.state.visibleOverlays = {blur};
  s.state.redactions = {ActiveRedaction{{0.6, 0.7, 0.2, 0.05}, RedactionStyle::mask}};
  return s;
}

void BM_RenderFrameWithReadBack(benchmark::State& st) {
  const int width = static_cast<int>(st.range(0)), height = static_cast<int>(st.range(1));
  GLRenderer& r = renderer();
  auto screen = r.texture(noisePicture(width, height));
  auto into = r.makeTexture(width, height);
  Scene s = scene(width, height);
  // The first frame compiles the kernels' machine code (llvmpipe does so at first dispatch).
  (void)r.render(s.state, s.project, {.screen = &*screen}, *into, true);
  for (auto _ : st) {
    auto drawn = r.render(s.state, s.project, {.screen = &*screen}, *into, false);
    auto pixels = r.readPixels(*into);
    if (!drawn || !pixels) st.SkipWithError("render failed");
    benchmark::DoNotOptimize(pixels);
  }
  st.counters["fps"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFrameWithReadBack)->Args({1280, 720})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

// A typical polished frame: the gradient background, the picture with corner radius and drop
// shadow under a zoom, the pointer moving fast (motion blur) with a click ripple, a caption, a blur
// overlay, a blur redaction and a mask redaction.
Scene polishedScene(int width, int height) {
  Scene s = scene(width, height);
  s.state.cursorBlur = {0.02 * width, 0.008 * width};
  s.state.activeClick = ActiveClick{{0.5, 0.5}, 0.4, ClickEffect::ripple};
  s.state.clickCanvasPoint = PointF{width * 0.5, height * 0.5};
  s.state.clickRadiusPx = 0.03 * width;
  s.state.clickOpacity = 0.8;
  s.state.redactions.push_back(ActiveRedaction{{0.15, 0.5, 0.25, 0.04}, RedactionStyle::blur});
  return s;
}

// Each pass of one polished frame in the renderer's order, each followed by a finish so that its
// own time shows: milliseconds per frame for each. The second argument 0 runs every pass over the
// whole picture, as the renderer once did, to show what the bounds save (the composite's own
// split into the picture's interior and the bands around it stays). The fourth argument 1 draws a
// frame of a zoom in motion, with the camera's motion blur.
void BM_RenderPasses(benchmark::State& st) {
  const int width = static_cast<int>(st.range(0)), height = static_cast<int>(st.range(1));
  const bool bounded = st.range(2) != 0;
  const bool moving = st.range(3) != 0;
  using Clock = std::chrono::steady_clock;
  GLRenderer& r = renderer();
  auto kernels = KernelSet::compile(r.device());
  auto screen = r.texture(noisePicture(width, height));
  auto working = r.makeTexture(width, height);
  auto temporary = r.makeTexture(width, height);
  auto into = r.makeTexture(width, height);
  auto placeholder = r.makeTexture(1, 1);
  Scene s = polishedScene(width, height);
  if (moving) {
    s.state.camera.motionBlur = 1;
    s.state.camera.velocity = 0.6;
  }
  auto layers = r.layerRasterizer().layers(s.state, s.project);
  std::vector<gpu::GPUTexture> layerTextures;
  for (const auto& layer : layers) layerTextures.push_back(std::move(*r.texture(layer.picture->pixels)));
  const PixelArea whole = PixelArea::whole(width, height);
  const auto area = [&](PixelArea bound) { return bounded ? bound : whole; };
  double regionsMs = 0, compositeMs = 0, cursorMs = 0, layersMs = 0;
  const auto timed = [&](double& total, const auto& pass) {
    const auto start = Clock::now();
    pass();
    (void)r.device().finish();
    total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  const auto frame = [&] {
    timed(regionsMs, [&] {
      kernels->copy(*screen, *working, whole);
      for (const RegionEffect& effect : UniformFilling::regionEffects(s.state, height)) {
        const RegionUniforms u = effect.uniforms(width, height);
        const PixelArea a = area(PassBounds::region(u, width, height));
        if (effect.mode == RegionEffect::Mode::blur) {
          kernels->regionBlur(u, *working, *temporary, *working, a);
        } else if (effect.mode == RegionEffect::Mode::mask) {
          kernels->region(u, *working, *temporary, a);
          kernels->copy(*temporary, *working, a);
        } else {
          kernels->region(u, *working, *working, a);
        }
      }
    });
    timed(compositeMs, [&] { kernels->composite(UniformFilling::composite(s.state, s.project), *working, *placeholder, *into); });
    timed(cursorMs, [&] {
      for (const CursorUniforms& pass : UniformFilling::cursorPasses(s.state, s.project)) {
        kernels->cursor(pass, *into, area(PassBounds::cursor(pass, width, height)));
      }
    });
    timed(layersMs, [&] {
      for (std::size_t i = 0; i < layers.size(); ++i) {
        const BlitUniforms u = UniformFilling::blit(width, height, layers[i].rect, layers[i].opacity);
        kernels->blit(u, layerTextures[i], *into, area(PassBounds::blit(u, width, height)));
      }
    });
  };
  frame();
  regionsMs = compositeMs = cursorMs = layersMs = 0;
  for (auto _ : st) frame();
  const double n = static_cast<double>(st.iterations());
  st.counters["regions_ms"] = regionsMs / n;
  st.counters["composite_ms"] = compositeMs / n;
  st.counters["cursor_ms"] = cursorMs / n;
  st.counters["layers_ms"] = layersMs / n;
  st.SetLabel(fmt::format("{}{}", bounded ? "bounded passes" : "whole-picture passes", moving ? ", zoom in motion" : ""));
}
BENCHMARK(BM_RenderPasses)
    ->Args({1280, 720, 0, 0})
    ->Args({1280, 720, 1, 0})
    ->Args({1280, 720, 1, 1})
    ->Args({1920, 1080, 0, 0})
    ->Args({1920, 1080, 1, 0})
    ->Args({1920, 1080, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The kernels and the textures of one 1920×1080 frame.
struct KernelFrame {
  static constexpr int width = 1920, height = 1080;
  GLRenderer& r = renderer();
  std::expected<KernelSet, RenderError> compiled = KernelSet::compile(r.device());
  std::expected<gpu::GPUTexture, RenderError> screen = r.texture(noisePicture(width, height));
  std::expected<gpu::GPUTexture, RenderError> scratch = r.makeTexture(width, height);
  std::expected<gpu::GPUTexture, RenderError> across = r.makeTexture(width, height);
};

// Each kernel of one 1920×1080 frame, timed by the GPU (GL_TIME_ELAPSED).
void BM_KernelGPUTime(benchmark::State& st) {
  KernelFrame frame;
  const int width = KernelFrame::width, height = KernelFrame::height;
  GLRenderer& r = frame.r;
  auto& compiled = frame.compiled;
  auto& screen = frame.screen;
  auto& scratch = frame.scratch;
  auto& across = frame.across;
  auto into = r.makeTexture(width, height);
  auto placeholder = r.makeTexture(1, 1);
  auto layer = r.texture(noisePicture(600, 80));
  Scene s = scene(width, height);
  gpu::GPUTimer timer(r.device());
  const CompositeUniforms composite = UniformFilling::composite(s.state, s.project);
  const auto cursor = UniformFilling::cursorPasses(s.state, s.project);
  const auto effects = UniformFilling::regionEffects(s.state, height);
  const int kernel = static_cast<int>(st.range(0));
  double gpuNanoseconds = 0;
  const auto runKernel = [&] {
    switch (kernel) {
      case 0:
        compiled->composite(composite, *screen, *placeholder, *into);
        break;
      case 1:
        compiled->cursor(cursor.front(), *into, PassBounds::cursor(cursor.front(), width, height));
        break;
      case 2:
        compiled->regionBlur(effects[0].uniforms(width, height), *screen, *across, *scratch, PixelArea::whole(width, height));
        break;
      case 3:
        compiled->region(effects[1].uniforms(width, height), *screen, *scratch, PixelArea::whole(width, height));
        break;
      case 4:
        compiled->blit(UniformFilling::blit(width, height, {600, 900, 600, 80}, 1), *layer, *into,
                       PassBounds::blit(UniformFilling::blit(width, height, {600, 900, 600, 80}, 1), width, height));
        break;
    }
  };
  runKernel();
  (void)r.device().finish();
  for (auto _ : st) {
    timer.begin();
    runKernel();
    timer.end();
    if (!r.device().finish()) st.SkipWithError("GPU failed");
    gpuNanoseconds += static_cast<double>(timer.nanoseconds().value_or(0));
  }
  // GPU-measured time; llvmpipe does not time compute work (it reports about 0), where the wall
  // time of the benchmark (the pass and a finish) is the figure.
  st.counters["gpu_ms"] = gpuNanoseconds / 1e6 / static_cast<double>(st.iterations());
  static const char* names[] = {"composite", "cursorOverlay", "regionEffect blur", "regionEffect mask", "blitLayer"};
  st.SetLabel(names[kernel]);
}
BENCHMARK(BM_KernelGPUTime)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RegionBlur1080p(benchmark::State& st) {
  KernelFrame f;
  RegionEffect blur{RegionEffect::Mode::blur, {0.2, 0.2, 0.3, 0.2}, static_cast<double>(st.range(0)), {}, true};
  const RegionUniforms u = blur.uniforms(KernelFrame::width, KernelFrame::height);
  const PixelArea area = PixelArea::whole(KernelFrame::width, KernelFrame::height);
  f.compiled->regionBlur(u, *f.screen, *f.across, *f.scratch, area);
  (void)f.r.device().finish();
  for (auto _ : st) {
    f.compiled->regionBlur(u, *f.screen, *f.across, *f.scratch, area);
    if (!f.r.device().finish()) st.SkipWithError("GPU failed");
  }
}
BENCHMARK(BM_RegionBlur1080p)->Arg(12)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LayerPicture(benchmark::State& st) {
  int n = 0;
  for (auto _ : st) {
    LayerSpec spec{LayerSpec::Caption{fmt::format("Caption number {} on the timeline", n++), {}, -1, CaptionStyle::minimal,
                                      CaptionFont::system},
                   45, RGBAColor::white(), RGBAColor{0, 0, 0, 0.6}, RGBAColor::white(), {1920, 1080}};
    benchmark::DoNotOptimize(spec.render());
  }
}
BENCHMARK(BM_LayerPicture)->Unit(benchmark::kMillisecond);

// The same composition with ffmpeg's filters on the same frames: the screen blurred in a box,
// zoomed (crop + scale), scaled into the content rectangle and overlaid on a background.
void BM_FFmpegSameComposition(benchmark::State& st) {
  const int width = static_cast<int>(st.range(0)), height = static_cast<int>(st.range(1));
  constexpr int kFrames = 10;
  const auto folder = std::filesystem::temp_directory_path() / fmt::format("vexmara-bench-{}", ::getpid());
  std::filesystem::create_directories(folder);
  const auto raw = folder / fmt::format("frames-{}x{}.bgra", width, height);
  {
    const PixelBuffer frame = noisePicture(width, height);
    std::ofstream out(raw, std::ios::binary);
    for (int i = 0; i < kFrames; ++i) out.write(reinterpret_cast<const char*>(frame.bytes.data()), static_cast<std::streamsize>(frame.bytes.size()));
  }
  const int cw = width - 2 * static_cast<int>(0.055 * width), ch = height - 2 * static_cast<int>(0.055 * height);
  const std::string graph = fmt::format(
      "[0:v]boxblur=12:1,crop=iw/1.8:ih/1.8,scale={}:{}[s];color=c=0x334488:s={}x{}[bg];[bg][s]overlay={}:{}:shortest=1",
      cw & ~1, ch & ~1, width, height, (width - cw) / 2, (height - ch) / 2);
  const std::string command = fmt::format(
      "ffmpeg -loglevel error -nostdin -f rawvideo -pix_fmt bgra -s {}x{} -i {} -filter_complex \"{}\" -pix_fmt bgra -f rawvideo -y /dev/null",
      width, height, raw.string(), graph);
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) st.SkipWithError("ffmpeg failed");
    st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames);
  }
  st.counters["fps"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FFmpegSameComposition)->Args({1280, 720})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace vx
