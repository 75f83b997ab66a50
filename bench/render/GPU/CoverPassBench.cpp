// The privacy covers of a preview frame: the preview bench's four covers (two blurred, two masked)
// over a 1920×1080 screen picture, drawn with the frame into the 1280×720 proxy canvas and finished,
// by the region kernels (argument 0), from the picture in memory where the renderer draws them on
// the CPU (1), and the same frame without covers (2), its floor, in the same run; and the CPU's
// drawing of the four alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/Project/DemoProject.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/RegionPixels.h"
#include "render/GPU/TextureSlot.h"
#include "tests/support/NoisePicture.h"

namespace vx::CoverPassBenches {

PixelBuffer noisePicture(int width, int height) { return testing::noisePicture(width, height, 99); }

void BM_PreviewCoverPass(benchmark::State& st) {
  constexpr int kScreenW = 1920, kScreenH = 1080, kCanvasW = 1280, kCanvasH = 720;
  const int variant = static_cast<int>(st.range(0));
  auto made = GLRenderer::make();
  if (!made) return st.SkipWithError("no renderer");
  GLRenderer& r = **made;
  const PixelBuffer pixels = noisePicture(kScreenW, kScreenH);
  // Uploaded as the preview uploads a decoded frame.
  std::optional<gpu::GPUTexture> screen;
  auto into = r.makeTexture(kCanvasW, kCanvasH);
  if (!TextureSlot::upload(r.device(), screen, pixels) || !into) return st.SkipWithError("no textures");
  DemoProject project;
  project.export_.includeWatermark = false;
  FrameState state(1.0, {kCanvasW, kCanvasH}, {kScreenW, kScreenH});
  state.contentRect = state.clipRect = {64, 36, kCanvasW - 128, kCanvasH - 72};
  if (variant != 2) {
    for (int i = 0; i < 4; ++i) {
      state.redactions.push_back(ActiveRedaction{{0.1 + 0.2 * i, 0.45, 0.15, 0.05},
                                                 i % 2 ? RedactionStyle::blur : RedactionStyle::mask});
    }
  }
  const PixelBuffer* inMemory = variant == 1 ? &pixels : nullptr;
  const auto frame = [&] {
    return r.render(state, project, {.screen = &*screen, .screenPixels = inMemory}, *into, true);
  };
  if (!frame()) return st.SkipWithError("the frame could not be drawn");
  for (auto _ : st) {
    if (!frame()) return st.SkipWithError("the frame could not be drawn");
  }
  static const char* labels[] = {"covers by the kernels", "covers from the picture in memory",
                                 "no covers (floor)"};
  st.SetLabel(labels[variant]);
}
BENCHMARK(BM_PreviewCoverPass)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU's share of the covers alone: the same four drawn into the picture in memory.
void BM_PreviewCoverPixels(benchmark::State& st) {
  PixelBuffer picture = noisePicture(1920, 1080);
  RegionPixels::Scratch scratch;
  std::vector<RegionEffect> covers;
  for (int i = 0; i < 4; ++i) {
    const bool blurred = i % 2 == 1;
    covers.push_back({blurred ? RegionEffect::Mode::blur : RegionEffect::Mode::mask,
                      {0.1 + 0.2 * i, 0.45, 0.15, 0.05}, blurred ? 0.05 * 1080 * 0.9 : 0, {}, true});
  }
  for (auto _ : st) {
    for (const RegionEffect& cover : covers) benchmark::DoNotOptimize(RegionPixels::draw(cover, picture, scratch));
  }
}
BENCHMARK(BM_PreviewCoverPixels)->Unit(benchmark::kMillisecond);

}  // namespace vx::CoverPassBenches
