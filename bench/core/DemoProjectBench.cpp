// The project document at the size of a one-hour recording: an edit (copy, change one zoom,
// compare), the memory of 60 undo snapshots, and writing and reading "project.json".
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/HourLongProject.h"
#include "core/Project/DemoProject.h"

namespace vx {
namespace {

constexpr std::size_t kUndoSnapshots = 60;

using bench::hourLongProject;

const DemoProject& project() {
  static const DemoProject p = hourLongProject();
  return p;
}

const std::string& projectJSON() {
  static const std::string text = *project().write();
  return text;
}

// What the application does for every edit: copy the document, change it, compare with the old.
void BM_EditOneZoomAndCompare(benchmark::State& state) {
  const DemoProject& original = project();
  for (auto _ : state) {
    DemoProject edited = original;
    edited.zoomEvents[200].scale += 0.1;
    benchmark::DoNotOptimize(edited == original);
  }
}
BENCHMARK(BM_EditOneZoomAndCompare)->Unit(benchmark::kMicrosecond);

// The heap that 60 undo snapshots cost, each one edit apart, against one whole document.
void BM_SixtyUndoSnapshots(benchmark::State& state) {
  const std::size_t before = mallinfo2().uordblks;
  const auto first = std::make_unique<DemoProject>(hourLongProject());
  const std::size_t document = mallinfo2().uordblks - before;
  for (auto _ : state) {
    const std::size_t start = mallinfo2().uordblks;
    std::vector<DemoProject> history;
    history.reserve(kUndoSnapshots);
    history.push_back(*first);
    for (std::size_t i = 1; i < kUndoSnapshots; ++i) {
      history.push_back(history.back());
      history.back().zoomEvents[i].scale += 0.1;
    }
    state.counters["snapshotsMB"] = static_cast<double>(mallinfo2().uordblks - start) / 1e6;
    benchmark::DoNotOptimize(history.data());
  }
  state.counters["documentMB"] = static_cast<double>(document) / 1e6;
}
BENCHMARK(BM_SixtyUndoSnapshots)->Unit(benchmark::kMillisecond);

void BM_WriteProjectJSON(benchmark::State& state) {
  const DemoProject& p = project();
  for (auto _ : state) benchmark::DoNotOptimize(p.write());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * projectJSON().size()));
  state.counters["fileMB"] = static_cast<double>(projectJSON().size()) / 1e6;
}
BENCHMARK(BM_WriteProjectJSON)->Unit(benchmark::kMillisecond);

void BM_ReadProjectJSON(benchmark::State& state) {
  const std::string& text = projectJSON();
  for (auto _ : state) benchmark::DoNotOptimize(DemoProject::read(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadProjectJSON)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
