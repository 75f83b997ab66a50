// A minute of recording an animated 1920×1080 screen at 30 and 60 fps on an X server of its own:
// frames lost and CPU used by the capture engine, beside `ffmpeg -f x11grab` encoding the same
// screen with libx264 at the engine's preset in the same run; and the same at 30 fps on a loaded
// machine (busy processes, three for each core, beside both), where the engine must keep at least the
// share of frames ffmpeg keeps.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/RecordingBesideFFmpeg.h"
#include "bench/support/ScratchFolder.h"
#include "capture/CaptureEngine.h"
#include "capture/SystemCaptureEnvironment.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/dispatch/PSIMemoryPressure.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"

namespace vx::CaptureEngineBenches {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vx::bench;

constexpr auto kRecording = 60s;
// Busy processes of the load, for each core.
constexpr int kLoadPerCore = 3;

// Processes that keep every core busy, at the priority of ordinary programs, while it lives. They
// are processes of their own, so that their time does not count as the engine's.
class MachineLoad {
 public:
  explicit MachineLoad(int processes) {
    // Made before the fork: a child of a process with threads must not allocate. Each child writes
    // its own copy.
    std::vector<std::uint32_t> memory(1 << 20, 1);
    for (int i = 0; i < processes; ++i) {
      const pid_t child = ::fork();
      if (child == 0) {
        // Arithmetic over a buffer larger than the caches, as a build or a browser would.
        std::uint32_t x = 1;
        for (;;) {
          for (std::size_t j = 0; j < memory.size(); j += 16) x = memory[j] += x * 2654435761u;
        }
      }
      if (child > 0) children_.push_back(child);
    }
  }
  ~MachineLoad() {
    for (const pid_t child : children_) ::kill(child, SIGKILL);
    for (const pid_t child : children_) ::waitpid(child, nullptr, 0);
  }
  MachineLoad(const MachineLoad&) = delete;
  MachineLoad& operator=(const MachineLoad&) = delete;

 private:
  std::vector<pid_t> children_;
};

void BM_CaptureEngineBesideFFmpeg(benchmark::State& state) {
  const int fps = static_cast<int>(state.range(0));
  const bool loaded = state.range(1) != 0;
  OwnXServer server;
  auto opened = openOwnDesktop(state, server);
  if (!opened) return;
  const std::string& display = opened->display;
  Desktop& desktop = *opened->desktop;
  auto grabber = makeX11ScreenGrabber(display);
  PSIMemoryPressure memoryPressure;
  ManualMainQueue mainQueue;
  const bench::ScratchFolder scratch("vexmara-capture-bench");
  const fs::path& folder = scratch.path();
  fs::create_directories(folder);
  const double cores = static_cast<double>(std::thread::hardware_concurrency());

  for (auto _ : state) {
    Animator animator(display);
    std::optional<MachineLoad> load;
    if (loaded) load.emplace(kLoadPerCore * static_cast<int>(std::max(cores, 1.0)));
    std::this_thread::sleep_for(500ms);

    // The engine.
    CaptureEngine engine(folder, systemCaptureEnvironment(desktop, mainQueue, *grabber, memoryPressure));
    CaptureConfiguration c;
    c.target = CaptureTarget::display(opened->main.id);
    c.fps = fps;
    c.maxDimension = 1920;
    const double animatorBefore = animator.cpuSeconds();
    const double cpuBefore = processCPU();
    const auto wallBefore = std::chrono::steady_clock::now();
    if (auto started = engine.start(c); !started) {
      state.SkipWithError(started.error().message().c_str());
      return;
    }
    std::this_thread::sleep_for(kRecording);
    auto result = engine.stop();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double engineCPU = processCPU() - cpuBefore - (animator.cpuSeconds() - animatorBefore);
    if (!result) {
      state.SkipWithError(result.error().message().c_str());
      return;
    }
    const CaptureHealth& health = result->metadata.health;
    const double lost = static_cast<double>(health.droppedFrames + health.writerRejectedFrames);

    // ffmpeg on the same screen, same rate, same preset.
    const FFmpegGrab ffmpeg = grabWithFFmpeg(display, fps, kRecording, folder);
    if (!ffmpeg.ran) {
      state.SkipWithError("ffmpeg did not start");
      return;
    }
    const double expected = static_cast<double>(fps * kRecording.count());
    const double ffmpegFrames = ffmpeg.frames;
    const double ffmpegCPU = ffmpeg.cpuSeconds;
    const double ffmpegWall = std::max(ffmpeg.wallSeconds, 1e-9);

    state.counters["engineFramesWritten"] = static_cast<double>(health.framesWritten);
    state.counters["engineRepeatedFrames"] = static_cast<double>(health.repeatedFrames);
    state.counters["engineLostFrames"] = lost;
    state.counters["engineDroppedFrames"] = static_cast<double>(health.droppedFrames);
    state.counters["engineRejectedFrames"] = static_cast<double>(health.writerRejectedFrames);
    state.counters["engineLossRate"] = lost / std::max(1.0, lost + static_cast<double>(health.framesWritten));
    state.counters["engineCPUPerCore"] = engineCPU / wall / cores;
    state.counters["engineCores"] = engineCPU / wall;
    state.counters["ffmpegFrames"] = ffmpegFrames;
    state.counters["ffmpegLossRate"] = std::max(0.0, 1 - ffmpegFrames / expected);
    state.counters["ffmpegCPUPerCore"] = ffmpegCPU / ffmpegWall / cores;
    state.counters["ffmpegCores"] = ffmpegCPU / ffmpegWall;
    state.counters["cpuRatioEngineToFFmpeg"] = ffmpegCPU > 0 ? engineCPU / ffmpegCPU : 0;
    // The shares of the frames due that each movie holds; the engine must keep at least ffmpeg's.
    const double engineKept = static_cast<double>(health.framesWritten) / expected;
    const double ffmpegKept = ffmpegFrames / expected;
    state.counters["engineKeptShare"] = engineKept;
    state.counters["ffmpegKeptShare"] = ffmpegKept;
    state.counters["keepsAtLeastFFmpegsShare"] = engineKept >= ffmpegKept ? 1 : 0;
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_CaptureEngineBesideFFmpeg)
    ->ArgNames({"fps", "loaded"})
    ->Args({30, 0})
    ->Args({60, 0})
    ->Args({30, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace vx::CaptureEngineBenches
