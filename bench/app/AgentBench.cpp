// The agent host's own costs: the project listing over 200 kept projects, cold (every document
// read) and warm (the index's entries reused); a preview frame at 1280 on this machine's GPU
// (llvmpipe here), the first one with the renderer made and later ones on the kept renderer; and
// what the host's progress replies add to an export's reports, beside the same reports dropped.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/Agent/ProgressCoalescer.h"
#include "app/Agent/ProjectIndex.h"
#include "app/Agent/StillRenderer.h"
#include "bench/support/ScratchFolder.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/dispatch/Clock.h"
#include "tests/support/RedactionFixture.h"

namespace vx::AgentBenches {

namespace fs = std::filesystem;

const fs::path& twoHundredProjects() {
  static const fs::path folder = [] {
    const fs::path root = bench::runFolder() / "agent-projects";
    fs::create_directories(root);
    for (int i = 0; i < 200; ++i) {
      ProjectPackage package;
      package.url = root / ("Demo " + std::to_string(i) + ".recproj");
      DemoProject project;
      project.id = UUID::random();
      project.name = "Demo " + std::to_string(i);
      (void)package.createDirectories();
      (void)package.save(project);
    }
    return root;
  }();
  return folder;
}

void BM_AgentListProjectsCold(benchmark::State& state) {
  const fs::path& folder = twoHundredProjects();
  for (auto _ : state) {
    ProjectIndex index;
    benchmark::DoNotOptimize(index.newest(folder, 20));
  }
}
BENCHMARK(BM_AgentListProjectsCold)->Unit(benchmark::kMillisecond);

void BM_AgentListProjectsWarm(benchmark::State& state) {
  const fs::path& folder = twoHundredProjects();
  ProjectIndex index;
  (void)index.newest(folder, 20);
  for (auto _ : state) benchmark::DoNotOptimize(index.newest(folder, 20));
}
BENCHMARK(BM_AgentListProjectsWarm)->Unit(benchmark::kMillisecond);

struct StillFixture {
  DemoProject project;
  ProjectPackage package;
};

const StillFixture& stillFixture() {
  static const StillFixture fixture = [] {
    StillFixture made;
    made.package.url = bench::runFolder() / "agent-frames.recproj";
    (void)made.package.createDirectories();
    const RedactionFixture movie;
    (void)movie.writeMovie(made.package.assetURL("recording.mov"), 30);
    made.project = movie.project("recording.mov");
    (void)made.package.save(made.project);
    return made;
  }();
  return fixture;
}

// Each iteration makes a renderer: the first call of a project.
void BM_AgentRenderFrameFirst(benchmark::State& state) {
  const StillFixture& fixture = stillFixture();
  for (auto _ : state) {
    StillRenderer renderer;
    auto png = renderer.png(fixture.project, fixture.package, 2.0, 1280);
    if (!png) state.SkipWithError(png.error().c_str());
    benchmark::DoNotOptimize(png);
  }
}
BENCHMARK(BM_AgentRenderFrameFirst)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AgentRenderFrameLater(benchmark::State& state) {
  const StillFixture& fixture = stillFixture();
  StillRenderer renderer;
  (void)renderer.png(fixture.project, fixture.package, 1.0, 1280);
  double at = 0;
  for (auto _ : state) {
    auto png = renderer.png(fixture.project, fixture.package, at, 1280);
    if (!png) state.SkipWithError(png.error().c_str());
    benchmark::DoNotOptimize(png);
    at = at >= 9 ? 0 : at + 1;
  }
}
BENCHMARK(BM_AgentRenderFrameLater)->Unit(benchmark::kMillisecond);

// One report per frame of a 60-second export at 60 fps, through the coalescer and the reply
// formatting the host gives the ones that go, against a counter alone.
void BM_AgentProgressRepliesPerExport(benchmark::State& state) {
  const MonotonicClock clock;
  constexpr int kFrames = 3600;
  std::int64_t sent = 0;
  for (auto _ : state) {
    ProgressCoalescer coalescer(clock);
    for (int frame = 0; frame < kFrames; ++frame) {
      const double fraction = static_cast<double>(frame) / kFrames;
      const std::string message = "Exporting " + std::to_string(frame * 100 / kFrames) + "%";
      if (coalescer.admit(fraction, message)) ++sent;
    }
  }
  state.counters["sent_per_export"] =
      benchmark::Counter(static_cast<double>(sent) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_AgentProgressRepliesPerExport);

}  // namespace vx::AgentBenches
