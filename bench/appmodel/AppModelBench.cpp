// The model's edit transaction on a one-hour project (time per edit in a long gesture, memory of a
// full undo history) and its save: the main thread's share (the hand-off) and the saver's write,
// beside a plain package save of the same document.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/ProjectSaver.h"
#include "bench/support/HourLongProject.h"
#include "bench/support/ScratchFolder.h"
#include "bench/support/ScratchModel.h"
#include "platform/dispatch/ManualMainQueue.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Resident memory of the process in bytes.
double residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// A model with the hour-long project open in a scratch package.
struct HourModel : bench::ScratchModel {
  HourModel() : ScratchModel("appmodel-bench") {
    const ProjectPackage package{folder / "Hour.recproj"};
    (void)package.createDirectories();
    model->document().replace({.package = package, .project = bench::hourLongProject()});
  }

  // A drag step: one zoom moves.
  void dragZoom(double start) {
    model->document().edit("Move Zoom", [&](DemoProject& p) { p.zoomEvents[7].start = start; });
  }
};

void BM_EditInAThousandStepGesture(benchmark::State& state) {
  HourModel hour;
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (step % 1000 == 0) {
      hour.model->document().endContinuousEdit();
      hour.model->document().beginContinuousEdit();
    }
    state.ResumeTiming();
    hour.dragZoom(63 + (++step % 1000) * 0.001);
  }
  hour.model->document().endContinuousEdit();
  state.counters["undoSteps"] = static_cast<double>(hour.model->document().undoStack->size());
}
BENCHMARK(BM_EditInAThousandStepGesture)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Sixty-one separate edits fill the undo history; the counter is the memory each snapshot adds.
void BM_UndoHistoryMemory(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto hour = std::make_unique<HourModel>();
    const double before = residentBytes();
    state.ResumeTiming();
    for (int i = 0; i < 61; ++i) hour->dragZoom(100 + i);
    state.PauseTiming();
    const double after = residentBytes();
    state.counters["MBPerSnapshot"] = (after - before) / 60 / 1e6;
    state.counters["snapshots"] = static_cast<double>(hour->model->document().undoStack->size());
    hour.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoHistoryMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// The main thread's part of a save: copying the document and handing it to the saver.
void BM_SaveHandOff(benchmark::State& state) {
  HourModel hour;
  for (auto _ : state) {
    hour.model->projectFiles().save();
    state.PauseTiming();
    hour.saver.waitUntilIdle();
    hour.main.runPending();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaveHandOff)->Unit(benchmark::kMicrosecond)->Iterations(20);

// A whole save as the saver runs it, until its result is back on the main thread.
void BM_SaverWrite(benchmark::State& state) {
  HourModel hour;
  for (auto _ : state) {
    bool done = false;
    hour.model->projectFiles().save([&] { done = true; });
    hour.main.runUntil([&] { return done; }, std::chrono::minutes(5));
  }
}
BENCHMARK(BM_SaverWrite)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same document written straight through its package, the saver's floor.
void BM_PackageSaveDirect(benchmark::State& state) {
  const bench::ScratchFolder scratch("appmodel-bench");
  const fs::path& folder = scratch.path();
  const ProjectPackage package{folder / "Hour.recproj"};
  const DemoProject project = bench::hourLongProject();
  for (auto _ : state) {
    if (!package.save(project)) state.SkipWithError("save failed");
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_PackageSaveDirect)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vx
