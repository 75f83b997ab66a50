// Saving and loading the package of a one-hour project, fsyncs included, beside the JSON libraries
// alone and a plain write of the same bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include "bench/support/HourLongProject.h"
#include "bench/support/ScratchFolder.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/JSONWorkspace.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

using bench::hourLongProject;

// Two figures each for saving and loading. Steady state: one workspace kept across saves and loads,
// as the application's saver keeps one, so that the room of the previous document is reused (it has
// served one save or load before the timing starts). Fresh: a new workspace for each, with the
// allocator's free memory handed back to the system beforehand, as the first save or load in a new
// process meets it (every page touched for the first time).
void BM_SaveHourProject(benchmark::State& state) {
  const bench::ScratchFolder scratch("package-bench");
  const fs::path& folder = scratch.path();
  const ProjectPackage package{folder / "Hour.recproj"};
  const DemoProject project = hourLongProject();
  JSONWorkspace workspace;
  if (!package.save(project, workspace)) state.SkipWithError("save failed");
  for (auto _ : state) {
    if (!package.save(project, workspace)) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(package.projectFileURL())));
  fs::remove_all(folder);
}
BENCHMARK(BM_SaveHourProject)->Unit(benchmark::kMillisecond);

void BM_SaveHourProjectFresh(benchmark::State& state) {
  const bench::ScratchFolder scratch("package-bench");
  const fs::path& folder = scratch.path();
  const ProjectPackage package{folder / "Hour.recproj"};
  const DemoProject project = hourLongProject();
  for (auto _ : state) {
    state.PauseTiming();
    ::malloc_trim(0);
    state.ResumeTiming();
    JSONWorkspace workspace;
    if (!package.save(project, workspace)) state.SkipWithError("save failed");
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_SaveHourProjectFresh)->Unit(benchmark::kMillisecond);

void BM_LoadHourProject(benchmark::State& state) {
  const bench::ScratchFolder scratch("package-bench");
  const fs::path& folder = scratch.path();
  const ProjectPackage package{folder / "Hour.recproj"};
  if (!package.save(hourLongProject())) state.SkipWithError("save failed");
  JSONWorkspace workspace;
  benchmark::DoNotOptimize(package.load(workspace));
  for (auto _ : state) benchmark::DoNotOptimize(package.load(workspace));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(fs::file_size(package.projectFileURL())));
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadHourProject)->Unit(benchmark::kMillisecond);

void BM_LoadHourProjectFresh(benchmark::State& state) {
  const bench::ScratchFolder scratch("package-bench");
  const fs::path& folder = scratch.path();
  const ProjectPackage package{folder / "Hour.recproj"};
  if (!package.save(hourLongProject())) state.SkipWithError("save failed");
  for (auto _ : state) {
    state.PauseTiming();
    ::malloc_trim(0);
    state.ResumeTiming();
    JSONWorkspace workspace;
    auto loaded = package.load(workspace);
    benchmark::DoNotOptimize(loaded);
    state.PauseTiming();
    loaded = std::unexpected(ProjectPackageError(ProjectPackageError::Kind::readFailed, "", {}));
    state.ResumeTiming();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_LoadHourProjectFresh)->Unit(benchmark::kMillisecond);

// The same document through the JSON libraries alone, in the same run: nlohmann-json's parse and
// dump (the layer's former tree) and simdjson's parse (the layer's parser now), as the floors the
// package's load and save are held against.
const std::string& hourText() {
  static const std::string text = *ProjectPackage::encode(hourLongProject());
  return text;
}

// Each is run once before the timing, as the package's own steady-state figures are.
void BM_HourProjectNlohmannParse(benchmark::State& state) {
  benchmark::DoNotOptimize(nlohmann::json::parse(hourText()));
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(hourText()));
}
BENCHMARK(BM_HourProjectNlohmannParse)->Unit(benchmark::kMillisecond);

void BM_HourProjectNlohmannDump(benchmark::State& state) {
  const nlohmann::json tree = nlohmann::json::parse(hourText());
  benchmark::DoNotOptimize(tree.dump());
  for (auto _ : state) benchmark::DoNotOptimize(tree.dump());
}
BENCHMARK(BM_HourProjectNlohmannDump)->Unit(benchmark::kMillisecond);

void BM_HourProjectSimdjsonParse(benchmark::State& state) {
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(hourText());
  simdjson::dom::element warm;
  if (parser.parse(padded).get(warm) != simdjson::SUCCESS) state.SkipWithError("parse failed");
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_HourProjectSimdjsonParse)->Unit(benchmark::kMillisecond);

// The floor of a save on this disk: the same bytes written to a new file, flushed, renamed over the
// last one (whose blocks are freed) and the folder flushed, with nothing encoded or kept.
void BM_HourProjectPlainWrite(benchmark::State& state) {
  const bench::ScratchFolder scratch("package-bench");
  const fs::path& folder = scratch.path();
  const std::string temporary = (folder / "plain.json.tmp").string();
  const std::string target = (folder / "plain.json").string();
  const std::string& text = hourText();
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) state.SkipWithError("open failed");
    for (std::size_t done = 0; fd >= 0 && done < text.size();) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), target.c_str());
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  fs::remove_all(folder);
}
BENCHMARK(BM_HourProjectPlainWrite)->Unit(benchmark::kMillisecond);

// The document alone, without the files: decoding and encoding the text.
void BM_HourProjectDecode(benchmark::State& state) {
  JSONWorkspace workspace;
  benchmark::DoNotOptimize(ProjectPackage::decode(hourText(), workspace));
  for (auto _ : state) benchmark::DoNotOptimize(ProjectPackage::decode(hourText(), workspace));
}
BENCHMARK(BM_HourProjectDecode)->Unit(benchmark::kMillisecond);

void BM_HourProjectEncode(benchmark::State& state) {
  const DemoProject project = hourLongProject();
  JSONWorkspace workspace;
  benchmark::DoNotOptimize(ProjectPackage::encode(project, workspace));
  for (auto _ : state) benchmark::DoNotOptimize(ProjectPackage::encode(project, workspace));
}
BENCHMARK(BM_HourProjectEncode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
