// Reading the largest .cube table an import may bring, and looking colours up in it.
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "core/Project/CubeLUT.h"

namespace vx {
namespace {

// A 65-point table as grading tools write it: a title, comments and six decimals per value.
std::string cubeText(int n) {
  std::string text =
      "# Created by a grading tool\nTITLE \"Warm print\"\nLUT_3D_SIZE " + std::to_string(n) + "\n\n";
  const double last = n - 1;
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r)
        text += fmt::format("{:.6f} {:.6f} {:.6f}\n", r / last * 0.95 + 0.03, g / last, b / last * 0.9);
  return text;
}

void BM_ParseLargestCube(benchmark::State& state) {
  const std::string text = cubeText(65);
  for (auto _ : state) {
    auto table = CubeLUT::parse(text);
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLargestCube)->Unit(benchmark::kMillisecond);

// One 1280 × 720 camera frame's worth of lookups.
void BM_CubeApplyToAFrame(benchmark::State& state) {
  const CubeLUT table = *CubeLUT::parse(cubeText(33));
  constexpr int kPixels = 1280 * 720;
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < kPixels; ++i) {
      const float v = static_cast<float>(i % 1021) / 1020.0f;
      sum += table.apply({v, 1 - v, v * 0.5f}).g;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_CubeApplyToAFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
