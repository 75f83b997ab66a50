// A whole GIF export: a 5 s, 640×360 project at 15 fps drawn by the renderer (llvmpipe here) and
// encoded, beside its floor in the same run: ffmpeg turning the same frames of the same recording
// into a GIF with palettegen/paletteuse (decoding and palette only: no composition). Counters:
// "fileKB", and the export's "over_floor" (also in the program's closing table).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/FloorTable.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "render/Export/Exporter.h"

namespace vx::GIFExportBenches {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAsset = "screen.mov";

bench::FloorTable::Row& gifRow() {
  return bench::floorTable().row("gif", "GIF export 640×360 at 15 fps, 5 s", "ms",
                                 "ffmpeg palettegen/paletteuse", 1.0);
}

double milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

const ProjectPackage& package() {
  static const ProjectPackage made = [] {
    const char* root = std::getenv("VEXMARA_TEST_TMP");
    const fs::path base = root && *root ? root : fs::temp_directory_path();
    ProjectPackage p;
    p.url = base / ("vexmara-gif-export-bench-" + std::to_string(::getpid())) / "Bench.recproj";
    (void)p.createDirectories();
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=640x360:r=30:d=5 -c:v libx264 "
        "-preset ultrafast -pix_fmt yuv420p '" +
        p.assetURL(kAsset).string() + "'";
    if (std::system(command.c_str()) != 0) p.url.clear();
    return p;
  }();
  return made;
}

void BM_GIFExport(benchmark::State& state) {
  if (package().url.empty()) {
    state.SkipWithError("no recording");
    return;
  }
  DemoProject project;
  project.sourceSize = project.canvas = {640, 360};
  project.timeline.clips.push_back(VideoClip(UUID::random(), kAsset, 0, 0, 5, 1, 0, false));
  ExportSettings settings;
  settings.size = {640, 360};
  settings.fps = 15;
  settings.container = ExportContainer::gif;
  settings.includeWatermark = false;
  const fs::path gif = package().url.parent_path() / "ours.gif";
  double elapsed = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto exporter = Exporter::make(project, package(), settings);
    if (!exporter) {
      state.SkipWithError(exporter.error().message().c_str());
      return;
    }
    if (auto written = (*exporter)->exportTo(gif); !written) {
      state.SkipWithError(written.error().message().c_str());
      return;
    }
    elapsed += milliseconds(std::chrono::steady_clock::now() - start);
  }
  state.counters["fileKB"] = static_cast<double>(fs::file_size(gif)) / 1024.0;
  gifRow().ours = elapsed / static_cast<double>(state.iterations());
  bench::FloorTable::count(state, gifRow());
}

void BM_FFmpegGIFFromRecording(benchmark::State& state) {
  if (package().url.empty()) {
    state.SkipWithError("no recording");
    return;
  }
  const fs::path gif = package().url.parent_path() / "ffmpeg.gif";
  const std::string command = "ffmpeg -nostdin -v error -y -i '" + package().assetURL(kAsset).string() +
                              "' -filter_complex 'fps=15,split[a][b];[a]palettegen[p];[b][p]paletteuse' '" +
                              gif.string() + "'";
  double elapsed = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
    elapsed += milliseconds(std::chrono::steady_clock::now() - start);
  }
  state.counters["fileKB"] = static_cast<double>(fs::file_size(gif)) / 1024.0;
  gifRow().floor = elapsed / static_cast<double>(state.iterations());
}

// The floor first, so that the export's counters carry the ratio.
BENCHMARK(BM_FFmpegGIFFromRecording)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GIFExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace vx::GIFExportBenches
