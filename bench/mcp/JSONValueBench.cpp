// Reading and writing a project-sized JSON tree: get_project of a one-hour recording carries
// about 200,000 cursor samples, written once compact and once pretty into its tool result.

#include <benchmark/benchmark.h>

#include <string>

#include "mcp/JSONValue.h"
#include "mcp/ToolResult.h"

namespace {

vx::JSONValue longRecording() {
  vx::JSONValue::Array samples;
  samples.reserve(200'000);
  for (int i = 0; i < 200'000; ++i) {
    samples.push_back(vx::JSONValue::object({{"t", i / 60.0}, {"x", (i % 1920) / 1920.0}, {"y", 0.25}}));
  }
  return vx::JSONValue::object({
      {"name", "Demo/Release notes"},
      {"metadata", vx::JSONValue::object({{"cursorSamples", vx::JSONValue(std::move(samples))}})},
  });
}

const std::string& longRecordingText() {
  static const std::string text = *longRecording().data();
  return text;
}

void BM_ReadProject(benchmark::State& state) {
  const std::string& text = longRecordingText();
  for (auto _ : state) benchmark::DoNotOptimize(vx::JSONValue::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond);

void BM_WriteProjectCompact(benchmark::State& state) {
  const vx::JSONValue value = longRecording();
  for (auto _ : state) benchmark::DoNotOptimize(value.data());
}
BENCHMARK(BM_WriteProjectCompact)->Unit(benchmark::kMillisecond);

void BM_ProjectToolResult(benchmark::State& state) {
  const vx::JSONValue value = longRecording();
  for (auto _ : state) {
    const vx::JSONValue result = vx::ToolResult::ok(value, "The project.");
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(BM_ProjectToolResult)->Unit(benchmark::kMillisecond);

void BM_HashAndCompareProject(benchmark::State& state) {
  const vx::JSONValue a = longRecording();
  const vx::JSONValue b = *vx::JSONValue::parse(longRecordingText());
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.hash());
    benchmark::DoNotOptimize(a == b);
  }
}
BENCHMARK(BM_HashAndCompareProject)->Unit(benchmark::kMillisecond);

}  // namespace
