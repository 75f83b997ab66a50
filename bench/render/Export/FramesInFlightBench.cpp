// Movie export with frames in flight against the same export with one frame at a time (each
// frame uploaded, drawn and read back before the next), and the ffmpeg tool decoding the same
// recording and encoding it with libx264 alone at the same preset and bit rate (the floor), all in
// one run: a 4 s H.264 export at 720p30 and 1080p30 of a project with a zoom, the pointer, a
// caption and a blur. Counters: "fps", and "ratio", seconds of export per second of the floor.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "render/Export/Exporter.h"

namespace vx::FramesInFlightBenches {
namespace {

namespace fs = std::filesystem;

constexpr int kFPS = 30;
constexpr double kSeconds = 4;
constexpr std::int64_t kBitRate = 8'000'000;

struct Recording {
  fs::path folder;
  ProjectPackage package;
  DemoProject project;
};

const Recording& recording(std::int64_t height) {
  static std::map<std::int64_t, Recording> made;
  if (auto found = made.find(height); found != made.end()) return found->second;
  const std::int64_t width = height * 16 / 9;
  Recording r;
  r.folder = fs::temp_directory_path() / fmt::format("vexmara-in-flight-bench-{}-{}", ::getpid(), height);
  r.package.url = r.folder / "Bench.recproj";
  (void)r.package.createDirectories();
  const std::string command = fmt::format(
      "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s={}x{}:r={}:d={} -c:v libx264 -preset veryfast "
      "-pix_fmt yuv420p -colorspace bt709 '{}'",
      width, height, kFPS, kSeconds, r.package.assetURL("screen.mov").string());
  if (std::system(command.c_str()) != 0) r.package.url.clear();
  DemoProject& p = r.project;
  p.sourceSize = p.canvas = {width, height};
  p.timeline = Timeline("screen.mov", kSeconds);
  p.assetDurations["screen.mov"] = kSeconds;
  for (int i = 0; i < kSeconds * 60; ++i) {
    const double t = i / 60.0;
    p.metadata.cursorSamples.mutate().push_back({t, {0.3 + 0.1 * t, 0.4 + 0.05 * t}});
  }
  ZoomEvent zoom;
  zoom.id = UUID::random();
  zoom.start = 0.5;
  p.zoomEvents.push_back(zoom);
  p.captions.isEnabled = true;
  p.captions.cues.mutate().push_back(CaptionCue(UUID::random(), 0, kSeconds, "Click Export to finish", {}));
  p.overlays.push_back(Overlay(UUID::random(), OverlayKind::blur({0.1, 0.1, 0.25, 0.1}, 12), 0, kSeconds,
                               {0.5, 0.5}, 0.05, RGBAColor::white(), std::nullopt, OverlayAnimation::none,
                               OverlayAnimation::none, 0, false));
  p.export_ = ExportSettings({width, height}, kFPS, VideoCodecChoice::h264, ExportContainer::mp4, ContentFit::fit,
                             kBitRate, false, std::nullopt, false);
  return made.emplace(height, std::move(r)).first->second;
}

// Seconds the floor took for each height, measured in this run before the exports.
std::map<std::int64_t, double>& floors() {
  static std::map<std::int64_t, double> seconds;
  return seconds;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FloorDecodeAndX264(benchmark::State& st) {
  const Recording& r = recording(st.range(0));
  if (r.package.url.empty()) return st.SkipWithError("ffmpeg could not make the recording");
  const std::string command =
      fmt::format("ffmpeg -nostdin -v error -y -i '{}' -c:v libx264 -preset veryfast -profile:v high -b:v {} -g {} "
                  "'{}'",
                  r.package.assetURL("screen.mov").string(), kBitRate, 2 * kFPS, (r.folder / "floor.mp4").string());
  double total = 0;
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) st.SkipWithError("ffmpeg failed");
    total += secondsSince(start);
  }
  floors()[st.range(0)] = total / static_cast<double>(st.iterations());
  st.SetLabel(fmt::format("{}p30", st.range(0)));
}

void BM_ExportFramesInFlight(benchmark::State& st) {
  const Recording& r = recording(st.range(0));
  if (r.package.url.empty()) return st.SkipWithError("ffmpeg could not make the recording");
  double total = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto exporter = Exporter::make(r.project, r.package);
    if (!exporter) return st.SkipWithError("no renderer");
    (*exporter)->setFramesInFlight(static_cast<int>(st.range(1)));
    st.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    auto written = (*exporter)->exportTo(r.folder / "out.mp4");
    total += secondsSince(start);
    if (!written) return st.SkipWithError(written.error().message().c_str());
    st.PauseTiming();
    exporter->reset();
    st.ResumeTiming();
  }
  const double each = total / static_cast<double>(st.iterations());
  st.counters["fps"] = kSeconds * kFPS / each;
  if (const auto floor = floors().find(st.range(0)); floor != floors().end() && floor->second > 0)
    st.counters["ratio"] = each / floor->second;
  st.SetLabel(fmt::format("{}p30, {} in flight", st.range(0), st.range(1)));
}

// Alternating, so that a change in the machine's load meets both.
BENCHMARK(BM_FloorDecodeAndX264)->Arg(720)->Arg(1080)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExportFramesInFlight)
    ->ArgsProduct({{720, 1080}, {1, 3, 1, 3}})
    ->ArgNames({"height", "frames"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
}  // namespace vx::FramesInFlightBenches
