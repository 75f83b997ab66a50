// The preview playing a 1080p60 recording in real time at a 1280×720 proxy, as the display timer
// drives it: every 1/60 s the playhead moves on and draw() is called on this (the main) thread.
// Counters: "fps", recording frames that reached the screen per second; "missed", frames of the
// recording in the run that never did; "dropped", jobs replaced before the render thread took
// them or finished after a later one's picture; "cold", jobs during which their lane ran programs
// for the first time (compiled them); "draw_median_ms" and "draw_max_ms", the main thread's draw()
// calls. Plain project and one with four privacy covers (the region effects on the full-size
// picture), on all cores, with two render lanes and with one (each frame uploaded, drawn and read
// back in turn). The playhead is sought at every tick, so each frame is drawn as the paused
// playhead's is, not ahead.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/Preview/PreviewController.h"
#include "bench/support/ScratchFolder.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "render/Source/PreviewFrameLoader.h"
#include "tests/support/ManualPreviewTimers.h"

namespace vx::PreviewPlaybackBenches {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kSeconds = 6;
constexpr double kPlayed = 5;

const fs::path& recording() {
  static const fs::path movie = [] {
    const fs::path file = bench::runFolder() / "playback-1080p60.mov";
    if (!fs::exists(file)) {
      const std::string command =
          "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=60:duration=6 -c:v libx264 "
          "-preset veryfast -g 60 -pix_fmt yuv420p '" +
          file.string() + "'";
      if (std::system(command.c_str()) != 0) return fs::path();
    }
    return file;
  }();
  return movie;
}

DemoProject project(bool covered) {
  DemoProject p;
  p.id = UUID::random();
  p.name = "Playback";
  p.sourceSize = {1920, 1080};
  p.timeline = Timeline("recording.mov", kSeconds);
  p.assetDurations = {{"recording.mov", kSeconds}};
  p.export_.size = {1920, 1080};
  p.export_.fps = 60;
  for (int i = 0; covered && i < 4; ++i) {
    RedactionTrack track;
    track.id = UUID::random();
    track.kind = SensitiveKind::apiKey;
    track.start = 0;
    track.end = kSeconds;
    track.keyframes = {RedactionKeyframe{0, NormalizedRect{0.1 + 0.2 * i, 0.2, 0.15, 0.05}},
                       RedactionKeyframe{kSeconds, NormalizedRect{0.1 + 0.2 * i, 0.7, 0.15, 0.05}}};
    track.style = i % 2 ? RedactionStyle::blur : RedactionStyle::mask;
    p.redactions.push_back(track);
  }
  return p;
}

void BM_PreviewPlays1080p60At720p(benchmark::State& state) {
  if (recording().empty()) return state.SkipWithError("ffmpeg could not make the recording");
  ManualClock clock;
  ManualMainQueue main;
  ManualPreviewTimers timers{clock};
  PreviewController::Services services;
  services.clock = &clock;
  services.timers = &timers;
  services.mainQueue = &main;
  services.renderLanes = static_cast<int>(state.range(1));
  PreviewController controller(std::move(services));
  const bench::ScratchFolder scratch("preview-playback");
  const ProjectPackage package{scratch.path() / "Playback.recproj"};
  (void)package.createDirectories();
  std::error_code linked;
  fs::create_hard_link(recording(), package.assetURL("recording.mov"), linked);
  if (linked) fs::copy_file(recording(), package.assetURL("recording.mov"), linked);
  bool loaded = false;
  controller.load(project(state.range(0) == 1), package, [&] { loaded = true; });
  main.runUntil([&] { return loaded; }, std::chrono::seconds(60));
  controller.setPreviewSize(1280, 720, 1);
  if (!controller.hasRenderer() || !controller.loader()) return state.SkipWithError("no renderer or movie");
  // Warm: the first frames compile the frame's programs.
  controller.seek(0);
  for (int i = 0; i < 30; ++i) {
    controller.draw();
    controller.waitForRenderThread();
    main.runUntil([] { return false; }, std::chrono::milliseconds(5));
  }
  const auto before = controller.renderCounts();
  std::vector<double> draws;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int tick = 1; tick <= kPlayed * 60; ++tick) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(tick * 1'000'000 / 60));
      controller.seek(std::chrono::duration<double>(Clock::now() - start).count());
      const auto drawStart = Clock::now();
      controller.draw();
      draws.push_back(std::chrono::duration<double, std::milli>(Clock::now() - drawStart).count());
      main.runPending();
    }
    // Each tick shows the frame decoded since the tick before (the seek asks for its own): the
    // last place's frame reaches the screen at the refresh after the last tick, with no seek on.
    const int after = static_cast<int>(kPlayed * 60) + 1;
    std::this_thread::sleep_until(start + std::chrono::microseconds(after * 1'000'000 / 60));
    main.runPending();
    controller.draw();
  }
  controller.waitForRenderThread();
  const auto after = controller.renderCounts();
  const double runs = static_cast<double>(state.iterations());
  const double shown = static_cast<double>(after.newFrames - before.newFrames);
  state.counters["fps"] = shown / (kPlayed * runs);
  state.counters["missed"] = std::max(0.0, kPlayed * 60 * runs - shown);
  state.counters["dropped"] = static_cast<double>(after.dropped - before.dropped);
  state.counters["cold"] = static_cast<double>(after.coldJobs - before.coldJobs);
  std::sort(draws.begin(), draws.end());
  state.counters["draw_median_ms"] = draws.empty() ? 0 : draws[draws.size() / 2];
  state.counters["draw_max_ms"] = draws.empty() ? 0 : draws.back();
  state.SetLabel(
      fmt::format("{}, {} lanes", state.range(0) == 1 ? "four covers" : "plain", state.range(1)));
}
// Alternating, so that a change in the machine's load meets both.
BENCHMARK(BM_PreviewPlays1080p60At720p)
    ->ArgsProduct({{0, 1}, {1, 2, 1, 2}})
    ->ArgNames({"covers", "lanes"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace vx::PreviewPlaybackBenches
