// The agent's view of a one-hour project and a one-key patch on it, against writing the whole
// document, which both would cost without leaving out the bulky lists first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/support/HourLongProject.h"
#include "core/Project/DemoProject.h"
#include "mcp/Project/ProjectPatch.h"
#include "mcp/Project/ProjectView.h"

namespace vx {
namespace {

const DemoProject& project() {
  static const DemoProject p = bench::hourLongProject();
  return p;
}

void BM_ViewOfAnHour(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ProjectView::make(project()));
}
BENCHMARK(BM_ViewOfAnHour)->Unit(benchmark::kMillisecond);

void BM_OneKeyPatchOfAnHour(benchmark::State& state) {
  const JSONValue patch = JSONValue::object({{"name", "Launch"}});
  const Date now = std::chrono::system_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(ProjectPatch::apply(patch, project(), now));
}
BENCHMARK(BM_OneKeyPatchOfAnHour)->Unit(benchmark::kMillisecond);

void BM_WholeDocumentOfAnHour(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(project().write());
}
BENCHMARK(BM_WholeDocumentOfAnHour)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
