// Movie export with frames in flight against the same export with one frame at a time (each
// frame uploaded, drawn and read back before the next), and the ffmpeg tool decoding the same
// recording and encoding it with libx264 alone at the same preset and bit rate (the floor), all in
// one run: a 4 s H.264 export at 720p30 and 1080p30 of a project with a zoom, the pointer, a
// caption and a blur, the composite of the frames in flight on one to four lanes. Counters:
// each export's time over the floor's, the speed-up of frames in flight over one at a time, and of
// two, three and four lanes over one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "bench/support/FloorTable.h"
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
  Recording() = default;
  Recording(Recording&&) = default;
  ~Recording() {
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
  }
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
  p.export_ = ExportSettings({width, height}, kFPS, VideoCodecChoice::h264, ExportContainer::mp4,
                             ContentFit::fit, kBitRate, false, std::nullopt, false);
  Recording& kept = made.emplace(height, std::move(r)).first->second;
  r.folder.clear();
  return kept;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds the floor takes: ffmpeg decoding the recording and encoding it with libx264.
std::optional<double> floorSeconds(const Recording& r) {
  const std::string command = fmt::format(
      "ffmpeg -nostdin -v error -y -i '{}' -c:v libx264 -preset veryfast -profile:v high -b:v {} -g {} "
      "'{}'",
      r.package.assetURL("screen.mov").string(), kBitRate, 2 * kFPS, (r.folder / "floor.mp4").string());
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return secondsSince(start);
}

// Seconds our export takes with `framesInFlight`, the composite on `lanes`.
std::optional<double> exportSeconds(const Recording& r, int framesInFlight, int lanes) {
  auto exporter = Exporter::make(r.project, r.package);
  if (!exporter) return std::nullopt;
  (*exporter)->setFramesInFlight(framesInFlight);
  (*exporter)->setCompositeLanes(lanes);
  const auto start = std::chrono::steady_clock::now();
  auto written = (*exporter)->exportTo(r.folder / "out.mp4");
  if (!written || (*exporter)->compositeLanesDrawn() != lanes) return std::nullopt;
  return secondsSince(start);
}

using bench::median;

// Each round runs the floor, the export one frame at a time and the exports with three frames in
// flight on one, two and three composite lanes back to back, so that the machine's load (shared,
// and changing) meets them alike; the ratios are the medians of the rounds'.
void BM_ExportFramesInFlightBesideTheFloor(benchmark::State& st) {
  const Recording& r = recording(st.range(0));
  if (r.package.url.empty()) return st.SkipWithError("ffmpeg could not make the recording");
  constexpr int kLanes = Exporter::kMaximumCompositeLanes;
  std::vector<double> serial, gain;
  std::array<std::vector<double>, kLanes> inFlight, overOneLane;
  for (auto _ : st) {
    const auto floor = floorSeconds(r);
    const auto one = exportSeconds(r, 1, 1);
    if (!floor || !one) return st.SkipWithError("an export failed");
    std::array<double, kLanes> lanes{};
    for (int l = 1; l <= kLanes; ++l) {
      const auto seconds = exportSeconds(r, 3, l);
      if (!seconds) return st.SkipWithError("an export failed, or ran on fewer lanes");
      lanes[static_cast<std::size_t>(l - 1)] = *seconds;
    }
    serial.push_back(*one / *floor);
    gain.push_back(*one / lanes[0]);
    for (std::size_t l = 0; l < kLanes; ++l) {
      inFlight[l].push_back(lanes[l] / *floor);
      overOneLane[l].push_back(lanes[0] / lanes[l]);
    }
  }
  st.counters["ratio_one_at_a_time"] = median(serial);
  st.counters["speed_up"] = median(gain);
  for (std::size_t l = 0; l < kLanes; ++l) {
    st.counters[fmt::format("ratio_in_flight_{}_lanes", l + 1)] = median(inFlight[l]);
    if (l > 0) st.counters[fmt::format("speed_up_{}_lanes_over_1", l + 1)] = median(overOneLane[l]);
  }
  st.SetLabel(fmt::format("{}p30 H.264, seconds of export per second of the floor", st.range(0)));
}
BENCHMARK(BM_ExportFramesInFlightBesideTheFloor)
    ->Arg(720)
    ->Arg(1080)
    ->ArgName("height")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
}  // namespace vx::FramesInFlightBenches
